/*
 * Decides from the theme and two boolean settings whether the login page shows the DEMO button,
 * and fetches the button's login code.
 */
#include "host/viewmodels/DemoButton.h"

#include "assets/localization/Localizations.h"
#include "assets/settings/Settings.h"
#include "assets/themes/DemoCodes.h"
#include "assets/themes/Themes.h"

namespace veltra {

namespace {

// True only when the setting exists as a boolean equal to value; a missing or non-boolean setting
// matches neither true nor false.
bool settingIs(const Settings& settings, std::string_view key, bool value) {
    const json::value v = settings.getSetting(key);
    return v.is_bool() && v.get_bool() == value;
}

}  // namespace

bool demoButtonShown(const Themes& themes, const Settings& settings) {
    return !settingIs(settings, "showDemoBtn", false) && themeOffersDemo(themes);
}

QString demoButtonCode(const QString& style, const Themes& themes, const Localizations& localizations,
                       const Settings& settings) {
    const std::string name = style.toStdString();
    return demoLoginCode(name, localizations.currentLocale(), themes, settingIs(settings, "showDemoOffline", true));
}

}  // namespace veltra
