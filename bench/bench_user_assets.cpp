// First paint of a page of 200 tinted user icons (half SVG, half pictures) with a cold and
// a warm picture cache, and the download queue's bookkeeping for 500 assets.
#include "assets/manifest/ModelAssets.h"
#include "assets/user/AssetImageProvider.h"
#include "assets/user/DataUrl.h"
#include "assets/user/UserAssetPictures.h"
#include "assets/user/UserAssets.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace veltra;

namespace {

// Each index gets its own hue, stepping 37 degrees: for example, i = 10 gives 370 % 360 = 10. The
// pictures therefore differ and none can be reused for another.
QByteArray picture(int i) {
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setBrush(QColor::fromHsv((i * 37) % 360, 40, 250));
    p.drawEllipse(8, 8, 80, 80);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The path's x coordinate cycles through 2..21 by i % 20; for example, i = 25 gives "L7 22", so
// twenty distinct shapes repeat.
QByteArray svg(int i) {
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"currentColor\" d=\"M12 2 L") +
           QByteArray::number(2 + i % 20) + " 22 L22 22 Z\"/><circle cx=\"12\" cy=\"14\" r=\"4\"/></svg>";
}

// 200 ready user assets and the provider ids of a page showing each once in a colour.
struct Page {
    // Even indices become SVG data URLs and odd ones PNG data URLs; each md5 is set to the asset's
    // id.
    UserAssets assets;
    QStringList ids;
    Page() {
        json::object map;
        for (int i = 0; i < 200; ++i) {
            const std::string id = "asset-" + std::to_string(i);
            const bool isSvg = i % 2 == 0;
            const std::string url = isSvg ? svgDataUrl(svg(i)) : base64DataUrl("image/png", picture(i));
            map[id] = json::object{{"type", isSvg ? "svg" : "image"}, {"md5", id}, {"config", {{"base64", url}}}};
        }
        assets.restore(json::object{{"map", map}});
        // '#' is URL-encoded as %23 in the query. For example, i = 5 uses colour 5 % 4 = 1, giving
        // "asset-5?color=%2300c853".
        const char* colours[] = {"%23ff0000", "%2300c853", "%23448aff", "%23ffd600"};
        for (int i = 0; i < 200; ++i) ids << QStringLiteral("asset-%1?color=%2").arg(i).arg(colours[i % 4]);
    }
};

// A fresh Page and provider are built each iteration with timing paused, so only the 200 requests
// are measured.
void BM_FirstPaint200TintedUserIconsCold(benchmark::State& state) {
    ModelAssets app;
    app.init();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<Page>();  // fresh pictures: nothing decoded yet
        AssetImageProvider provider(&app);
        provider.setUserLookup(page->assets.pictures()->lookupFunction());
        state.ResumeTiming();
        for (const auto& id : page->ids) {
            QSize size;
            benchmark::DoNotOptimize(provider.requestImage(id, &size, QSize(48, 48)));
        }
        // Tearing down the page's decoded pictures is kept out of the measured time.
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaint200TintedUserIconsCold)->Unit(benchmark::kMillisecond);

void BM_FirstPaint200TintedUserIconsWarm(benchmark::State& state) {
    ModelAssets app;
    app.init();
    Page page;
    AssetImageProvider provider(&app);
    provider.setUserLookup(page.assets.pictures()->lookupFunction());
    // This untimed first pass decodes every icon, so the loop below measures only repeated
    // requests for the same 200 ids.
    for (const auto& id : page.ids) provider.requestImage(id, nullptr, QSize(48, 48));
    for (auto _ : state)
        for (const auto& id : page.ids) {
            QSize size;
            benchmark::DoNotOptimize(provider.requestImage(id, &size, QSize(48, 48)));
        }
}
BENCHMARK(BM_FirstPaint200TintedUserIconsWarm)->Unit(benchmark::kMillisecond);

// Queue bookkeeping only: 500 assets whose reads answer at once.
void BM_Queue500Assets(benchmark::State& state) {
    // One picture serves all 500 assets, and the fetch returns an already resolved promise, so no
    // decoding or waiting enters the figure.
    const QByteArray bytes = picture(1);
    json::object map;
    std::vector<std::string> ids;
    for (int i = 0; i < 500; ++i) {
        ids.push_back("a" + std::to_string(i));
        map[ids.back()] = json::object{{"type", "image"}, {"md5", ids.back()}, {"config", json::object{}}};
    }
    for (auto _ : state) {
        // A new UserAssets each iteration starts the queue empty.
        UserAssets assets;
        assets.setFetch([&bytes](const std::string&) { return PCancelable<QByteArray>::resolved(bytes); });
        assets.addAssets(map);
        benchmark::DoNotOptimize(assets.fetchAssets(ids).isResolved());
    }
}
BENCHMARK(BM_Queue500Assets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Forces the offscreen platform, whatever the environment holds.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
