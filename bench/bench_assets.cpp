// Figures of the asset and language layers: a translation of a cached key, and the first
// paint of a page of 200 tinted icons with a cold and a warm picture cache.
#include "assets/localization/Localizations.h"
#include "assets/manifest/ModelAssets.h"
#include "assets/themes/Themes.h"
#include "assets/user/AssetImageProvider.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace veltra;

namespace {

// Builds the page of 200 ids by cycling through every app asset key that starts with "icon:" and,
// independently, through the four colours, each id taking the form key?color=colour; if there were
// 50 icon keys, key 0 would be used at i = 0, 50, 100 and 150 with colours 0, 2, 0 and 2, so some
// ids repeat.
QStringList pageOfIcons(const ModelAssets& assets) {
    QStringList keys;
    for (const auto& m : assets.appAssets())
        if (m.key().starts_with("icon:")) keys << QString::fromUtf8(m.key().data(), qsizetype(m.key().size()));
    QStringList ids;
    const char* colours[] = {"%23ff0000", "%2300c853", "%23448aff", "%23ffd600"};
    for (int i = 0; i < 200; ++i) ids << keys[i % keys.size()] + QStringLiteral("?color=") + colours[i % 4];
    return ids;
}

// Every iteration asks for the same key in it-IT, so all calls after the first repeat one lookup.
void BM_TranslateCachedKey(benchmark::State& state) {
    Localizations l;
    l.setActiveLocale(std::string("it-IT"));
    for (auto _ : state) benchmark::DoNotOptimize(l.translate("Connection failed!"));
}
BENCHMARK(BM_TranslateCachedKey);

// Same lookup with a context argument ("widget") in de-DE, timing the path that picks a context
// variant.
void BM_TranslateContextVariant(benchmark::State& state) {
    Localizations l;
    l.setActiveLocale(std::string("de-DE"));
    for (auto _ : state) benchmark::DoNotOptimize(l.translate("Activity", "widget"));
}
BENCHMARK(BM_TranslateContextVariant);

void BM_FirstPaint200TintedIconsCold(benchmark::State& state) {
    ModelAssets assets;
    assets.init();
    // The SVG bundle is fetched before the ids are built and before any request, so the icons have
    // their sources.
    assets.fetchSvgBundle();
    const QStringList ids = pageOfIcons(assets);
    AssetImageProvider provider(&assets);
    for (auto _ : state) {
        // Clearing the cache at the start of each pass makes every one of the 200 requests a miss.
        provider.clearCache();
        for (const auto& id : ids) {
            QSize size;
            benchmark::DoNotOptimize(provider.requestImage(id, &size, QSize(48, 48)));
        }
    }
    // Reports how many requests make up one iteration.
    state.counters["icons"] = double(ids.size());
}
BENCHMARK(BM_FirstPaint200TintedIconsCold)->Unit(benchmark::kMillisecond);

void BM_FirstPaint200TintedIconsWarm(benchmark::State& state) {
    ModelAssets assets;
    assets.init();
    assets.fetchSvgBundle();
    const QStringList ids = pageOfIcons(assets);
    AssetImageProvider provider(&assets);
    // One untimed pass at the same 48x48 size fills the cache, so the timed passes ask only for
    // images already requested; no size is needed here, hence nullptr.
    for (const auto& id : ids) provider.requestImage(id, nullptr, QSize(48, 48));
    for (auto _ : state)
        for (const auto& id : ids) {
            QSize size;
            benchmark::DoNotOptimize(provider.requestImage(id, &size, QSize(48, 48)));
        }
}
BENCHMARK(BM_FirstPaint200TintedIconsWarm)->Unit(benchmark::kMillisecond);

void BM_SwitchThemeRecompute(benchmark::State& state) {
    Themes t;
    bool compact = false;
    for (auto _ : state) {
        // Alternates between the custom theme and none, so every iteration changes the active
        // theme before activeConfig is read.
        compact = !compact;
        t.setActiveCustomTheme(compact ? std::optional<std::string>("veltraCompact") : std::nullopt);
        benchmark::DoNotOptimize(t.activeConfig());
    }
}
BENCHMARK(BM_SwitchThemeRecompute)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is constructed, which picks its platform then, so the run needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
