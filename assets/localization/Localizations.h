#pragma once
// The interface language layer: dictionaries loaded on demand, translation with contexts
// and fallback to English, the missing-translation collector, locale matching against the
// interface languages and number formatting in the language in force.
#include "assets/localization/Dictionary.h"
#include "assets/localization/NumberFormat.h"
#include "core/Json.h"
#include "core/PCancelable.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

class EventBus;

class Localizations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentLocale READ currentLocaleText NOTIFY localeChanged)
    Q_PROPERTY(QString textDirection READ textDirectionText NOTIFY localeChanged)
    Q_PROPERTY(QString decimalSeparator READ decimalSeparator NOTIFY localeChanged)
    // Bumped whenever a translation may have changed, so bindings that pass it re-run.
    Q_PROPERTY(int revision READ revision NOTIFY localeChanged)

public:
    // Reads a language's dictionary text; the default reads the packaged resources.
    using DictionarySource = std::function<PCancelable<QByteArray>(const std::string& locale)>;

    explicit Localizations(EventBus* bus = nullptr, QObject* parent = nullptr);
    ~Localizations() override;

    std::string translate(std::string_view key, std::string_view context = {}, std::string_view locale = {});
    Q_INVOKABLE QString tr(const QString& key, const QString& context = {});

    PCancelable<void> loadLocale(std::string_view locale);
    PCancelable<void> whenLocalesLoaded();
    std::string setActiveLocale(std::optional<std::string> locale);
    Q_INVOKABLE QString setActiveLocale(const QString& locale);
    void setConfig(const json::object& config);
    json::object config() const;
    json::object toJSON() const { return json::object{{"config", config()}}; }

    std::optional<std::string> findLocale(std::string_view locale) const;
    static std::optional<std::string> matchLocale(std::string_view locale, const std::vector<std::string>& candidates);
    static std::string getClientLocale();
    // The client locale from the platform's answers, in order of preference.
    static std::string clientLocaleFrom(const QStringList& preferred, const QString& language, const QString& formatting);
    static NumberSeparators getNumberSeparators(std::string_view locale) { return numberSeparators(locale); }
    QString numberFormat(const json::value& value, const NumberFormatOptions& options = {}, std::string_view locale = {}) const;

    const std::string& currentLocale() const { return m_activeLocale; }
    std::string defaultLocale() const;
    std::string targetLocale() const;
    const std::string& fallbackLocale() const { return m_fallbackLocale; }
    QString decimalSeparator() const;
    std::string textDirection() const;
    static std::vector<std::string> supportedLocales();

    // The active user's configured locale and text-direction setting (none: follow defaults).
    void setUserLocale(std::optional<std::string> locale);
    void setUserTextDirection(std::optional<std::string> direction);
    // Overrides what the platform reports as the client locale (tests, command line).
    void setClientLocaleOverride(std::optional<std::string> locale);
    void setDictionarySource(DictionarySource source) { m_source = std::move(source); }

    bool hasDictionary(std::string_view locale) const { return m_dictionaries.count(std::string(locale)) > 0; }
    const Dictionary* dictionary(std::string_view locale) const;
    // locale → (key → key, or key → context → key) of every lookup that fell back.
    const json::object& missingTranslations() const { return m_missing; }
    void clearMissingTranslations() { m_missing.clear(); }

    QString currentLocaleText() const { return QString::fromStdString(m_activeLocale); }
    QString textDirectionText() const { return QString::fromStdString(textDirection()); }
    int revision() const { return m_revision; }

Q_SIGNALS:
    void localeChanged();

private:
    std::string resolveLocale(std::string_view locale) const;
    void recordMissing(std::string_view key, std::string_view context, std::string_view locale);
    void applyTarget();
    void installDictionary(const std::string& locale, Dictionary dictionary);
    void publish(std::string_view topic, json::value data, int level);

    EventBus* m_bus;
    DictionarySource m_source;
    std::map<std::string, Dictionary, std::less<>> m_dictionaries;
    std::map<std::string, PCancelable<void>, std::less<>> m_loading;
    const Dictionary* m_activeDictionary = nullptr;
    std::string m_activeLocale;
    std::optional<std::string> m_pickedLocale;
    std::string m_fallbackLocale;
    std::optional<std::string> m_userLocale;
    std::optional<std::string> m_userTextDirection;
    std::optional<std::string> m_clientLocaleOverride;
    json::object m_missing;
    int m_revision = 0;
};

}  // namespace veltra
