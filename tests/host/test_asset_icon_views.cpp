// The icon view over the account's pictures: a picture still downloading pulses as a
// placeholder and is not cached; when its download completes the icon asks the picture
// provider again and stops pulsing; icons of other keys are left alone.
#include "host/viewmodels/RegisterViewModels.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QMutex>
#include <QtTest>

#include <memory>

namespace {

// Holds the warnings and errors that captureMessages records. Each test ends by expecting it
// empty, so any QML warning fails the test, and init clears it first.
QStringList g_messages;

void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_messages << message;
}

// Counts the requests per key, as the real provider would be asked.
class CountingPictures : public QQuickImageProvider {
public:
    // An Image-type provider, so the engine calls requestImage for each picture.
    CountingPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override {
        // The mutex guards requests, because image loading may ask the provider from a thread
        // other than the one calling wasAskedFor.
        QMutexLocker lock(&mutex);
        requests << id;
        // Returns a white picture at the requested size, or 24 by 24 when none is given, and
        // reports that size through size.
        QImage image(requested.isValid() ? requested : QSize(24, 24), QImage::Format_ARGB32);
        image.fill(Qt::white);
        if (size) *size = image.size();
        return image;
    }
    bool wasAskedFor(const QString& id) {
        QMutexLocker lock(&mutex);
        return requests.contains(id);
    }

private:
    QMutex mutex;
    QStringList requests;
};

}  // namespace

// The account's assets as the views see them: isLoading(id) and assetChanged(id).
class FakeAssets : public QObject {
    Q_OBJECT
public:
    // Ids still downloading. Tests fill this set directly.
    QSet<QString> loading;
    Q_INVOKABLE bool isLoading(const QString& id) const { return loading.contains(id); }
    // The id is removed before the signal, so a handler that calls isLoading from assetChanged
    // already sees false.
    void finish(const QString& id) {
        loading.remove(id);
        Q_EMIT assetChanged(id);
    }
Q_SIGNALS:
    void assetChanged(const QString& id);
};

// Exposed to the views as the "app" context property. Its userAssets is the assets object, or null
// to stand for no account.
class FakeApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* userAssets READ userAssets CONSTANT)
public:
    explicit FakeApp(QObject* assets) : m_assets(assets) {}
    QObject* userAssets() const { return m_assets; }

private:
    QObject* m_assets;
};

class AssetIconViewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers the view-model types once, before any slot builds a component.
    void initTestCase() { veltra::registerViewModels(); }
    void init() { g_messages.clear(); }

    void loadingPictureIsRequestedAgainWhenItArrives() {
        FakeAssets assets;
        assets.loading = {QStringLiteral("asset-1")};
        FakeApp app(&assets);
        // addImageProvider hands ownership to the engine, so this raw pointer is never deleted
        // here and stays valid while engine lives.
        auto* pictures = new CountingPictures;

        // Installed before the engine exists, so import and creation warnings are captured too;
        // the previous handler is restored at the end.
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        QQmlEngine engine;
        // Lets "import Veltra" resolve from the resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("assets"), pictures);
        engine.rootContext()->setContextProperty(QStringLiteral("app"), &app);
        QQmlComponent component(&engine);
        // Two icons: asset-1 is in the loading set and asset-2 is not. The aliases expose both to
        // the test.
        component.setData("import QtQuick\nimport Veltra\n"
                          "Item { width: 100; height: 50\n"
                          "  property alias loadingIcon: a\n"
                          "  property alias otherIcon: b\n"
                          "  WidgetIcon { id: a; key: \"asset-1\"; width: 24; height: 24 }\n"
                          "  WidgetIcon { id: b; key: \"asset-2\"; x: 30; width: 24; height: 24 }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/Veltra/test/IconWrapper.qml")));
        // root is declared after component and engine, so it is destroyed before them.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* loadingIcon = root->property("loadingIcon").value<QQuickItem*>();
        auto* otherIcon = root->property("otherIcon").value<QQuickItem*>();

        QVERIFY(loadingIcon->property("loading").toBool());
        QVERIFY(!otherIcon->property("loading").toBool());
        QVERIFY2(!loadingIcon->property("cache").toBool(), "a placeholder must never be cached");
        // The placeholder pulses: its opacity moves away from 1.
        QTRY_VERIFY_WITH_TIMEOUT(loadingIcon->opacity() < 0.9, 2000);
        QCOMPARE(otherIcon->opacity(), 1.0);
        // Both sources are saved to prove that finishing asset-1 changes only the loading icon's
        // source.
        const QString before = loadingIcon->property("source").toString();
        const QString otherBefore = otherIcon->property("source").toString();

        // finish emits assetChanged("asset-1"), and the checks right after expect the icon to have
        // reacted during that emission.
        assets.finish(QStringLiteral("asset-1"));
        QVERIFY(!loadingIcon->property("loading").toBool());
        QVERIFY(loadingIcon->property("cache").toBool());
        QVERIFY(loadingIcon->property("source").toString() != before);
        QCOMPARE(otherIcon->property("source").toString(), otherBefore);
        // The pulse ends at full opacity (it runs to the end of its cycle).
        QTRY_COMPARE_WITH_TIMEOUT(loadingIcon->opacity(), 1.0, 3000);
        // The provider is asked for the new address (its id is what follows "image://assets/").
        const QString newId = loadingIcon->property("source").toString().mid(int(qstrlen("image://assets/")));
        // Polled, because the reload of the picture can arrive later.
        QTRY_VERIFY(pictures->wasAskedFor(newId));

        // The handler is restored before the check, so the test framework's own messages are not
        // recorded.
        qInstallMessageHandler(previous);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }

    // Without an account (no assets object) icons are plain pictures.
    void iconsWithoutAccountDoNotPulse() {
        // With null userAssets there is no assets object to ask, so the icon should not be loading
        // and should be cached.
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        FakeApp app(nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The engine owns this provider as well.
        engine.addImageProvider(QStringLiteral("assets"), new CountingPictures);
        engine.rootContext()->setContextProperty(QStringLiteral("app"), &app);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Veltra\nWidgetIcon { key: \"icon:bulb\"; width: 24; height: 24 }\n",
                          QUrl(QStringLiteral("qrc:/Veltra/test/IconWrapper.qml")));
        std::unique_ptr<QObject> icon(component.create());
        QVERIFY2(icon, qPrintable(component.errorString()));
        QVERIFY(!icon->property("loading").toBool());
        QVERIFY(icon->property("cache").toBool());
        // Waits 100 ms, long enough for a pulse to have moved the opacity; it must still be 1.0.
        QTest::qWait(100);
        QCOMPARE(qobject_cast<QQuickItem*>(icon.get())->opacity(), 1.0);
        qInstallMessageHandler(previous);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    }
};

// QtQuick components need a full GUI application, hence QTEST_MAIN.
QTEST_MAIN(AssetIconViewsTest)
#include "test_asset_icon_views.moc"
