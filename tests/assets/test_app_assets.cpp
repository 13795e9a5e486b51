// The packaged application assets: every key resolves to a real picture or sound, every
// icon of the sample and demo installations (built-in pages included) resolves to a
// picture, the icon bundle fills the SVG cache, and the image provider draws coloured icons.
#include "assets/localization/Languages.h"
#include "assets/manifest/ModelAssets.h"
#include "assets/themes/Themes.h"
#include "assets/user/AssetImageProvider.h"
#include "assets/user/IconPainter.h"
#include "model/tree/UserInterface.h"

#include <QFile>
#include <QtTest>

using namespace veltra;

namespace {

// Builds the QString from the view's pointer and its explicit length, so the view does not need to
// end in a NUL.
QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A key whose packaged picture exists (in the icon bundle or as a resource).
bool resolvesToPicture(const ModelAssets& assets, const std::string& key) {
    // assetPath maps the key to a packaged path. An empty result means the key has no picture, so
    // the check fails before any lookup.
    const QString path = assets.assetPath(key);
    // The SVG cache is keyed by the same path, so a bundled icon needs no resource file. Any other
    // path is turned by resourceFile into a Qt resource file, and that file must exist.
    return !path.isEmpty() && (assets.svgCache().contains(path) || QFile::exists(ModelAssets::resourceFile(path)));
}

// Returns the "id" string of an icon entry. If the entry is not an object, has no "id", or its id
// is not a string, it returns an empty string, which callers read as "no icon".
std::string iconId(const json::value& icon) {
    const json::object* entry = icon.if_object();
    const json::value* id = entry ? entry->if_contains("id") : nullptr;
    return id && id->is_string() ? std::string(id->get_string()) : std::string();
}

// Every icon a node shows: its state icons, its default icon and its page's title picture.
std::vector<std::string> nodeIcons(const WidgetNode& node) {
    std::vector<std::string> ids;
    const json::object& config = node.config();
    // Each member of the "icons" object gives one id, in member order. A missing or non-object
    // "icons" adds nothing.
    if (const json::value* icons = config.if_contains("icons"); icons && icons->is_object())
        for (const auto& m : icons->get_object()) ids.push_back(iconId(m.value()));
    // The default icon is always appended, even when its id comes back empty; the caller skips
    // empty ids.
    ids.push_back(iconId(node.defaultIcon()));
    // The title picture is added only when the config carries "gridTitleIcon" at all.
    if (const json::value* title = config.if_contains("gridTitleIcon")) ids.push_back(iconId(*title));
    return ids;
}

}  // namespace

// Each private slot runs as one test case. A slot whose name ends in _data supplies the rows for
// the slot of the same name without it.
class TestAppAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKeyResolves() {
        ModelAssets assets;
        assets.init();
        // fetchSvgBundle returns the number of pictures it loaded. More than 100 proves the bundle
        // is filled, so the cache lookups below mean something.
        QVERIFY(assets.fetchSvgBundle() > 100);
        Themes themes;
        // defaultAssets takes the themes into account, so a built-in custom theme is made active
        // first and its keys are checked as well.
        themes.setActiveCustomTheme(std::string("veltraCompact"));
        const json::object all = assets.defaultAssets(&themes);
        QStringList broken;
        for (const auto& m : all) {
            const QString key = QString::fromUtf8(m.key().data(), qsizetype(m.key().size()));
            const QString path = QString::fromUtf8(m.value().as_string().data(), qsizetype(m.value().as_string().size()));
            // An empty path is a failure for every key except these two, which stand for "no
            // picture". The loop then moves on, since an empty path cannot be looked up.
            if (path.isEmpty()) {
                if (key != "widget-icon:empty" && key != "widget-icon:DefaultPlaceholderWidget") broken << key + " (empty)";
                continue;
            }
            const bool inBundle = assets.svgCache().contains(path);
            // Broken keys are collected rather than failing at the first one, so a single run
            // reports every key that does not resolve.
            if (!inBundle && !QFile::exists(ModelAssets::resourceFile(path))) broken << key + " → " + path;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));

        // Keys that code and the built-in themes cite.
        QStringList cited{"logo-color", "logo-mono", "logo-title", "background-default", "flag:empty", "function-icon:devices",
                          "function-icon:schedule:days", "icon:play", "icon:stop", "icon:home", "icon:alarm:zone:armed",
                          "widget-icon:ScenarioWidget", "widget-icon:IpCameraWidget", "icon:menu:widget", "icon:locked",
                          "icon:timer"};
        // Each interface language's flag key must be among the default assets as well.
        for (const auto& lang : interfaceLanguages()) cited << QString::fromUtf8(lang.flag.data(), qsizetype(lang.flag.size()));
        // Ringtone ids come from the active theme's config, and only if it defines a "ringtones"
        // array.
        if (const auto* ringtones = themes.activeConfig().if_contains("ringtones"))
            for (const auto& r : ringtones->as_array()) cited << QString::fromStdString(std::string(r.at("id").as_string()));
        for (const auto& key : cited) QVERIFY2(all.contains(key.toStdString()), qPrintable(key));
        // getAudioBase64 reads the sound through the themes and returns it as a base64 audio data
        // URL. Checking the prefix proves both the address form and the start of real sound data.
        QVERIFY(assets.getAudioBase64("ringtone:phone", &themes).startsWith("data:audio/wave;base64,UklGR"));
    }

    // The interfaces as the program builds them, with the built-in pages (function
    // categories and schedules) the documents do not carry: no icon draws a placeholder.
    void everyInterfaceIconResolves_data() {
        QTest::addColumn<QString>("file");
        // The sample path is built by joining string literals with a directory macro set at build
        // time.
        const QString sample = QStringLiteral(VELTRA_SIM_DATA_DIR "/interfaces/");
        QTest::newRow("sample classic") << sample + "house-classic.json";
        QTest::newRow("sample map") << sample + "house-map.json";
        QTest::newRow("demo classic") << "demo-project-classic";
        QTest::newRow("demo map") << "demo-project-map";
    }
    void everyInterfaceIconResolves() {
        QFETCH(QString, file);
        ModelAssets assets;
        assets.init();
        assets.fetchSvgBundle();
        // Rows that start with '/' are file paths. The demo rows are asset keys, turned into
        // resource files through assetPath and then resourceFile.
        QFile source(file.startsWith('/') ? file : ModelAssets::resourceFile(assets.assetPath(file.toStdString())));
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        const json::value document = json::parse(source.readAll().toStdString());
        // These are the document's own embedded pictures. If the document has no "map", this is
        // null and every icon must then resolve as an application asset.
        const json::value* map = document.as_object().at("assets").as_object().if_contains("map");
        UserInterface ui;
        ui.loadDocument(document, DocumentSource::Cache);
        // The built-in "functions" and "ambients" trees prove that loading added the pages the
        // documents do not carry themselves.
        QVERIFY(ui.tree("functions") && ui.tree("ambients"));

        QStringList broken;
        int checked = 0;
        for (const auto& [rootId, root] : ui.trees()) {
            std::vector<WidgetNode*> nodes = root->descendants();
            // The root is placed in front so that its own icons are checked along with its
            // descendants'.
            nodes.insert(nodes.begin(), root);
            for (const WidgetNode* node : nodes)
                for (const std::string& icon : nodeIcons(*node)) {
                    // The empty icon of a type stands for "no icon": nothing to draw.
                    if (icon.empty() || icon == "widget-icon:empty") continue;
                    ++checked;
                    // An icon the document embeds in its own map counts as resolved without any
                    // application asset.
                    const bool own = map && map->is_object() && map->as_object().contains(icon);
                    if (!own && !resolvesToPicture(assets, icon)) broken << qstr(node->id()) + " → " + qstr(icon);
                }
        }
        // Requiring more than 20 checked icons keeps the test from passing on an empty or unloaded
        // tree.
        QVERIFY(checked > 20);
        // The same node and icon pair can come up more than once, for example a state icon equal
        // to the default one, so repeats are dropped before reporting.
        broken.removeDuplicates();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }

    void bundleIsOnlySvg() {
        ModelAssets assets;
        assets.init();
        assets.fetchSvgBundle();
        // Every cached entry must hold SVG markup; anything else in the bundle would fail here.
        for (auto it = assets.svgCache().cbegin(); it != assets.svgCache().cend(); ++it) QVERIFY(it->contains("<svg"));
        // An empty bundle address loads nothing and reports zero pictures.
        QCOMPARE(assets.fetchSvgBundle(QString()), 0);
        // resourceFile drops the query string and places the path under the ":/Veltra" resource
        // prefix.
        QCOMPARE(ModelAssets::resourceFile("/icons/bundle.json?v=1.25.2"), QString(":/Veltra/icons/bundle.json"));
    }

    void providerDrawsColouredIconsAndFallsBack() {
        ModelAssets assets;
        assets.init();
        assets.fetchSvgBundle();
        AssetImageProvider provider(&assets);
        QSize size;
        // "%23" is the percent-encoded '#', so the colour requested is #ff0000.
        const QImage red = provider.requestImage("icon:home?color=%23ff0000", &size, QSize(32, 32));
        // The provider reports the size it actually drew, which here is the requested 32 × 32.
        QCOMPARE(size, QSize(32, 32));
        bool sawRed = false;
        // The scan stops at the first pure red pixel. A tinted icon must contain at least one such
        // pixel.
        for (int y = 0; y < 32 && !sawRed; ++y)
            for (int x = 0; x < 32; ++x)
                if (red.pixelColor(x, y) == QColor(255, 0, 0)) { sawRed = true; break; }
        QVERIFY(sawRed);
        // One drawn image is cached. Repeating the same request must hit that entry rather than
        // add a second one.
        QCOMPARE(provider.cacheSize(), 1);
        provider.requestImage("icon:home?color=%23ff0000", &size, QSize(32, 32));
        QCOMPARE(provider.cacheSize(), 1);
        // The views write the key percent-encoded in the picture address.
        QCOMPARE(provider.requestImage("icon%3Ahome?color=%23ff0000", &size, QSize(32, 32)), red);
        // Unknown key: the fallback icon, else the placeholder.
        const QImage fb = provider.requestImage("no-such-key?fallback=icon:play", &size, QSize(16, 16));
        QVERIFY(!fb.isNull());
        // The lookup knows only "user-1", and returns its content with ready set to false.
        provider.setUserLookup([](const QString& id) -> std::optional<AssetImageProvider::UserContent> {
            if (id != "user-1") return std::nullopt;
            AssetImageProvider::UserContent c;
            c.ready = false;
            return c;
        });
        const QImage pending = provider.requestImage("user-1", &size, QSize(20, 20));
        // User content that is not ready yet draws the standard placeholder at the size asked for.
        QCOMPARE(pending, AssetImageProvider::placeholder(QSize(20, 20)));
    }

    void tintMultipliesInsideTheShape() {
        QImage pic(4, 1, QImage::Format_ARGB32_Premultiplied);
        pic.setPixelColor(0, 0, QColor(255, 255, 255));
        pic.setPixelColor(1, 0, QColor(128, 128, 128));
        pic.setPixelColor(2, 0, Qt::transparent);
        pic.setPixelColor(3, 0, QColor(255, 255, 255));
        // The tint multiplies each channel inside the shape by the colour. White 255 becomes red
        // 255, and grey 128 becomes red 128·255/255 = 128 with green 128·0 = 0. The transparent
        // pixel keeps alpha 0.
        const QImage t = tintPicture(pic, QColor(255, 0, 0));
        QCOMPARE(t.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(t.pixelColor(1, 0).green(), 0);
        QCOMPARE(t.pixelColor(1, 0).red(), 128);
        QCOMPARE(t.pixelColor(2, 0).alpha(), 0);  // outside the picture nothing is drawn
    }
};

// QTEST_MAIN creates the application object and runs every test slot in declaration order.
QTEST_MAIN(TestAppAssets)
#include "test_app_assets.moc"
