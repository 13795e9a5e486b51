#pragma once
// Turning downloaded bytes into an asset's content, by the asset's type.
#include "assets/user/AssetNode.h"

#include <QByteArray>

#include <string>

namespace veltra {

// Where the server keeps an asset: SVGs under "vosk-icons/{id}" unless the id already
// names the icons folder ("icons/..."); every other type under its id.
std::string assetRequestPath(const AssetNode& node);

// SVG: the bytes as UTF-8 text and its data URL. Throws EmptyAssetError for no bytes.
void applySvgBytes(AssetNode& node, const QByteArray& bytes, const std::string& request);
// Any picture or sound: the sniffed mime record and a data URL of that type. Throws
// EmptyAssetError for no bytes, or "Invalid base64!" when no usable URL comes out.
void applyBlobBytes(AssetNode& node, const QByteArray& bytes, const std::string& request);
// Cuts (spriteX, spriteY, width, height) out of the sheet's picture and stores it as a
// data URL of the sheet's type at full quality, with the sheet's mime record. Throws
// InvalidAssetError "Invalid sprite canvas!" when the sheet does not decode.
void applySpriteCut(AssetNode& icon, const AssetNode& sheet);

}  // namespace veltra
