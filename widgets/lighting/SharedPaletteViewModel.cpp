/*
 * Shows one of the user interface's shared palettes, whites when m_temperature is set and
 * otherwise colours, as a grid and a list of entries. Nothing is cached: each getter reads the
 * palette again, so add, set and remove only forward to the user interface and emit changed for
 * views to re-read colors, rows and cellCount. Once m_ui is destroyed, getters return 0 or empty
 * values and edits do nothing.
 */
#include "widgets/lighting/SharedPaletteViewModel.h"

#include "widgets/framework/JsonVariant.h"
#include "widgets/lighting/LightColor.h"
#include "widgets/lighting/LightPalettes.h"
#include "widgets/lighting/LightViewModel.h"

namespace veltra::lighting {

SharedPaletteViewModel::SharedPaletteViewModel(UserInterface* ui, bool temperature, QObject* parent)
    : QObject(parent), m_ui(ui), m_temperature(temperature) {}

int SharedPaletteViewModel::count() const { return m_ui ? static_cast<int>(m_ui->sharedPalette(m_temperature).size()) : 0; }
int SharedPaletteViewModel::columns() const { return PaletteGrid::kColumns; }
// Rows and cells come from PaletteGrid applied to the current entry count, so they change with add
// and remove.
int SharedPaletteViewModel::rows() const { return PaletteGrid::rows(count()); }
int SharedPaletteViewModel::cellCount() const { return PaletteGrid::cells(count()); }

QVariantList SharedPaletteViewModel::colors() const {
    QVariantList out;
    if (!m_ui) return out;
    int index = 0;
    for (const auto& saved : m_ui->sharedPalette(m_temperature)) {
        // Each saved record is parsed for its swatch, drawn in the White group for a whites
        // palette and the Hsv group otherwise, while the record itself is passed on unchanged.
        const LightValue light = LightValue::fromJson(saved);
        const LightGroup group = m_temperature ? LightGroup::White : LightGroup::Hsv;
        out.append(QVariantMap{{QStringLiteral("index"), index++},
                               {QStringLiteral("color"), toQColor(displayColor(light, group))},
                               {QStringLiteral("record"), jsonToVariant(saved)}});
    }
    return out;
}

void SharedPaletteViewModel::add(const QVariantMap& color, int index) {
    const json::value record = variantToJson(color);
    // A map that does not convert to a JSON object is dropped, and changed is not emitted.
    if (!m_ui || !record.is_object()) return;
    m_ui->addColorToSharedColorPalette(record.get_object(), index, m_temperature);
    Q_EMIT changed();
}

void SharedPaletteViewModel::set(int index, const QVariantMap& color) {
    const json::value record = variantToJson(color);
    if (!m_ui || !record.is_object()) return;
    m_ui->setColorToSharedColorPalette(index, record.get_object(), m_temperature);
    Q_EMIT changed();
}

void SharedPaletteViewModel::remove(int index) {
    if (!m_ui) return;
    // The index is not checked here; changed is emitted after the call whatever its outcome.
    m_ui->removeColorFromSharedColorPalette(index, m_temperature);
    Q_EMIT changed();
}

QVariantMap SharedPaletteViewModel::record(int index) const {
    // An index equal to the count is past the end, so it also returns an empty map.
    if (!m_ui || index < 0 || index >= count()) return {};
    return jsonToVariant(m_ui->sharedPalette(m_temperature)[static_cast<std::size_t>(index)]).toMap();
}

}  // namespace veltra::lighting
