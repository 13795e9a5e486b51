#pragma once
// Draws icons: SVG with the colour as its current colour, pictures tinted by a multiply
// blend masked by the picture's own alpha.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace veltra {

// An invalid colour leaves the SVG's own colours.
QImage renderSvgIcon(const QByteArray& svg, const QColor& color, QSize size);
// Multiplies the colour over the picture inside its shape; "transparent" (alpha 0) draws
// only the tint layer, i.e. the picture's shape in the colour.
QImage tintPicture(const QImage& picture, const QColor& color, bool tintOnly = false);

}  // namespace veltra
