// The page carousel of the panel theme in the running program: a sideways swipe moves to
// the next or the previous room, also when it starts on a cell (the cell's tap is
// cancelled, it does not run), with the mouse and with a finger; a short or vertical
// drag moves nothing.
#include "core/LoginCode.h"
#include "host/AppStart.h"
#include "host/ApplicationContext.h"
#include "host/HostRuntime.h"
#include "host/LaunchOptions.h"
#include "host/viewmodels/NavigationModel.h"
#include "assets/themes/Themes.h"
#include "model/tree/UserInterface.h"
#include "services/boot/Router.h"
#include "services/login/AccountContent.h"
#include "services/support/BootRig.h"
#include "widgets/framework/WidgetContainer.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace veltra;

namespace {

QStringList g_qmlWarnings;

void captureQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml"))) g_qmlWarnings << message;
}

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// The first cell drawn on the page shown, with its container.
QQuickItem* firstCell(QQuickItem* root) {
    if (!root) return nullptr;
    if (root->objectName().startsWith(QLatin1String("cell:")) && root->isVisible() && root->width() > 0 &&
        root->property("container").value<QObject*>())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = firstCell(child)) return found;
    return nullptr;
}

}  // namespace

class TestCarouselSwipe : public QObject {
    Q_OBJECT

private:
    test::BootStores m_stores;
    std::unique_ptr<ApplicationContext> m_context;
    std::unique_ptr<HostRuntime> m_runtime;
    std::unique_ptr<AppStart> m_start;
    QQuickView* m_window = nullptr;
    QPointingDevice* m_touch = QTest::createTouchDevice();

    NavigationModel* nav() const {
        return qobject_cast<NavigationModel*>(
            m_runtime->engine().rootContext()->contextProperty(QStringLiteral("navigation")).value<QObject*>());
    }
    Router& router() const { return m_start->model().router(); }

    // The demo account under the panel theme, on its first room.
    void startOnThePanel() {
        m_context = createApplicationContext({});
        m_runtime = std::make_unique<HostRuntime>(*m_context);
        m_start = std::make_unique<AppStart>(LaunchOptions{}, [this](ModelOptions& options) {
            options.persistentStore = std::make_unique<test::SharedStore>(m_stores.persistent);
            options.temporaryStore = std::make_unique<test::SharedStore>(m_stores.temporary);
            options.secretStore = std::make_unique<test::SharedSecrets>(m_stores.secrets);
            options.flushOnQuit = false;
        });
        m_start->exposeTo(m_runtime->engine());
        m_window = m_runtime->createWindows();
        QVERIFY(m_window);
        m_window->resize(480, 760);
        m_start->attachMainWindow(*m_window);
        m_runtime->loadEntryViews();
        m_start->start();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(m_start->model().isReady());
        m_start->model().themes().setActiveCustomTheme(std::string("inch-4-device"));
        const json::object demo{{"qrCode", LoginCode::demo("classic").text()}, {"label", "Demo"}, {"isDemo", true},
                                {"type", "classic"}};
        const PCancelable<User*> login = m_start->model().users().registerUser(demo, true);
        QTRY_VERIFY(login.isSettled());
        QVERIFY(login.isResolved());
        QTRY_VERIFY(nav() && nav()->carouselNavigation());
        QTRY_VERIFY(nav()->carouselPaths().size() >= 3);
        router().navigate(nav()->carouselPaths().at(1));
        QTRY_COMPARE(nav()->carouselIndex(), 1);
    }

    // A cell of the page shown, once its view is built and the layout has settled.
    QQuickItem* cellShown() {
        QQuickItem* cell = nullptr;
        if (!QTest::qWaitFor([&] { return (cell = firstCell(m_window->rootObject())) != nullptr; })) return nullptr;
        QTest::qWait(50);
        return firstCell(m_window->rootObject());
    }

    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Answers whether the press went to the cell (its frame took the mouse).
    bool mouseDrag(QPoint from, QPoint by, QQuickItem* cell) {
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        QQuickItem* grabber = m_window->mouseGrabberItem();
        const bool onCell = grabber && (grabber == cell || cell->isAncestorOf(grabber));
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(m_window, from + by * i / steps, 16);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + by, 16);
        return onCell;
    }

    void touchDrag(QPoint from, QPoint by) {
        QTest::touchEvent(m_window, m_touch).press(0, from, m_window);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(16);
            QTest::touchEvent(m_window, m_touch).move(0, from + by * i / steps, m_window);
        }
        QTest::touchEvent(m_window, m_touch).release(0, from + by, m_window);
    }

private Q_SLOTS:
    void init() {
        g_qmlWarnings.clear();
        qInstallMessageHandler(captureQmlWarnings);
    }
    void cleanup() {
        qInstallMessageHandler(nullptr);
        m_runtime.reset();
        m_start.reset();
        m_context.reset();
        m_stores.persistent.clear();
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(QLatin1Char('\n'))));
    }

    // device: "mouse" or "touch"; dx, dy: the drag in parts of the window's width; step:
    // where the carousel moves (0: it stays and the page's cells keep the gesture).
    void swipeStartingOnACell_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("step");
        QTest::newRow("mouse, to the left: next page") << "mouse" << -0.6 << 0.0 << 1;
        QTest::newRow("mouse, to the right: previous page") << "mouse" << 0.6 << 0.0 << -1;
        QTest::newRow("finger, to the left: next page") << "touch" << -0.6 << 0.0 << 1;
        QTest::newRow("finger, to the right: previous page") << "touch" << 0.6 << 0.0 << -1;
        QTest::newRow("short drag: stays") << "mouse" << -0.1 << 0.0 << 0;
        QTest::newRow("vertical drag: stays") << "mouse" << 0.0 << -0.3 << 0;
    }
    void swipeStartingOnACell() {
        QFETCH(QString, device);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(int, step);
        startOnThePanel();
        const QStringList pages = nav()->carouselPaths();
        QQuickItem* cell = cellShown();
        QVERIFY(cell);
        auto* container = cell->property("container").value<WidgetContainer*>();
        QVERIFY(container);
        QSignalSpy clicked(container, &WidgetContainer::clicked);
        QSignalSpy navigated(container, &WidgetContainer::navigated);
        const QString before = router().path();

        const QPoint by(int(dx * m_window->width()), int(dy * m_window->width()));
        if (device == QLatin1String("touch"))
            touchDrag(centreOf(cell), by);
        else
            QVERIFY(mouseDrag(centreOf(cell), by, cell));

        if (step != 0) {
            QTRY_COMPARE(router().path(), pages.at(1 + step));
            // A swipe replaces the page: Back does not walk the carousel.
            QVERIFY(router().previousPath() != before);
        } else {
            QTest::qWait(100);
            QCOMPARE(router().path(), before);
        }
        // The swipe was never a tap on the cell.
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(navigated.count(), 0);
    }
};

QTEST_MAIN(TestCarouselSwipe)
#include "test_carousel_swipe.moc"
