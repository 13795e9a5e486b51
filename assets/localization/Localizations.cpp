/*
 * Keeps the loaded dictionaries keyed by locale, decides which locale is active and translates
 * through it. targetLocale() picks the active locale: a picked locale, then the user's, then the
 * client's, each matched against the interface languages, else the constant fallback.
 * applyTarget() installs that locale, bumps the revision, emits localeChanged and starts loading
 * its dictionary. Loads go through the replaceable dictionary source and are shared per id in
 * m_loading; each finished load installs its dictionary and emits again when it belongs to the
 * active locale. Failed lookups are recorded per locale and retried in the fallback locale.
 */
#include "assets/localization/Localizations.h"

#include "assets/localization/Languages.h"
#include "assets/localization/LocaleMatch.h"
#include "core/events/EventBus.h"
#include "core/log/Log.h"

#include <QFile>
#include <QLocale>

namespace veltra {

namespace {

// Reads the packaged resource for a locale id, for example "fr-FR" → ":/Veltra/i18n/fr-FR.json",
// and returns an already settled promise whether or not the file opens.
PCancelable<QByteArray> readPackagedDictionary(const std::string& locale) {
    QFile file(QStringLiteral(":/Veltra/i18n/%1.json").arg(QString::fromStdString(locale)));
    if (!file.open(QIODevice::ReadOnly))
        return PCancelable<QByteArray>::rejected(BasicError("Missing dictionary", {{"locale", locale}}));
    return PCancelable<QByteArray>::resolved(file.readAll());
}

std::string sv(std::string_view s) { return std::string(s); }

}  // namespace

Localizations::Localizations(EventBus* bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_source(readPackagedDictionary), m_fallbackLocale(kFallbackLocale) {
    // English is present from the start: load it at once from the packaged resources.
    auto english = readPackagedDictionary(m_fallbackLocale);
    if (english.isResolved()) {
        bool ok = false;
        const auto text = english.value();
        const auto parsed = parseJsonOrNull(std::string_view(text.constData(), std::size_t(text.size())), &ok);
        // At this point m_activeLocale is still empty, so installDictionary cannot point
        // m_activeDictionary at English; applyTarget below does that.
        if (ok && parsed.is_object()) installDictionary(m_fallbackLocale, Dictionary::fromJson(parsed.get_object()));
    }
    // Setting m_activeLocale first makes applyTarget see no change, so construction publishes no
    // active:set event but still emits and starts loading the target dictionary.
    m_activeLocale = targetLocale();
    applyTarget();
}

Localizations::~Localizations() = default;

std::vector<std::string> Localizations::supportedLocales() {
    std::vector<std::string> out;
    for (const auto& l : interfaceLanguages()) out.emplace_back(l.id);
    return out;
}

std::optional<std::string> Localizations::matchLocale(std::string_view locale, const std::vector<std::string>& candidates) {
    return veltra::matchLocale(locale, candidates);
}

std::optional<std::string> Localizations::findLocale(std::string_view locale) const {
    // The supported list is built once, on first use, and shared by all instances.
    static const std::vector<std::string> supported = supportedLocales();
    return veltra::matchLocale(locale, supported);
}

// An empty locale means the active one, and an exact interface id is kept as given. Otherwise the
// best match is returned, or the input unchanged when nothing matches; loadLocale then treats such
// an input as unknown.
std::string Localizations::resolveLocale(std::string_view locale) const {
    if (locale.empty()) return m_activeLocale;
    if (findInterfaceLanguage(locale)) return sv(locale);
    if (auto found = findLocale(locale)) return *found;
    return sv(locale);
}

const Dictionary* Localizations::dictionary(std::string_view locale) const {
    const auto it = m_dictionaries.find(locale);
    return it == m_dictionaries.end() ? nullptr : &it->second;
}

std::string Localizations::translate(std::string_view key, std::string_view context, std::string_view locale) {
    if (key.empty()) return {};
    const Dictionary* dict;
    std::string resolved;
    // The active path uses the cached dictionary pointer, which stays null until the active
    // locale's dictionary arrives; until then every lookup falls through to the fallback.
    if (locale.empty() || locale == m_activeLocale) {
        dict = m_activeDictionary;
        resolved = m_activeLocale;
    } else {
        resolved = resolveLocale(locale);
        dict = dictionary(resolved);
    }
    if (dict)
        if (const std::string* text = dict->lookup(key, context)) return *text;
    // For example, "Save" missing in de-DE is recorded under "de-DE" and then looked up in the
    // fallback locale. When the resolved locale already is the fallback, the key itself is
    // returned.
    recordMissing(key, context, resolved);
    if (resolved != m_fallbackLocale) return translate(key, context, m_fallbackLocale);
    return sv(key);
}

QString Localizations::tr(const QString& key, const QString& context) {
    const QByteArray k = key.toUtf8();
    const QByteArray c = context.toUtf8();
    return QString::fromStdString(translate(std::string_view(k.constData(), std::size_t(k.size())),
                                            std::string_view(c.constData(), std::size_t(c.size()))));
}

void Localizations::recordMissing(std::string_view key, std::string_view context, std::string_view locale) {
    json::value& byLocale = m_missing[locale];
    if (!byLocale.is_object()) byLocale = json::object{};
    json::object& keys = byLocale.get_object();
    // A miss with no context stores key → key and never replaces an existing entry. A miss with a
    // context turns the entry into an object keyed by context, replacing a plain string entry if
    // one was there.
    if (context.empty()) {
        if (!keys.contains(key)) keys[key] = json::string(key);
        return;
    }
    json::value& entry = keys[key];
    if (!entry.is_object()) entry = json::object{};
    entry.get_object()[context] = json::string(key);
}

PCancelable<void> Localizations::loadLocale(std::string_view locale) {
    const std::string id = resolveLocale(locale);
    // Locales outside the interface languages, and ones already loaded, resolve at once without
    // touching the source.
    if (!findInterfaceLanguage(id) || hasDictionary(id)) return PCancelable<void>::resolved();
    // A load in progress is shared, so repeated calls for one id read the source only once.
    if (auto it = m_loading.find(id); it != m_loading.end()) return it->second;
    PCancelable<void> done;
    // The entry is registered before the source runs, so the callback's erase finds it however
    // soon the read settles.
    m_loading.emplace(id, done);
    m_source(id).onSettled([this, id, done](const PCancelable<QByteArray>& read) {
        m_loading.erase(id);
        bool ok = false;
        json::value parsed;
        if (read.isResolved()) {
            const QByteArray& text = read.value();
            parsed = parseJsonOrNull(std::string_view(text.constData(), std::size_t(text.size())), &ok);
        }
        if (!ok || !parsed.is_object()) {
            // Forgotten, so that a later request tries again; texts stay in English.
            Log::warn("localization:load:error", json::object{{"id", id},
                                                              {"error", read.isRejected() ? errorMessage(read.error()) : "Invalid dictionary"}});
            // done resolves even on failure, so waiters never see a rejection; the failure is only
            // logged.
            done.resolve();
            return;
        }
        installDictionary(id, Dictionary::fromJson(parsed.get_object()));
        publish("localization:load", json::object{{"id", id}}, int(LogLvl::DEBUG));
        done.resolve();
    });
    return done;
}

PCancelable<void> Localizations::whenLocalesLoaded() {
    std::vector<PCancelable<void>> pending;
    // Only the loads in progress now are awaited; loads started afterwards are not included.
    for (const auto& [id, p] : m_loading) pending.push_back(p);
    return allSettled(pending);
}

void Localizations::installDictionary(const std::string& locale, Dictionary dictionary) {
    // The pointer is refreshed on every install because the new dictionary may belong to the
    // active locale. Only that case bumps the revision and emits, so bindings re-run when the
    // awaited translations arrive.
    m_dictionaries[locale] = std::move(dictionary);
    m_activeDictionary = this->dictionary(m_activeLocale);
    if (locale == m_activeLocale) {
        ++m_revision;
        Q_EMIT localeChanged();
    }
}

std::string Localizations::getClientLocale() {
    const QLocale system = QLocale::system();
    return clientLocaleFrom(system.uiLanguages(), QLocale::languageToCode(system.language()), system.name());
}

std::string Localizations::clientLocaleFrom(const QStringList& preferred, const QString& language, const QString& formatting) {
    QString tag;
    // The first preferred tag that is neither empty nor "C" wins, then the language code, then the
    // locale name; with none of these, the fallback constant is returned.
    for (const auto& p : preferred)
        if (!p.isEmpty() && p != QLatin1String("C")) { tag = p; break; }
    if (tag.isEmpty() && !language.isEmpty() && language != QLatin1String("C")) tag = language;
    if (tag.isEmpty() && !formatting.isEmpty() && formatting != QLatin1String("C")) tag = formatting;
    if (tag.isEmpty()) return sv(kFallbackLocale);
    tag.replace(u'_', u'-');
    // Underscores have become hyphens, and a bare language is doubled: "it" → "it-IT", while
    // "fr_CA" → "fr-CA".
    if (!tag.contains(u'-')) tag = tag.toLower() + u'-' + tag.toUpper();
    return tag.toStdString();
}

std::string Localizations::defaultLocale() const {
    // An unmatched user locale is skipped, and the search goes on to the client locale.
    if (m_userLocale && !m_userLocale->empty())
        if (auto m = findLocale(*m_userLocale)) return *m;
    const std::string client = m_clientLocaleOverride ? *m_clientLocaleOverride : getClientLocale();
    if (auto m = findLocale(client)) return *m;
    // The constant, not the configured fallback locale, is the last resort here.
    return sv(kFallbackLocale);
}

std::string Localizations::targetLocale() const {
    if (m_pickedLocale)
        if (auto m = findLocale(*m_pickedLocale)) return *m;
    return defaultLocale();
}

void Localizations::applyTarget() {
    const std::string target = targetLocale();
    if (target != m_activeLocale) {
        m_activeLocale = target;
        publish("localization:active:set", json::string(target), int(LogLvl::DEBUG));
    }
    // This runs even when the target is unchanged, so callers such as setUserLocale still refresh
    // bindings; the load it starts is not awaited.
    m_activeDictionary = dictionary(m_activeLocale);
    ++m_revision;
    Q_EMIT localeChanged();
    loadLocale(m_activeLocale);
}

std::string Localizations::setActiveLocale(std::optional<std::string> locale) {
    // An input that matches no interface language clears the pick, so "pt-BR" leaves the default
    // in force.
    m_pickedLocale = locale ? findLocale(*locale) : std::nullopt;
    applyTarget();
    return m_activeLocale;
}

QString Localizations::setActiveLocale(const QString& locale) {
    return QString::fromStdString(setActiveLocale(locale.isEmpty() ? std::nullopt : std::optional(locale.toStdString())));
}

void Localizations::setConfig(const json::object& config) {
    const auto* picked = config.if_contains("pickedLocale");
    const auto* active = config.if_contains("activeLocale");
    if (picked && picked->is_string() && !picked->get_string().empty()) {
        // The pick is stored unmatched; targetLocale matches it later, and an unmatched pick falls
        // back to defaultLocale.
        m_pickedLocale = std::string(picked->get_string());
    } else if (!picked && active && active->is_string() && !active->get_string().empty()) {
        const std::string client = m_clientLocaleOverride ? *m_clientLocaleOverride : getClientLocale();
        const auto matchedActive = findLocale(active->get_string());
        m_pickedLocale = matchedActive == findLocale(client) ? std::nullopt : matchedActive;
    } else {
        m_pickedLocale.reset();
    }
    const auto* fallback = config.if_contains("fallbackLocale");
    // A missing or non-string value restores the constant.
    m_fallbackLocale = fallback && fallback->is_string() ? std::string(fallback->get_string()) : sv(kFallbackLocale);
    applyTarget();
}

json::object Localizations::config() const {
    json::object o;
    o["activeLocale"] = m_activeLocale;
    // pickedLocale is always written, null when there is none, so this object fed back to
    // setConfig never takes the activeLocale branch.
    o["pickedLocale"] = m_pickedLocale ? json::value(*m_pickedLocale) : json::value(nullptr);
    o["fallbackLocale"] = m_fallbackLocale;
    return o;
}

void Localizations::setUserLocale(std::optional<std::string> locale) {
    m_userLocale = std::move(locale);
    applyTarget();
}

void Localizations::setUserTextDirection(std::optional<std::string> direction) {
    m_userTextDirection = std::move(direction);
    ++m_revision;
    Q_EMIT localeChanged();
}

void Localizations::setClientLocaleOverride(std::optional<std::string> locale) {
    m_clientLocaleOverride = std::move(locale);
    applyTarget();
}

QString Localizations::numberFormat(const json::value& value, const NumberFormatOptions& options, std::string_view locale) const {
    return formatNumber(value, options, locale.empty() ? std::string_view(m_activeLocale) : locale);
}

QString Localizations::decimalSeparator() const {
    // Formats 1.1 to one decimal and takes the character after the first digit, so "1,1" gives
    // ",".
    QString mark = qLocaleFor(m_activeLocale).toString(1.1, 'f', 1).mid(1, 1);
    if (mark.isEmpty()) mark = qLocaleFor(m_fallbackLocale).decimalPoint();
    return mark;
}

std::string Localizations::textDirection() const {
    if (m_userTextDirection && !m_userTextDirection->empty()) return *m_userTextDirection;
    const auto* lang = findInterfaceLanguage(m_activeLocale);
    // The user's setting wins, then the table's direction; an active locale outside the table
    // gives "ltr".
    return lang ? std::string(lang->direction) : "ltr";
}

void Localizations::publish(std::string_view topic, json::value data, int level) {
    // Without a bus, the event goes straight to the log at the same level.
    if (m_bus) {
        PublishOptions options;
        options.logLevel = static_cast<LogLvl>(level);
        m_bus->publish(topic, data, options);
    } else {
        Log::publishLog(static_cast<LogLvl>(level), topic, data);
    }
}

}  // namespace veltra
