#pragma once
namespace veltra {

// Registers the packaged Roboto faces and makes Roboto the application font, so text
// renders the same on machines without fonts. Needs a QGuiApplication.
void installAppFonts();

}  // namespace veltra
