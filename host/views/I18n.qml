pragma Singleton
import QtQuick

// The views' texts in the language in force: the English text is the key of our
// dictionaries. A binding that calls tr() reads the languages' revision, so it runs
// again on every language change without reloading the view.
QtObject {
    readonly property var localizations: typeof app !== "undefined" && app ? app.localizations : null
    readonly property int revision: localizations ? localizations.revision : 0
    readonly property string locale: localizations ? localizations.currentLocale : "en-GB"
    readonly property int layoutDirection: localizations && localizations.textDirection === "rtl" ? Qt.RightToLeft
                                                                                               : Qt.LeftToRight

    function tr(key, context) {
        if (!localizations)
            return key
        return revision >= 0 ? localizations.tr(key, context === undefined ? "" : context) : key
    }
}
