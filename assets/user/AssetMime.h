#pragma once
// The `mime` record of an asset, sniffed from its bytes: the first and last four bytes as
// hexadecimal text and the file types whose magic numbers the leading bytes match.
#include "core/Json.h"

#include <QByteArray>

#include <string>

namespace veltra {

// Each byte's lower-case hexadecimal value without a leading zero, one after the other:
// "<svg" gives "3c737667", a line feed gives "a". Saved records use this form, so it stays.
std::string assetHexBytes(const QByteArray& bytes);

// {headerBytes, footerBytes, types: [{name, mime, extension}...]}; types in table order.
json::object sniffAssetMime(const QByteArray& bytes);

// The first type's mime ("" when none) and its part before "/".
std::string assetMimeType(const json::object& mimeRecord);
std::string assetMimeCategory(const json::object& mimeRecord);

}  // namespace veltra
