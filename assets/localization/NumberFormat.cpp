/*
 * Converts JSON values to numbers and renders them with Qt locale data for an interface locale id,
 * trimming surplus fraction zeros. qLocaleFor maps the id to a QLocale and is shared by number
 * formatting and the separator lookup.
 */
#include "assets/localization/NumberFormat.h"

#include <cmath>
#include <optional>

namespace veltra {

namespace {

std::optional<double> numericValue(const json::value& v) {
    switch (v.kind()) {
    case json::kind::int64: return static_cast<double>(v.get_int64());
    case json::kind::uint64: return static_cast<double>(v.get_uint64());
    case json::kind::double_: return v.get_double();
    case json::kind::bool_: return v.get_bool() ? std::optional<double>(1.0) : std::nullopt;
    case json::kind::string: {
        const QString text = QString::fromUtf8(v.get_string().data(), qsizetype(v.get_string().size())).trimmed();
        if (text.isEmpty()) return std::nullopt;
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace

QLocale qLocaleFor(std::string_view locale) {
    QString name = QString::fromUtf8(locale.data(), qsizetype(locale.size()));
    name.replace(u'-', u'_');
    QLocale l(name);
    // A non-empty name that Qt does not recognise becomes English (United Kingdom); an empty name
    // is exempt and keeps what QLocale gives.
    if (l.language() == QLocale::C && !name.isEmpty()) return QLocale(QLocale::English, QLocale::UnitedKingdom);
    // A region the locale data does not know ("cs_CS") keeps the language's own defaults.
    if (name.contains(u'_') && l.language() != QLocale::C) {
        const QString lang = name.section(u'_', 0, 0);
        // The bare language is returned only when the resolved region differs from the requested
        // one; a region Qt knows, such as "de_AT", is kept.
        if (QLocale(lang).language() == l.language() && l.name().section(u'_', 1) != name.section(u'_', 1))
            return QLocale(lang);
    }
    return l;
}

QString formatNumber(const json::value& value, const NumberFormatOptions& options, std::string_view locale) {
    const auto number = numericValue(value);
    if (!number || std::isnan(*number)) return {};
    const QLocale l = qLocaleFor(locale);
    // Infinities use the same symbols in every locale.
    if (std::isinf(*number)) return *number > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    // A minimum above the maximum widens the digits rather than being cut off.
    const int maxDigits = std::max(options.maximumFractionDigits, options.minimumFractionDigits);
    QLocale fmt = l;
    fmt.setNumberOptions(options.grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    double d = *number;
    // -0.0 compares equal to 0, so this assignment turns it into +0.
    if (d == 0) d = 0;  // no "-0"
    QString text = fmt.toString(d, 'f', maxDigits);
    const QString point = fmt.decimalPoint();
    const qsizetype at = text.lastIndexOf(point);
    if (at >= 0) {
        qsizetype keep = text.size();
        const QString zero = fmt.zeroDigit();
        // For example, en-GB with the default options: 1234.5 → "1,234.50" → "1,234.5", and 2 →
        // "2.00" → "2." → "2" once the bare point is dropped below.
        while (keep - (at + point.size()) > options.minimumFractionDigits && text.mid(keep - zero.size(), zero.size()) == zero)
            keep -= zero.size();
        if (keep == at + point.size()) keep = at;
        text.truncate(keep);
    }
    // Rounding can still produce a negative zero, for example -0.001 → "-0.00" → "-0", which
    // becomes "0".
    if (text == QStringLiteral("-") + fmt.zeroDigit()) text = fmt.zeroDigit();
    return text;
}

NumberSeparators numberSeparators(std::string_view locale) {
    const QLocale l = qLocaleFor(locale);
    NumberSeparators s{l.decimalPoint(), l.groupSeparator()};
    if (s.decimalSeparator.isEmpty()) s.decimalSeparator = QStringLiteral(".");
    if (s.thousandSeparator.isEmpty()) s.thousandSeparator = QStringLiteral(" ");
    return s;
}

}  // namespace veltra
