#pragma once
// Stand-ins for views loaded without the whole program: icons as plain white pictures (the
// picture provider "assets"), and a page navigation that goes nowhere.
#include "widgets/framework/PageNavigation.h"

#include <QImage>
#include <QQuickImageProvider>

namespace veltra::test {

class BlankIcons : public QQuickImageProvider {
public:
    BlankIcons() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString&, QSize* size, const QSize& requested) override {
        QImage image(requested.isValid() ? requested : QSize(24, 24), QImage::Format_ARGB32);
        image.fill(Qt::white);
        if (size) *size = image.size();
        return image;
    }
};

class NoNavigation : public PageNavigation {
public:
    void openChildPage(const std::string&, bool) override {}
    void setDetailParameters(const std::string&, const std::string&) override {}
    void clearDetailParameters() override {}
};

}  // namespace veltra::test
