// The user's assets: records and their ready rule, merging the server's list over the
// cache, the bounded download queue with its retry, content by type (SVG, sniffed
// pictures and sounds, sprites), cancellation, and drawing user icons in a colour.
#include "assets/manifest/ModelAssets.h"
#include "assets/user/AssetContent.h"
#include "assets/user/AssetErrors.h"
#include "assets/user/AssetImageProvider.h"
#include "assets/user/AssetMime.h"
#include "assets/user/DataUrl.h"
#include "assets/user/IconResolver.h"
#include "assets/user/UserAssetPictures.h"
#include "assets/user/UserAssets.h"
#include "core/events/EventBus.h"

#include <QBuffer>
#include <QtTest>

#include <map>

using namespace veltra;

namespace {

// Encodes image as PNG into memory, giving real picture bytes for the sniffing and decoding paths.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fills the whole image with one colour, so any sampled pixel shows that colour; the default size
// is 8×8.
QByteArray solidPng(QColor color, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return pngBytes(image);
}

// fill="currentColor" lets a requested colour replace the shape's colour when the icon is drawn,
// as userIconsDrawInTheirColour checks.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\" "
                        "fill=\"currentColor\"/></svg>\n";

// Builds a record in the server's form: type, md5 and a config object. md5 defaults to "m1".
json::object record(const std::string& type, const std::string& md5 = "m1", json::object config = {}) {
    return json::object{{"type", type}, {"md5", md5}, {"config", std::move(config)}};
}

// A fetch function whose answers the test gives by hand.
struct FakeServer {
    // Every fetch call in the order made, so tests can count downloads per request string.
    std::vector<std::string> requests;
    // Open promises per request string. Several callers of the same request each wait here until
    // answer resolves them all.
    std::map<std::string, std::vector<PCancelable<QByteArray>>> pending;
    // Answers given at once (else the request waits).
    std::map<std::string, QByteArray> instant;
    bool failAll = false;

    UserAssets::FetchBytes fetch() {
        return [this](const std::string& request) {
            requests.push_back(request);
            // failAll is checked before instant, so it also overrides preset answers.
            if (failAll) return PCancelable<QByteArray>::rejected(BasicError("Server busy"));
            if (auto it = instant.find(request); it != instant.end()) return PCancelable<QByteArray>::resolved(it->second);
            PCancelable<QByteArray> p;
            pending[request].push_back(p);
            return p;
        };
    }
    // Counts the fetches for one request string, including retries.
    int count(const std::string& request) const { return int(std::count(requests.begin(), requests.end(), request)); }
    void answer(const std::string& request, const QByteArray& bytes) {
        // The waiting promises are moved out and the entry erased before resolving. A resolution
        // that fetches the same request again then lands in a fresh list instead of the vector
        // being iterated.
        auto waiting = std::move(pending[request]);
        pending.erase(request);
        for (auto& p : waiting) p.resolve(bytes);
    }
};

// True only when p was rejected with an exception of type E. The stored exception is rethrown just
// to test its type, and any other type gives false.
template <typename E, typename T>
bool failedWith(const PCancelable<T>& p) {
    if (!p.isRejected()) return false;
    try {
        std::rethrow_exception(p.error());
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

class TestUserAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A record counts as ready only when base64 holds real content. A missing base64 and the empty
    // octet-stream data URL both count as not ready.
    void readyRule_data() {
        QTest::addColumn<QString>("base64");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no content") << QString() << false;
        QTest::newRow("empty octet-stream data URL") << QString(kEmptyOctetStreamDataUrl) << false;
        QTest::newRow("picture") << QString("data:image/png;base64,iVBORw0KGgo=") << true;
        QTest::newRow("svg") << QString::fromStdString(svgDataUrl(kSvg)) << true;
    }
    void readyRule() {
        QFETCH(QString, base64);
        QFETCH(bool, ready);
        json::object config{{"width", 100}};
        if (!base64.isNull()) config["base64"] = base64.toStdString();
        const AssetNodePtr node = AssetNode::fromJSON("a", record("image", "m1", config));
        QCOMPARE(node->isReady(), ready);
        QCOMPARE(node->id(), std::string("a"));
        // The node's name comes from the record's md5, while its id is the key it was given.
        QCOMPARE(node->name(), std::string("m1"));
    }

    // Types are found from leading bytes, not from names. An SVG is found with or without an XML
    // declaration, an MP3 either from its tag or from a bare frame, and RIFF is split into WebP or
    // WAV by the bytes after the size.
    void sniffing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mime");
        QTest::newRow("png") << solidPng(Qt::red) << "image/png";
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << "image/jpeg";
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00", 10) << "image/gif";
        QTest::newRow("webp") << QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 ", 16) << "image/webp";
        QTest::newRow("svg") << kSvg << "image/svg+xml";
        QTest::newRow("svg with xml declaration") << QByteArray("<?xml version=\"1.0\"?>\n" + kSvg) << "image/svg+xml";
        QTest::newRow("mp3 with tag") << QByteArray("ID3\x03\x00\x00\x00", 7) << "audio/mpeg";
        QTest::newRow("mp3 frame") << QByteArray("\xff\xfb\x90\x64", 4) << "audio/mpeg";
        QTest::newRow("wav") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << "audio/wav";
        QTest::newRow("ogg") << QByteArray("OggS\x00\x02", 6) << "audio/ogg";
        QTest::newRow("unknown") << QByteArray("hello") << "";
    }
    void sniffing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mime);
        const json::object record = sniffAssetMime(bytes);
        QCOMPARE(QString::fromStdString(assetMimeType(record)), mime);
        // The category is the part of the MIME type before the slash, so an unknown sample gives
        // an empty MIME, an empty category and an empty types array.
        QCOMPARE(QString::fromStdString(assetMimeCategory(record)), mime.section('/', 0, 0));
        QCOMPARE(record.at("types").as_array().empty(), mime.isEmpty());
    }

    void hexBytesDropLeadingZeros() {
        // Saved records use this form: "<svg" and "vg>\n" as the server's demo records show them.
        const json::object svg = sniffAssetMime(QByteArray("<svg/>vg>\n"));
        QCOMPARE(svg.at("headerBytes").as_string(), "3c737667");
        QCOMPARE(svg.at("footerBytes").as_string(), "76673ea");
        // 0x00, 0x01, 0x0f and 0x10 become "0", "1", "f" and "10", joined as "01f10".
        QCOMPARE(assetHexBytes(QByteArray("\x00\x01\x0f\x10", 4)), std::string("01f10"));
        // With only two bytes the footer covers both of them.
        QCOMPARE(sniffAssetMime(QByteArray("ab")).at("footerBytes").as_string(), "6162");
    }

    void mergeKeepsContentOnlyForTheSameMd5_data() {
        QTest::addColumn<QString>("serverMd5");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same md5 keeps the cached content") << "m1" << true;
        QTest::newRow("changed md5 drops it") << "m2" << false;
    }
    // The server's list decides which ids exist. For an id in both lists, the server's config
    // members win, and the cached base64 is carried over only when the md5 is unchanged.
    void mergeKeepsContentOnlyForTheSameMd5() {
        QFETCH(QString, serverMd5);
        QFETCH(bool, kept);
        const std::string url = base64DataUrl("image/png", solidPng(Qt::red));
        const json::object cached{{"pic", record("image", "m1", {{"width", 8}, {"base64", url}})},
                                  {"gone", record("image", "g", {{"base64", url}})}};
        const json::object server{{"pic", record("image", serverMd5.toStdString(), {{"width", 16}})},
                                  {"new", record("svg", "n")}};

        // The JSON form (the saved file against the document).
        const json::object merged = UserAssets::mergeAssets(cached, server);
        QCOMPARE(merged.size(), 2u);  // "gone" is no longer listed
        const json::object& pic = merged.at("pic").as_object();
        QCOMPARE(pic.at("config").as_object().at("width").as_int64(), 16);  // the server's members win
        QCOMPARE(pic.at("config").as_object().contains("base64"), kept);
        // An empty server list leaves the cached map untouched rather than emptying it.
        QCOMPARE(UserAssets::mergeAssets(cached, {}), cached);

        // The live list: a kept record stays the same object and is not downloaded again.
        FakeServer srv;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        // restore takes the saved form with config and map members.
        assets.restore(json::object{{"config", {{"x", 1}}}, {"map", cached}});
        const AssetNodePtr before = assets.getAsset("pic");
        const auto added = assets.addFromDocument(json::object{{"map", server}});
        // A record whose md5 matches stays the very same node object. A changed md5 gives a new
        // node without content.
        QCOMPARE(assets.getAsset("pic") == before, kept);
        QCOMPARE(assets.getAsset("pic")->isReady(), kept);
        QVERIFY(!assets.hasAsset("gone"));
        // The returned list holds the nodes that now need content: "new" alone, or also "pic" when
        // its md5 changed.
        QCOMPARE(int(added.size()), kept ? 1 : 2);
        assets.fetchAllAssets();
        QCOMPARE(srv.count("pic"), kept ? 0 : 1);
        // An svg record is requested under vosk-icons/ plus its id, while a picture is requested
        // under its bare id.
        QCOMPARE(srv.count("vosk-icons/new"), 1);
    }

    // At most 16 downloads run at once and the rest wait in a queue. An id that the default-asset
    // check accepts is never requested, though it still counts in the batch result.
    void queueRunsSixteenAtATime() {
        FakeServer srv;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        json::object map;
        std::vector<std::string> ids;
        for (int i = 0; i < 20; ++i) {
            const std::string id = "pic" + std::to_string(100 + i);
            map[id] = record("image", id);
            ids.push_back(id);
        }
        map["icon:play"] = record("svg");  // a default asset's key: never downloaded
        ids.push_back("icon:play");
        assets.setDefaultAssetCheck([](std::string_view id) { return id == "icon:play"; });
        assets.addAssets(map);

        auto done = assets.fetchAssets(ids);
        QCOMPARE(int(srv.requests.size()), 16);
        QCOMPARE(assets.inFlightCount(), 16u);
        QCOMPARE(assets.queuedCount(), 4u);
        // A queued id counts as both waiting and loading.
        QVERIFY(assets.isWaiting("pic119") && assets.isLoading("pic119"));
        QVERIFY(!assets.isWaiting("icon:play"));

        // Prioritising moves queued ids to the front in the order given.
        assets.prioritizeAssets({"pic119", "pic118", "pic100"});  // pic100 is in flight already
        QCOMPARE(assets.queuedIds(), (std::vector<std::string>{"pic119", "pic118", "pic116", "pic117"}));

        // Each finished download starts the head of the queue, which is now pic119.
        srv.answer("pic100", solidPng(Qt::red));
        QCOMPARE(int(srv.requests.size()), 17);
        QCOMPARE(srv.requests.back(), std::string("pic119"));
        QVERIFY(assets.getAsset("pic100")->isReady() && !assets.isWaiting("pic100"));
        QVERIFY(done.isPending());

        // Up to three rounds answer every open request. Each answer can start a queued id, which
        // opens a new request for the next round.
        for (int round = 0; round < 3 && !srv.pending.empty(); ++round) {
            std::vector<std::string> open;
            for (const auto& [request, waits] : srv.pending) open.push_back(request);
            for (const auto& r : open) srv.answer(r, solidPng(Qt::blue));
        }
        QVERIFY(done.isResolved());
        // The batch resolves with all 21 ids, icon:play included, after only 20 downloads.
        QCOMPARE(done.value().size(), 21u);
        QCOMPARE(int(srv.requests.size()), 20);
        QCOMPARE(srv.count("icon:play"), 0);
        for (const auto& id : ids)
            if (id != "icon:play") QVERIFY(assets.getAsset(id)->base64().starts_with("data:image/png;base64,"));
    }

    // A failed download marks the record failed and hands it to the batch at once. One retry
    // follows exactly 5,000 ms later, and each failed attempt publishes an error.
    void failedDownloadIsRetriedOnceAfterFiveSeconds() {
        ScopedVirtualClock vc;
        EventBus bus;
        int errors = 0;
        std::vector<json::value> retries;
        bus.subscribe("user:assets:error", [&](const json::value&) { ++errors; });
        bus.subscribe("user:assets:retry", [&](const json::value& v) { retries.push_back(v); });
        FakeServer srv;
        srv.failAll = true;
        UserAssets assets;
        assets.setEventBus(&bus);
        assets.setFetch(srv.fetch());
        assets.addAssets(json::object{{"pic", record("image")}});

        auto done = assets.fetchAssets({"pic"});
        // The batch resolves instead of rejecting, so one bad record does not hold back the
        // others.
        QVERIFY(done.isResolved());  // drained: the record is handed over failed
        QCOMPARE(srv.count("pic"), 1);
        QVERIFY(assets.hasFailed("pic") && !assets.isLoading("pic"));
        vc.clock.advance(4999);
        QCOMPARE(srv.count("pic"), 1);
        // The retry fires at exactly 5,000 ms; 4,999 ms is not enough.
        vc.clock.advance(1);
        QCOMPARE(srv.count("pic"), 2);
        QCOMPARE(retries.size(), 1u);
        QCOMPARE(retries[0].at("attempt").as_int64(), 1);
        vc.clock.advance(600'000);
        // After the single retry also fails, no further attempt comes, even after ten minutes.
        QCOMPARE(srv.count("pic"), 2);  // one retry only
        QVERIFY(assets.hasFailed("pic"));
        QCOMPARE(errors, 2);

        // A later request starts over.
        srv.failAll = false;
        srv.instant["pic"] = solidPng(Qt::red);
        // A new fetch clears the failed mark and downloads afresh rather than reusing the old
        // failure.
        assets.fetchAssets({"pic"});
        QVERIFY(assets.getAsset("pic")->isReady() && !assets.hasFailed("pic"));
    }

    // A retry that comes due while ids are still queued waits another full 5,000 ms instead of
    // taking a slot. The timeline: "bad" fails at 0, the check at 5,000 finds p16 queued and waits
    // again, and the retry fires at 10,000.
    void retryWaitsWhileTheQueueIsBusy() {
        ScopedVirtualClock vc;
        FakeServer srv;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        json::object map{{"bad", record("image")}};
        std::vector<std::string> ids{"bad"};
        for (int i = 0; i < 17; ++i) {
            map["p" + std::to_string(i)] = record("image");
            ids.push_back("p" + std::to_string(i));
        }
        assets.addAssets(map);
        // With 18 ids, "bad" and p0 to p14 start, while p15 and p16 are queued.
        assets.fetchAssets(ids);
        srv.pending["bad"].front().reject(BasicError("broken"));
        srv.pending.erase("bad");
        QCOMPARE(assets.queuedCount(), 1u);  // p15 started when "bad" ended, p16 waits
        vc.clock.advance(5000);
        QCOMPARE(srv.count("bad"), 1);  // the queue is not empty: wait again
        QCOMPARE(srv.count("p16"), 0);
        srv.answer("p0", solidPng(Qt::red));  // p16 starts, the queue is empty
        srv.answer("p1", solidPng(Qt::red));  // and a place is free for the retry
        vc.clock.advance(4999);
        QCOMPARE(srv.count("bad"), 1);
        vc.clock.advance(1);
        QCOMPARE(srv.count("bad"), 2);
    }

    // The content is built by type. An svg is kept as percent-encoded UTF-8 text, and other bytes
    // become base64 under their sniffed MIME type. Bytes that match no type fall back to
    // application/octet-stream.
    void contentByType_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("urlStart");
        QTest::newRow("svg") << "lamp" << "svg" << kSvg << "vosk-icons/lamp" << "data:image/svg+xml;charset=utf8,%3Csvg";
        // An svg id under the icons folder is requested as it stands, without the vosk-icons/
        // prefix.
        QTest::newRow("svg in the icons folder") << "icons/lamp.svg" << "svg" << kSvg << "icons/lamp.svg"
                                                 << "data:image/svg+xml;charset=utf8,";
        QTest::newRow("picture") << "room" << "image" << solidPng(Qt::red) << "room" << "data:image/png;base64,iVBOR";
        QTest::newRow("sound") << "bell" << "static" << QByteArray("OggS\x00\x02rest", 10) << "bell"
                               << "data:audio/ogg;base64,";
        QTest::newRow("unknown bytes") << "blob" << "static" << QByteArray("hello") << "blob"
                                       << "data:application/octet-stream;base64,aGVsbG8=";
    }
    void contentByType() {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, request);
        QFETCH(QString, urlStart);
        FakeServer srv;
        srv.instant[request.toStdString()] = bytes;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        const AssetNodePtr node = assets.addAsset(id.toStdString(), record(type.toStdString()));
        // instant answers resolve synchronously, so the result is settled right after the call.
        auto result = assets.fetchAsset(node);
        QVERIFY(result.isResolved());
        QCOMPARE(srv.requests, std::vector<std::string>{request.toStdString()});
        QVERIFY2(QString::fromStdString(node->base64()).startsWith(urlStart), node->base64().c_str());
        if (type == "svg") {
            QCOMPARE(node->svgText(), bytes);
            // The saved form carries only the URL; the text comes back from it.
            const AssetNodePtr restored = AssetNode::fromJSON(node->id(), node->toJSON());
            QCOMPARE(restored->svgText(), bytes);
            QCOMPARE(node->toJSON(true).at("data").at("content").as_string(), bytes.toStdString());
        } else {
            // For base64 types the data URL decodes back to exactly the downloaded bytes.
            QCOMPARE(decodeDataUrl(node->base64())->bytes, bytes);
        }
    }

    // An empty answer rejects with EmptyAssetError and leaves the node not ready. A single byte is
    // already enough content for applyBlobBytes.
    void emptyAnswerFailsAsEmptyAsset() {
        FakeServer srv;
        srv.instant["room"] = QByteArray();
        UserAssets assets;
        assets.setFetch(srv.fetch());
        const AssetNodePtr node = assets.addAsset("room", record("image"));
        QVERIFY(failedWith<EmptyAssetError>(assets.fetchAsset(node)));
        QVERIFY(!node->isReady());
        try {
            applyBlobBytes(*node, QByteArray("x"), "room");
        } catch (...) {
            QFAIL("one byte is content");
        }
    }

    // The sheet's left half is red and its right half blue. Sprite icons name their sheet by
    // spriteId and cut the rectangle given by spriteX, spriteY, width and height. Several icons
    // share one download and one decode of the sheet.
    void spriteSheetIsDecodedOnceForAllItsIcons() {
        QImage sheet(20, 10, QImage::Format_ARGB32);
        sheet.fill(Qt::red);
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x) sheet.setPixelColor(x, y, Qt::blue);
        FakeServer srv;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        assets.addAssets(json::object{
            {"sheet", record("image")},
            {"left", record("sprite-icon", "l", {{"spriteId", "sheet"}, {"spriteX", 0}, {"spriteY", 0}, {"width", 10}, {"height", 10}})},
            {"right", record("sprite-icon", "r", {{"spriteId", "sheet"}, {"spriteX", 10}, {"spriteY", 0}, {"width", 10}, {"height", 10}})},
            {"right2", record("sprite-icon", "r", {{"spriteId", "sheet"}, {"spriteX", 12}, {"spriteY", 2}, {"width", 4}, {"height", 4}})},
            {"orphan", record("sprite-icon", "o", {{"spriteId", "nowhere"}, {"width", 4}, {"height", 4}})},
        });
        // The sheet itself is not in the id list; the icons pull it in.
        auto done = assets.fetchAssets({"left", "right", "right2", "orphan"});
        QCOMPARE(srv.count("sheet"), 1);  // three icons, one download
        srv.answer("sheet", pngBytes(sheet));
        QVERIFY(done.isResolved());
        QCOMPARE(assets.getAsset("sheet")->spriteDecodes(), 1);

        // Decodes an icon's cut and samples its centre pixel, giving the size and colour expected
        // from the sheet region.
        auto colourOf = [&](const std::string& id) {
            const auto decoded = decodeDataUrl(assets.getAsset(id)->base64());
            QImage cut;
            cut.loadFromData(decoded->bytes);
            return std::pair(cut.size(), cut.pixelColor(cut.width() / 2, cut.height() / 2));
        };
        QCOMPARE(colourOf("left"), std::pair(QSize(10, 10), QColor(Qt::red)));
        QCOMPARE(colourOf("right"), std::pair(QSize(10, 10), QColor(Qt::blue)));
        // right2's 4×4 cut at (12, 2) lies wholly inside the blue half.
        QCOMPARE(colourOf("right2"), std::pair(QSize(4, 4), QColor(Qt::blue)));
        // A cut takes the sheet's MIME in its config.
        QCOMPARE(assets.getAsset("left")->config().at("mime"), assets.getAsset("sheet")->config().at("mime"));
        // An icon whose spriteId names no record fails without a download.
        QVERIFY(assets.hasFailed("orphan"));

        // A sheet that does not decode.
        assets.addAssets(json::object{{"junk", record("static")},
                                      {"cut", record("sprite-icon", "c", {{"spriteId", "junk"}, {"width", 2}, {"height", 2}})}});
        srv.instant["junk"] = QByteArray("not a picture");
        // A sheet that will not decode as a picture fails its icons with InvalidAssetError, while
        // a missing sheet gives MissingAssetError.
        QVERIFY(failedWith<InvalidAssetError>(assets.fetchAsset(assets.getAsset("cut"))));
        QVERIFY(failedWith<MissingAssetError>(assets.fetchAsset(assets.getAsset("orphan"))));
    }

    // Two fetches of one node share a single download. Cancelling one caller rejects only that
    // caller and leaves the download running. clearFetchAssets cancels the download itself,
    // rejects the remaining callers, settles the queued batch and leaves no failed mark or error
    // event.
    void cancellingAWaitOrTheDownload() {
        EventBus bus;
        int errors = 0;
        bus.subscribe("user:assets:error", [&](const json::value&) { ++errors; });
        FakeServer srv;
        UserAssets assets;
        assets.setEventBus(&bus);
        assets.setFetch(srv.fetch());
        const AssetNodePtr node = assets.addAsset("room", record("image"));
        auto first = assets.fetchAsset(node);
        auto second = assets.fetchAsset(node);
        QCOMPARE(srv.count("room"), 1);  // one download shared by both callers

        first.cancel();
        QVERIFY(failedWith<AssetLoadCanceled>(first));
        QVERIFY(second.isPending());
        QVERIFY(!srv.pending["room"].front().isCanceled());

        auto queued = assets.fetchAssets({"room"});
        QVERIFY(assets.isWaiting("room"));
        assets.clearFetchAssets();
        QVERIFY(failedWith<AssetFetchCanceled>(second));
        // AssetFetchCanceled is recognised as a cancel error, which is why no user:assets:error is
        // published for it.
        QVERIFY(isCancelError(second.error()));
        QVERIFY(srv.pending["room"].front().isCanceled());
        QVERIFY(queued.isResolved());
        QVERIFY(!assets.isWaiting("room") && !assets.hasFailed("room"));
        QCOMPARE(errors, 0);

        // The next request downloads again.
        srv.instant["room"] = solidPng(Qt::green);
        QVERIFY(assets.fetchAsset(node).isResolved() && node->isReady());
    }

    // restore reads both the config and the map. A record with a base64 data URL is ready at once,
    // and for an svg its text is rebuilt from that URL.
    void savedFormAndRestore() {
        const std::string url = svgDataUrl(kSvg);
        UserAssets assets;
        assets.restore(json::object{{"config", {{"folder", "x"}}},
                                    {"map", {{"lamp", {{"id", "lamp"}, {"type", "svg"}, {"md5", "lamp"},
                                                        {"config", {{"width", 100}, {"height", 100}, {"base64", url}}}}},
                                             {"room", record("image")}}}});
        QVERIFY(assets.getAsset("lamp")->isReady());
        QCOMPARE(assets.getAsset("lamp")->svgText(), kSvg);
        const json::object saved = assets.toJSON();
        QCOMPARE(saved.at("config").at("folder").as_string(), "x");
        QCOMPARE(saved.at("map").at("lamp").at("config").at("base64").as_string(), url);
        // The plain saved form carries the data URL without a data member. The member with the
        // text appears only with toJSON(true).
        QVERIFY(!saved.at("map").at("lamp").as_object().contains("data"));
        QVERIFY(saved.at("map").as_object().contains("room"));  // kept, so a later login still fetches it
        QVERIFY(assets.toJSON(true).at("map").at("lamp").at("data").as_object().contains("content"));

        // Bytes from another route.
        const std::string blob = assets.addBlobAsset("snap", solidPng(Qt::red));
        QVERIFY(blob.starts_with("data:image/png;base64,"));
        QCOMPARE(assets.getAsset("snap")->type(), std::string("static"));
        // A second call with the same id keeps the first content and returns its URL.
        QCOMPARE(assets.addBlobAsset("snap", QByteArray("other")), blob);
    }

    // The provider asks the user assets through the pictures lookup. Renders are cached per
    // request string, and a record's new content makes its cached renders stale.
    void userIconsDrawInTheirColour() {
        ModelAssets app;
        app.init();
        FakeServer srv;
        UserAssets assets;
        assets.setFetch(srv.fetch());
        assets.addAssets(json::object{{"lamp", record("svg")}, {"white", record("image")}});
        AssetImageProvider provider(&app);
        provider.setUserLookup(assets.pictures()->lookupFunction());

        // Still loading: the placeholder, not kept in the cache.
        QSize size;
        // The placeholder is not cached, so a later request after the content arrives renders for
        // real.
        QCOMPARE(provider.requestImage("lamp?color=%23ff0000", &size, QSize(16, 16)), AssetImageProvider::placeholder({16, 16}));
        QCOMPARE(provider.cacheSize(), 0);
        const IconSource loading = resolveIcon(json::object{{"id", "lamp"}}, {}, QColor(Qt::red), Qt::black, &assets, &app);
        QVERIFY(loading.loading);
        QCOMPARE(loading.kind, IconSource::Kind::Placeholder);

        assets.fetchAssets({"lamp", "white"});
        srv.answer("vosk-icons/lamp", kSvg);
        srv.answer("white", solidPng(Qt::white, {16, 16}));
        const QImage red = provider.requestImage("lamp?color=%23ff0000", &size, QSize(16, 16));
        QCOMPARE(red.pixelColor(8, 8), QColor(Qt::red));  // currentColor took the colour
        const QImage green = provider.requestImage("lamp?color=%2300ff00", &size, QSize(16, 16));
        QCOMPARE(green.pixelColor(8, 8), QColor(Qt::green));
        // A picture is multiplied by the colour inside its shape.
        const QImage tinted = provider.requestImage("white?color=%230000ff", &size, QSize(16, 16));
        QCOMPARE(tinted.pixelColor(8, 8), QColor(Qt::blue));
        QCOMPARE(provider.cacheSize(), 3);
        // The picture is decoded once even though it is requested in colour.
        QCOMPARE(assets.pictures()->decodeCount(), 1);

        // New content makes the cached render stale.
        assets.restore(json::object{{"map", {{"lamp", record("svg", "m2", {{"base64", svgDataUrl(QByteArray(kSvg).replace("currentColor", "#000000"))}})}}}});
        QCOMPARE(provider.requestImage("lamp?color=%23ff0000", &size, QSize(16, 16)).pixelColor(8, 8), QColor(Qt::black));

        const IconSource ready = resolveIcon(json::object{{"id", "lamp"}, {"color", {{"R", 10}, {"B", 30}}}}, "icon:home",
                                             std::nullopt, Qt::black, &assets, &app);
        QCOMPARE(ready.kind, IconSource::Kind::Svg);
        // A missing colour member counts as 255, so {R:10, B:30} gives (10, 255, 30).
        QCOMPARE(ready.color, QColor(10, 255, 30));
        // The colour is written as #AARRGGBB: ff, 0a, ff, 1e. The fallback icon name is
        // percent-encoded in the URL.
        QVERIFY(ready.url.startsWith("image://assets/lamp?color=%23ff0aff1e&fallback=icon%3Ahome"));
        QCOMPARE(resolveIcon(json::value("icon:home"), {}, std::nullopt, Qt::black, &assets, &app).kind, IconSource::Kind::Svg);
    }

    // Without a colour member the theme colour is used as given. A null colour uses it made
    // opaque, each missing member counts as 255, and an A of 0.5 gives alpha 128.
    void iconColourRules_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QColor>("colour");
        const QColor primary(0, 0, 200, 128);
        QTest::newRow("no colour: the theme's") << R"({"id":"a"})" << primary;
        QTest::newRow("null colour: the theme's, opaque") << R"({"id":"a","color":null})" << QColor(0, 0, 200);
        QTest::newRow("missing members") << R"({"id":"a","color":{"R":0}})" << QColor(0, 255, 255);
        QTest::newRow("half alpha") << R"({"id":"a","color":{"R":1,"G":2,"B":3,"A":0.5}})" << QColor(1, 2, 3, 128);
    }
    void iconColourRules() {
        QFETCH(QString, entry);
        QFETCH(QColor, colour);
        const QColor got = iconColor(parseJsonOrNull(entry.toStdString()), std::nullopt, QColor(0, 0, 200, 128));
        QCOMPARE(got.rgb(), colour.rgb());
        // Alpha may differ by one because 0.5 × 255 = 127.5 can round either way.
        QVERIFY(qAbs(got.alpha() - colour.alpha()) <= 1);
        // A colour passed in overrides any colour in the entry.
        QCOMPARE(iconColor(parseJsonOrNull(entry.toStdString()), QColor(Qt::red), Qt::black), QColor(Qt::red));
    }
};

QTEST_MAIN(TestUserAssets)
#include "test_user_assets.moc"
