// The packaged application assets: every key resolves to a real picture or sound, the
// icon bundle fills the SVG cache, and the image provider draws coloured icons.
#include "assets/localization/Languages.h"
#include "assets/manifest/ModelAssets.h"
#include "assets/themes/Themes.h"
#include "assets/user/AssetImageProvider.h"
#include "assets/user/IconPainter.h"

#include <QFile>
#include <QtTest>

using namespace veltra;

class TestAppAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKeyResolves() {
        ModelAssets assets;
        assets.init();
        QVERIFY(assets.fetchSvgBundle() > 100);
        Themes themes;
        themes.setActiveCustomTheme(std::string("veltraCompact"));
        const json::object all = assets.defaultAssets(&themes);
        QStringList broken;
        for (const auto& m : all) {
            const QString key = QString::fromUtf8(m.key().data(), qsizetype(m.key().size()));
            const QString path = QString::fromUtf8(m.value().as_string().data(), qsizetype(m.value().as_string().size()));
            if (path.isEmpty()) {
                if (key != "widget-icon:empty" && key != "widget-icon:DefaultPlaceholderWidget") broken << key + " (empty)";
                continue;
            }
            const bool inBundle = assets.svgCache().contains(path);
            if (!inBundle && !QFile::exists(ModelAssets::resourceFile(path))) broken << key + " → " + path;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));

        // Keys that code and the built-in themes cite.
        QStringList cited{"logo-color", "logo-mono", "logo-title", "background-default", "flag:empty", "function-icon:devices",
                          "function-icon:schedule:days", "icon:play", "icon:stop", "icon:home", "icon:alarm:zone:armed",
                          "widget-icon:ScenarioWidget", "widget-icon:IpCameraWidget"};
        for (const auto& lang : interfaceLanguages()) cited << QString::fromUtf8(lang.flag.data(), qsizetype(lang.flag.size()));
        if (const auto* ringtones = themes.activeConfig().if_contains("ringtones"))
            for (const auto& r : ringtones->as_array()) cited << QString::fromStdString(std::string(r.at("id").as_string()));
        for (const auto& key : cited) QVERIFY2(all.contains(key.toStdString()), qPrintable(key));
        QVERIFY(assets.getAudioBase64("ringtone:phone", &themes).startsWith("data:audio/wave;base64,UklGR"));
    }

    void bundleIsOnlySvg() {
        ModelAssets assets;
        assets.init();
        assets.fetchSvgBundle();
        for (auto it = assets.svgCache().cbegin(); it != assets.svgCache().cend(); ++it) QVERIFY(it->contains("<svg"));
        QCOMPARE(assets.fetchSvgBundle(QString()), 0);
        QCOMPARE(ModelAssets::resourceFile("/icons/bundle.json?v=1.25.2"), QString(":/Veltra/icons/bundle.json"));
    }

    void providerDrawsColouredIconsAndFallsBack() {
        ModelAssets assets;
        assets.init();
        assets.fetchSvgBundle();
        AssetImageProvider provider(&assets);
        QSize size;
        const QImage red = provider.requestImage("icon:home?color=%23ff0000", &size, QSize(32, 32));
        QCOMPARE(size, QSize(32, 32));
        bool sawRed = false;
        for (int y = 0; y < 32 && !sawRed; ++y)
            for (int x = 0; x < 32; ++x)
                if (red.pixelColor(x, y) == QColor(255, 0, 0)) { sawRed = true; break; }
        QVERIFY(sawRed);
        QCOMPARE(provider.cacheSize(), 1);
        provider.requestImage("icon:home?color=%23ff0000", &size, QSize(32, 32));
        QCOMPARE(provider.cacheSize(), 1);
        // The views write the key percent-encoded in the picture address.
        QCOMPARE(provider.requestImage("icon%3Ahome?color=%23ff0000", &size, QSize(32, 32)), red);
        // Unknown key: the fallback icon, else the placeholder.
        const QImage fb = provider.requestImage("no-such-key?fallback=icon:play", &size, QSize(16, 16));
        QVERIFY(!fb.isNull());
        provider.setUserLookup([](const QString& id) -> std::optional<AssetImageProvider::UserContent> {
            if (id != "user-1") return std::nullopt;
            AssetImageProvider::UserContent c;
            c.ready = false;
            return c;
        });
        const QImage pending = provider.requestImage("user-1", &size, QSize(20, 20));
        QCOMPARE(pending, AssetImageProvider::placeholder(QSize(20, 20)));
    }

    void tintMultipliesInsideTheShape() {
        QImage pic(4, 1, QImage::Format_ARGB32_Premultiplied);
        pic.setPixelColor(0, 0, QColor(255, 255, 255));
        pic.setPixelColor(1, 0, QColor(128, 128, 128));
        pic.setPixelColor(2, 0, Qt::transparent);
        pic.setPixelColor(3, 0, QColor(255, 255, 255));
        const QImage t = tintPicture(pic, QColor(255, 0, 0));
        QCOMPARE(t.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(t.pixelColor(1, 0).green(), 0);
        QCOMPARE(t.pixelColor(1, 0).red(), 128);
        QCOMPARE(t.pixelColor(2, 0).alpha(), 0);  // outside the picture nothing is drawn
    }
};

QTEST_MAIN(TestAppAssets)
#include "test_app_assets.moc"
