// The command line's page and window options: --route (a path of the router, optionally
// naming a detail) and --size, and what is refused before anything starts.
#include "host/LaunchOptions.h"

#include <QtTest>

using namespace veltra;

class TestLaunchOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageAndWindowOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QSize>("size");
        // With no options the request is accepted, with an empty route and an invalid QSize
        // meaning no size was given.
        QTest::newRow("neither") << QStringList{} << true << "" << QSize();
        QTest::newRow("grid route") << QStringList{"--route", "/route/01HX6K7Y2CTRX4S1E8EGPSW16N"} << true
                                    << "/route/01HX6K7Y2CTRX4S1E8EGPSW16N" << QSize();
        // The query part stays in the route exactly as given.
        QTest::newRow("route with a detail") << QStringList{"--route", "/route/G?detail=N1", "--size", "1280x800"}
                                             << true << "/route/G?detail=N1" << QSize(1280, 800);
        QTest::newRow("relative route") << QStringList{"--route", "route/G"} << false << "" << QSize();
        QTest::newRow("empty route") << QStringList{"--route", ""} << false << "" << QSize();
        // These rows bound the size: 100 is accepted and 99 refused for a dimension, and a height
        // of 10001 is refused.
        QTest::newRow("smallest size") << QStringList{"--size", "100x100"} << true << "" << QSize(100, 100);
        QTest::newRow("size too small") << QStringList{"--size", "99x800"} << false << "" << QSize();
        QTest::newRow("size too large") << QStringList{"--size", "1280x10001"} << false << "" << QSize();
        QTest::newRow("size without height") << QStringList{"--size", "1280"} << false << "" << QSize();
        QTest::newRow("size not numbers") << QStringList{"--size", "widex800"} << false << "" << QSize();
        QTest::newRow("negative size") << QStringList{"--size", "-1280x800"} << false << "" << QSize();
    }
    void pageAndWindowOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, route);
        QFETCH(QSize, size);
        // The program name is put first, mirroring argv, whose first element is not an option.
        const LaunchRequest request = parseLaunchArguments(QStringList{"veltra"} + arguments);
        QCOMPARE(request.action == LaunchRequest::Action::Run, accepted);
        if (!accepted) {
            QCOMPARE(request.action, LaunchRequest::Action::Refuse);
            // The refusal names what was wrong.
            QVERIFY2(request.text.contains(arguments.value(1)) || arguments.value(1).isEmpty(), qPrintable(request.text));
            return;
        }
        QCOMPARE(request.options.route, route);
        QCOMPARE(request.options.windowSize, size);
    }
};

// Runs without a GUI application, since parsing needs no display.
QTEST_GUILESS_MAIN(TestLaunchOptions)
#include "test_launch_options.moc"
