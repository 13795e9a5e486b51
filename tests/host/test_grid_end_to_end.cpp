// One tap from the window to the server and back: the program logs in to the simulated
// house over loopback with the login code, shows the living room's grid, and a tap on
// the floor lamp's cell writes the lamp at the server; the server's event brings the
// new state back to the room's cell and to the lamp's entry in the lighting list. A
// change on the device's side reaches the cells the same way. The built program, started
// with a login code and a route, draws that page (and a detail it names) into a
// screenshot by itself.
#include "app/VeltraExecutable.h"
#include "host/support/ProgramRig.h"
#include "sim/support/SimRig.h"

#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltra;
using namespace veltra::test;

namespace {

constexpr int kViewWait = 10'000;

QStringList g_qmlWarnings;

void captureQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml"))) g_qmlWarnings << message;
}

std::string text(const json::value* v) {
    return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// The ids the test needs, read from the admin's interface document as served.
struct HouseIds {
    QString livingRoom;  // the room's grid
    QString lampNode;    // the floor lamp's cell in the room
    QString lampEntry;   // the lamp's virtual entry in the lighting list
    QString stripNode;   // the LED strip's cell in the room (it has a detail)
    std::string lampComponent;
};

HouseIds findHouseIds(sim::Simulator& simulator) {
    HouseIds ids;
    const sim::SimUser* admin = simulator.server().installation().user("admin");
    if (!admin || !admin->interface) return ids;
    for (const auto& c : simulator.server().components().all())
        if (c->name() == "Living room floor lamp") ids.lampComponent = c->id();
    const json::object& nodes = admin->interface->document.at("widgetNodes").as_object();
    const auto label = [](const json::object& node) {
        const json::value* config = node.if_contains("config");
        return config && config->is_object() ? text(config->as_object().if_contains("label")) : std::string();
    };
    const auto component = [](const json::object& node) {
        const json::value* status = node.if_contains("status");
        return status && status->is_object() ? text(status->as_object().if_contains("componentId")) : std::string();
    };
    for (const json::value& roomId : nodes.at("ambients").at("children").as_array()) {
        const json::object& room = nodes.at(roomId.as_string()).as_object();
        if (label(room) != "Living room") continue;
        ids.livingRoom = QString::fromStdString(std::string(roomId.as_string()));
        for (const json::value& childId : room.at("children").as_array()) {
            const json::object& child = nodes.at(childId.as_string()).as_object();
            if (component(child) == ids.lampComponent) ids.lampNode = QString::fromStdString(std::string(childId.as_string()));
            if (text(child.at("widgetConfig").as_object().if_contains("renderId")) == "RgbLightWidget")
                ids.stripNode = QString::fromStdString(std::string(childId.as_string()));
        }
    }
    for (const json::value& entryId : nodes.at("lighting").at("children").as_array()) {
        const json::object& entry = nodes.at(entryId.as_string()).as_object();
        if (text(entry.if_contains("linkedNodeId")) == ids.lampNode.toStdString())
            ids.lampEntry = QString::fromStdString(std::string(entryId.as_string()));
    }
    return ids;
}

}  // namespace

class TestGridEndToEnd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimRig> m_sim;
    std::unique_ptr<ProgramRig> m_program;
    HouseIds m_ids;

    // The lamp's value at the server.
    json::value serverValue() {
        const json::object answer = m_sim->simulator->execute({{"op", "read"}, {"component", m_ids.lampComponent}});
        const json::value* state = answer.if_contains("state");
        return state && state->is_object() && state->as_object().contains("value") ? state->as_object().at("value")
                                                                                    : json::value(nullptr);
    }
    void deviceSideWrite(bool on) {
        const json::object answer =
            m_sim->simulator->execute({{"op", "write"}, {"component", m_ids.lampComponent}, {"value", on}});
        QCOMPARE(answer.at("ok"), json::value(true));
    }
    bool showsGrid(const QString& gridId) {
        QObject* grid = m_program->grid();
        return grid && grid->property("gridId").toString() == gridId && grid->property("count").toInt() > 0;
    }
    // The cell view of a node, once its page shows it and the view has loaded.
    QObject* routeToCell(const QString& gridId, const QString& nodeId) {
        m_program->router().navigate(QStringLiteral("/route/") + gridId);
        if (!QTest::qWaitFor([&] { return showsGrid(gridId); }, kViewWait)) return nullptr;
        // Drawn, and taking input: the cell is greyed until its component has a value.
        const bool drawn = QTest::qWaitFor(
            [&] {
                QQuickItem* frame = m_program->cellFrame(nodeId);
                return m_program->cellView(nodeId) && frame && frame->property("enabledForInput").toBool();
            },
            kViewWait);
        return drawn ? m_program->cellView(nodeId) : nullptr;
    }
    // Cell is on, and the record is settled (not waiting for the server).
    static bool shows(QObject* cell, bool on) {
        if (!cell) return false;
        QObject* viewModel = qvariant_cast<QObject*>(cell->property("viewModel"));
        return cell->property("on").toBool() == on && viewModel && !viewModel->property("syncing").toBool();
    }

    // What the views made of a tap that did not reach the server.
    QString tapState(QObject* cell) {
        QObject* grid = m_program->grid();
        QObject* detail = grid ? qvariant_cast<QObject*>(grid->property("detail")) : nullptr;
        QObject* viewModel = cell ? qvariant_cast<QObject*>(cell->property("viewModel")) : nullptr;
        QQuickItem* frame = m_program->cellFrame(m_ids.lampNode);
        return QStringLiteral("server value %1; frame takes input %7; cell on %2, syncing %3; detail open %4 (%5); path %6")
            .arg(QString::fromStdString(json::serialize(serverValue())))
            .arg(cell && cell->property("on").toBool())
            .arg(viewModel && viewModel->property("syncing").toBool())
            .arg(detail && detail->property("open").toBool())
            .arg(detail ? detail->property("nodeId").toString() : QString(), m_program->router().path())
            .arg(frame && frame->property("enabledForInput").toBool());
    }

private Q_SLOTS:
    void initTestCase() {
        g_qmlWarnings.clear();
        qInstallMessageHandler(captureQmlWarnings);
        m_sim = std::make_unique<SimRig>(sim::SimulatorOptions{}, /*realTime=*/true);
        QVERIFY2(m_sim->started, qPrintable(m_sim->startError));
        m_ids = findHouseIds(*m_sim->simulator);
        QVERIFY(!m_ids.livingRoom.isEmpty());
        QVERIFY(!m_ids.lampNode.isEmpty());
        QVERIFY(!m_ids.lampEntry.isEmpty());
        QVERIFY(!m_ids.stripNode.isEmpty());
        QCOMPARE(serverValue(), json::value(false));

        LaunchOptions launch;
        launch.qrCode = QString::fromStdString(m_sim->simulator->loginCode("admin"));
        launch.serverAddress = m_sim->simulator->local()->baseUrl();
        m_program = std::make_unique<ProgramRig>();
        QVERIFY(m_program->launch(launch));
        QVERIFY(QTest::qWaitForWindowExposed(m_program->window));
        // A desktop window, as the screenshots show it.
        m_program->window->resize(1280, 800);
        QTRY_VERIFY_WITH_TIMEOUT(m_program->loggedIn(), kViewWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_program->router().page(), QStringLiteral("grid"), kViewWait);
    }
    void cleanupTestCase() {
        m_program.reset();
        m_sim.reset();
        qInstallMessageHandler(nullptr);
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join(QLatin1Char('\n'))));
    }

    // The room's cell: a tap writes the lamp at the server, the server's event settles the
    // cell on the new state; a change on the device's side turns it off again.
    void tapInTheRoomReachesTheServerAndComesBack() {
        QObject* cell = routeToCell(m_ids.livingRoom, m_ids.lampNode);
        QVERIFY2(cell, "the floor lamp's cell was not drawn in the living room");
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, false), kViewWait);

        // Where the lamp's frame is when it is clicked.
        const auto centre = [this] {
            QQuickItem* frame = m_program->cellFrame(m_ids.lampNode);
            return frame ? frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2)).toPoint() : QPoint();
        };
        QTest::mouseClick(m_program->window, Qt::LeftButton, {}, centre());
        QTRY_VERIFY2_WITH_TIMEOUT(serverValue() == json::value(true), qPrintable(tapState(cell)), kViewWait);
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, true), kViewWait);

        deviceSideWrite(false);
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, false), kViewWait);

        // Left on for the lighting list. A second click this soon would be a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QTest::mouseClick(m_program->window, Qt::LeftButton, {}, centre());
        QTRY_VERIFY2_WITH_TIMEOUT(serverValue() == json::value(true), qPrintable(tapState(cell)), kViewWait);
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, true), kViewWait);
    }

    // The lighting list's entry for the lamp is bound to the same component: it shows the
    // state the tap left and follows the device's side.
    void lightingListShowsTheSameLamp() {
        QCOMPARE(serverValue(), json::value(true));
        QObject* cell = routeToCell(QStringLiteral("lighting"), m_ids.lampEntry);
        QVERIFY2(cell, "the lamp's entry was not drawn in the lighting list");
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, true), kViewWait);
        deviceSideWrite(false);
        QTRY_VERIFY_WITH_TIMEOUT(shows(cell, false), kViewWait);
    }

    // The program as the screenshot script runs it: logged in with the code, on the
    // route, at the asked size; a route that names a detail shows it open over the page.
    void screenshotOfARouteAndItsDetail() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        struct Shot {
            QImage image;
            QString problem;  // empty when the program wrote the picture and ended cleanly
        };
        const auto shoot = [&](const QString& file, const QString& route) {
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program.setProcessEnvironment(env);
            const QString path = dir.filePath(file);
            program.start(QStringLiteral(VELTRA_EXECUTABLE_PATH),
                          {QStringLiteral("--tmp"), QStringLiteral("--qr"),
                           QString::fromStdString(m_sim->simulator->loginCode("admin")), QStringLiteral("--server"),
                           m_sim->simulator->local()->baseUrl(), QStringLiteral("--size"), QStringLiteral("1280x800"),
                           QStringLiteral("--route"), route, QStringLiteral("--screenshot"), path});
            // The simulator answers in this process: the loop must run while waiting.
            if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 40'000)) program.kill();
            program.waitForFinished();
            Shot shot;
            const QString out = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed();
            if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0 || out != path)
                shot.problem = QStringLiteral("%1 (%2 %3, printed '%4'): %5")
                                   .arg(route,
                                        program.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed, signal")
                                                                                    : QStringLiteral("exit code"))
                                   .arg(program.exitCode())
                                   .arg(out, QString::fromLocal8Bit(program.readAllStandardError().right(1500)));
            shot.image = QImage(path);
            return shot;
        };
        const Shot room = shoot(QStringLiteral("room.png"), QStringLiteral("/route/") + m_ids.livingRoom);
        QVERIFY2(room.problem.isEmpty(), qPrintable(room.problem));
        QCOMPARE(room.image.size(), QSize(1280, 800));
        const Shot detail = shoot(QStringLiteral("detail.png"),
                                  QStringLiteral("/route/%1?detail=%2").arg(m_ids.livingRoom, m_ids.stripNode));
        QVERIFY2(detail.problem.isEmpty(), qPrintable(detail.problem));
        QCOMPARE(detail.image.size(), QSize(1280, 800));
        // The detail covers a good part of the page.
        int changed = 0;
        for (int y = 0; y < 800; y += 4)
            for (int x = 0; x < 1280; x += 4)
                if (room.image.pixel(x, y) != detail.image.pixel(x, y)) ++changed;
        QVERIFY2(changed > (1280 / 4) * (800 / 4) / 10, qPrintable(QString::number(changed)));
    }
};

QTEST_MAIN(TestGridEndToEnd)
#include "test_grid_end_to_end.moc"
