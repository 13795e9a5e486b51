#pragma once
// The login codes behind the login page's DEMO chooser. The built-in theme carries the
// codes generated on the device (type "demo": the demo documents shipped with the
// program, no server needed); a deployment (--config) may replace them with the codes
// of online demo accounts.
#include "core/Json.h"

#include <QString>

#include <string_view>

namespace veltra {

class Themes;

// The code of the demo of a style ("classic" or "map"): with offline (the setting
// showDemoOffline), or when themeCodes (the theme's demoClassicQr or demoMapQr:
// locale → code) has none, the code generated on the device; otherwise the theme's code
// for the locale (best locale match, else its first code).
QString demoLoginCode(std::string_view style, std::string_view locale, const json::object& themeCodes, bool offline);
// The same with the active theme's codes.
QString demoLoginCode(std::string_view style, std::string_view locale, const Themes& themes, bool offline);
// Whether the active theme offers demo codes (the DEMO button also needs showDemoBtn).
bool themeOffersDemo(const Themes& themes);

}  // namespace veltra
