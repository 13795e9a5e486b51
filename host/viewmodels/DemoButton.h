#pragma once
// The login page's DEMO button: whether it shows, and the login code of the chosen style.
#include <QString>

namespace veltra {

class Localizations;
class Settings;
class Themes;

// The theme provides demo codes and the setting showDemoBtn is not false.
bool demoButtonShown(const Themes& themes, const Settings& settings);

// The theme's code of the style ("classic" or "map") for the language in force, or the
// code made on the device when the setting showDemoOffline is set or the theme has none.
QString demoButtonCode(const QString& style, const Themes& themes, const Localizations& localizations,
                       const Settings& settings);

}  // namespace veltra
