#pragma once
// Draws a login code as a QR picture, and saves that picture.
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace veltra {

class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    void paint(QPainter* painter) override;
    // Writes the code's picture as PNG to path (local path or file: URL).
    Q_INVOKABLE bool saveTo(const QString& path) const;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QImage m_image;
};

}  // namespace veltra
