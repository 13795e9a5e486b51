/*
 * Rasterises icons for drawing. SVG text is recoloured by text substitution before Qt's SVG
 * renderer draws it, and bitmap pictures are coloured by painting over a premultiplied copy with
 * composition modes.
 */
#include "assets/user/IconPainter.h"

#include <QPainter>
#include <QSvgRenderer>

namespace veltra {

QImage renderSvgIcon(const QByteArray& svg, const QColor& color, QSize size) {
    QByteArray text = svg;
    if (color.isValid()) {
        const QByteArray name = color.name(QColor::HexRgb).toLatin1();
        // Every currentColor reference becomes the colour's #rrggbb name; the colour's alpha is
        // applied separately, as painter opacity.
        text.replace("currentColor", name);
        // Icons without a fill of their own draw in the current colour.
        const qsizetype open = text.indexOf("<svg");
        // Only the opening svg tag, from "<svg" to its first ">", is searched for a fill
        // attribute; the new attribute goes right after "<svg".
        if (open >= 0 && !text.mid(open, text.indexOf('>', open) - open).contains("fill="))
            text.insert(open + 4, " fill=\"" + name + "\"");
    }
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) return {};
    // An invalid or empty size takes the SVG's own default size, else 24 by 24.
    if (!size.isValid() || size.isEmpty()) size = renderer.defaultSize().isValid() ? renderer.defaultSize() : QSize(24, 24);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (color.isValid() && color.alphaF() < 1) p.setOpacity(color.alphaF());
    renderer.render(&p);
    return image;
}

QImage tintPicture(const QImage& picture, const QColor& color, bool tintOnly) {
    if (picture.isNull() || !color.isValid()) return picture;
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    if (tintOnly) {
        // SourceIn keeps the picture's alpha and replaces its colour with the opaque tint, so only
        // the shape remains.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), QColor(color.red(), color.green(), color.blue()));
        return out;
    }
    // Multiply scales each pixel by the colour: a white pixel becomes the colour and a black one
    // stays black.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(out.rect(), color);
    // The multiply also painted the transparent surroundings: keep only the picture's shape.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, picture);
    return out;
}

}  // namespace veltra
