// The user's assets read from the simulated server over the session: SVG icons under the
// icons folder, pictures sniffed into data URLs, an unknown asset failing like a download.
#include "assets/user/UserAssets.h"
#include "services/data/AssetReadService.h"
#include "services/support/DataSessionRig.h"

#include <QtTest>

using namespace veltra;
using veltra::test::Session;

class TestAssetRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assetsComeFromTheServer() {
        Session s;
        QVERIFY(s.start());
        AssetReadService reader(s.context);
        UserAssets assets;
        assets.setFetch(reader.fetchFunction());
        assets.addFromDocument(json::object{
            {"map",
             {{"lighting-60", {{"id", "lighting-60"}, {"type", "svg"}, {"md5", "a"}, {"config", {{"width", 100}}}}},
              {"garden-view", {{"id", "garden-view"}, {"type", "image"}, {"md5", "b"}, {"config", json::object{}}}},
              {"no-such-asset", {{"id", "no-such-asset"}, {"type", "image"}, {"md5", "c"}, {"config", json::object{}}}}}}});
        auto done = assets.fetchAllAssets();
        QVERIFY(Session::settle(done) && done.isResolved());
        QVERIFY(assets.getAsset("lighting-60")->svgText().contains("<svg"));
        QVERIFY(assets.getAsset("garden-view")->base64().starts_with("data:image/png;base64,"));
        QCOMPARE(assets.getAsset("garden-view")->config().at("mime").at("headerBytes").as_string(), "89504e47");
        QVERIFY(assets.hasFailed("no-such-asset"));
    }
};

QTEST_GUILESS_MAIN(TestAssetRead)
#include "test_asset_read.moc"
