#pragma once
// Locale-aware number texts and separators for the interface languages.
#include "core/Json.h"

#include <QLocale>
#include <QString>

#include <string_view>

namespace veltra {

struct NumberFormatOptions {
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 2;
    bool grouping = true;
};

struct NumberSeparators {
    QString decimalSeparator;
    QString thousandSeparator;
};

// The QLocale of an interface locale id ("cs-CS" falls back to its language).
QLocale qLocaleFor(std::string_view locale);

// "" for null, absent, empty text, false and values that are not numbers; 0 is formatted.
QString formatNumber(const json::value& value, const NumberFormatOptions& options, std::string_view locale);

// The locale's decimal mark and grouping mark ("." and a space when it gives none).
NumberSeparators numberSeparators(std::string_view locale);

}  // namespace veltra
