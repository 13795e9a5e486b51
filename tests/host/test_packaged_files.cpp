// Packaged-file lookups: exact paths, the fallbacks that send every route to the entry
// view, MIME types, refused paths, and "app:/" URLs in views.
#include "host/PackagedFiles.h"
#include "host/PackagedUrlInterceptor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltra;

// Lookups against the default root of compiled files, and against a temporary tree whose layout
// the fallback rows depend on.
class TestPackagedFiles : public QObject {
    Q_OBJECT

private:
    // Created once for the whole test object; it is deleted together with its contents when the
    // object is destroyed.
    QTemporaryDir m_tree;

    // Creates the parent folders first. A failed QVERIFY returns only from this helper, so the
    // caller goes on after the failure is recorded.
    void write(const QString& path, const QByteArray& bytes) {
        const QString full = m_tree.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    // The tree has an entry view at the root, a views folder without its own index.qml, a settings
    // folder with one, and a data file.
    void initTestCase() {
        QVERIFY(m_tree.isValid());
        write("index.qml", "entry");
        write("views/login.qml", "login");
        write("settings/index.qml", "settings");
        write("data/stations.json", "[]");
    }

    // The files compiled into the program.
    void programFiles_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answeredBy");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("entry view") << "index.qml" << "index.qml" << "text/x-qml";
        // An empty path, "/" and unknown routes, with or without a leading slash, are all answered
        // by the entry view.
        QTest::newRow("empty path") << "" << "index.qml" << "text/x-qml";
        QTest::newRow("root") << "/" << "index.qml" << "text/x-qml";
        QTest::newRow("client-side route") << "schedule/scheduleEvents" << "index.qml" << "text/x-qml";
        QTest::newRow("route with leading slash") << "/schedule/scheduleEvents" << "index.qml" << "text/x-qml";
        QTest::newRow("data document") << "manifest.json" << "manifest.json" << "application/json";
        QTest::newRow("icon") << "/icons/app.svg" << "icons/app.svg" << "image/svg+xml";
        QTest::newRow("font") << "fonts/Roboto-Regular.ttf" << "fonts/Roboto-Regular.ttf" << "font/ttf";
    }
    // Each answer is compared byte for byte with the file at kDefaultRoot plus the answering path,
    // so the lookup must read that very file.
    void programFiles() {
        QFETCH(QString, request);
        QFETCH(QString, answeredBy);
        QFETCH(QString, mimeType);
        const PackagedFiles files;
        const std::optional<PackagedFile> file = files.lookup(request);
        QVERIFY(file);
        QCOMPARE(file->path, answeredBy);
        QCOMPARE(file->mimeType, mimeType);
        QFile original(PackagedFiles::kDefaultRoot + u'/' + answeredBy);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(file->bytes, original.readAll());
        QVERIFY(!file->bytes.isEmpty());
    }

    void manifestCarriesTheBuildVersion() {
        const std::optional<PackagedFile> file = PackagedFiles().lookup(u"manifest.json");
        QVERIFY(file);
        // A plain byte search that includes the JSON spacing, so the same version written with
        // other spacing would fail.
        QVERIFY(file->bytes.contains("\"version\": \"1.25.2\""));
    }

    void fallbacks_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answeredBy");  // "" = refused
        QTest::newRow("exact") << "views/login.qml" << "views/login.qml";
        // A path without an extension is tried again with ".qml".
        QTest::newRow("view without extension") << "views/login" << "views/login.qml";
        QTest::newRow("folder") << "settings" << "settings/index.qml";
        QTest::newRow("folder with slash") << "/settings/" << "settings/index.qml";
        // views has no index.qml, so the request falls back to the root entry view instead of
        // being refused.
        QTest::newRow("folder without entry view") << "views" << "index.qml";
        QTest::newRow("unknown route") << "nothing/here" << "index.qml";
        QTest::newRow("data file") << "data/stations.json" << "data/stations.json";
        // A leading "./" is not folded into views/login.qml; the request is answered like an
        // unknown route.
        QTest::newRow("dot segment stays inside") << "./views/login.qml" << "index.qml";
        // Any ".." segment is refused outright rather than falling back, whether at the start,
        // after a slash, in the middle or alone.
        QTest::newRow("parent") << "../x" << "";
        QTest::newRow("parent after leading slash") << "/../x" << "";
        QTest::newRow("parent in the middle") << "views/../../x" << "";
        QTest::newRow("parent alone") << ".." << "";
        // Backslashes are refused as well, so they cannot act as separators around a "..".
        QTest::newRow("backslash") << "views\\..\\x" << "";
    }
    void fallbacks() {
        QFETCH(QString, request);
        QFETCH(QString, answeredBy);
        const PackagedFiles files(m_tree.path());
        const std::optional<QString> resolved = files.resolve(request);
        if (answeredBy.isEmpty()) {
            // On failure, the message shows the path that was wrongly resolved.
            QVERIFY2(!resolved, qPrintable(resolved.value_or(QString())));
            QVERIFY(!files.lookup(request));
        } else {
            // "<refused>" makes an unexpected refusal show up as a readable mismatch.
            QCOMPARE(resolved.value_or(QStringLiteral("<refused>")), answeredBy);
        }
    }

    // A route gets the entry view's bytes "entry" from the temporary tree, while the data file
    // keeps its own bytes and a JSON type.
    void lookupReadsTheFileThatAnswers() {
        const PackagedFiles files(m_tree.path());
        const std::optional<PackagedFile> route = files.lookup(u"some/route");
        QVERIFY(route);
        QCOMPARE(route->bytes, QByteArray("entry"));
        const std::optional<PackagedFile> data = files.lookup(u"data/stations.json");
        QVERIFY(data);
        QCOMPARE(data->bytes, QByteArray("[]"));
        QCOMPARE(data->mimeType, QStringLiteral("application/json"));
    }

    // In a tree without index.qml, exact files still resolve, but an empty path or an unknown name
    // is refused because no entry view is there to fall back to.
    void withoutEntryViewARouteFails() {
        QTemporaryDir empty;
        QFile file(empty.filePath("only.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closed so the file exists, empty, before the lookups run.
        file.close();
        const PackagedFiles files(empty.path());
        QCOMPARE(files.resolve(u"only.json"), std::optional<QString>(u"only.json"_qs));
        QVERIFY(!files.resolve(u""));
        QVERIFY(!files.lookup(u"missing"));
    }

    // The interceptor turns app:/ URLs into qrc:/Veltra/ plus the resolved path. A refused path
    // becomes qrc:/Veltra/.refused. Other schemes and relative URLs come back unchanged.
    void appUrlsAnswerThroughTheLookup_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("icon") << QUrl("app:/icons/app.svg") << QUrl("qrc:/Veltra/icons/app.svg");
        QTest::newRow("entry view") << QUrl("app:/") << QUrl("qrc:/Veltra/index.qml");
        QTest::newRow("route") << QUrl("app:/schedule/scheduleEvents") << QUrl("qrc:/Veltra/index.qml");
        // The percent-escaped form of ".." is still refused.
        QTest::newRow("escaped parent refused") << QUrl("app:/%2E%2E/etc/passwd") << QUrl("qrc:/Veltra/.refused");
        QTest::newRow("other schemes untouched") << QUrl("qrc:/Veltra/index.qml") << QUrl("qrc:/Veltra/index.qml");
        QTest::newRow("relative untouched") << QUrl("Other.qml") << QUrl("Other.qml");
    }
    void appUrlsAnswerThroughTheLookup() {
        QFETCH(QUrl, url);
        QFETCH(QUrl, expected);
        const PackagedFiles files;
        PackagedUrlInterceptor interceptor(files);
        QCOMPARE(interceptor.intercept(url, QQmlAbstractUrlInterceptor::UrlString), expected);
    }
};

QTEST_MAIN(TestPackagedFiles)
#include "test_packaged_files.moc"
