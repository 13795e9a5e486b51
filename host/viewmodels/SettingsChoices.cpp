/*
 * Builds the settings page's language and theme choices as lists of {id, name} maps for QML, and
 * reports the custom theme in force. Languages come from the static language table. Themes and the
 * current theme depend on the Model given through setModel, whose theme set's changed signal is
 * forwarded as this object's changed.
 */
#include "host/viewmodels/SettingsChoices.h"

#include "assets/localization/Languages.h"
#include "assets/themes/Themes.h"
#include "services/boot/Model.h"

namespace veltra {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

constexpr std::string_view kCompactTheme = "veltraCompact";

}  // namespace

SettingsChoices::SettingsChoices(QObject* parent) : QObject(parent) {}

void SettingsChoices::setModel(Model* model) {
    // Cuts the previous model's connection first; on the first call m_themes is
    // default-constructed and there is nothing to cut.
    disconnect(m_themes);
    m_model = model;
    if (model) m_themes = connect(&model->themes(), &Themes::changed, this, &SettingsChoices::changed);
    // Emitted even for a null model, so bindings re-read and fall back to Modern alone with no
    // current theme.
    Q_EMIT changed();
}

QVariantList SettingsChoices::languages() {
    QVariantList out;
    for (const InterfaceLanguage& language : interfaceLanguages())
        out.append(QVariantMap{{QStringLiteral("id"), text(language.id)}, {QStringLiteral("name"), text(language.value)}});
    return out;
}

QVariantList SettingsChoices::themes() const {
    // Modern always comes first, with an empty id; this matches the empty currentTheme returned
    // when no custom theme is active.
    QVariantList out{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), QStringLiteral("Modern")}}};
    if (m_model && m_model->themes().hasTheme(kCompactTheme))
        out.append(QVariantMap{{QStringLiteral("id"), text(kCompactTheme)}, {QStringLiteral("name"), QStringLiteral("Compact")}});
    return out;
}

QString SettingsChoices::currentTheme() const {
    if (!m_model) return {};
    const auto& active = m_model->themes().activeCustomTheme();
    return active ? QString::fromStdString(*active) : QString();
}

}  // namespace veltra
