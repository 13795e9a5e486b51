// Interface documents as the server, the saved copy or a demo file hand them over:
// reading and building the live tree must never crash or hang, whatever the text.
#include "FuzzLogging.h"
#include "model/tree/TreeListBundles.h"
#include "model/tree/UserInterface.h"

#include <cstddef>
#include <cstdint>

using namespace veltra;

// Fuzz entry: parses the bytes as JSON, loads them as a cached interface document, then walks
// every tree and its queries so that any crash or hang shows up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the silent logger and virtual clock are set up once and shared by all inputs.
    static fuzz::SilentLogging logging;
    bool ok = false;
    json::value doc = parseJsonOrNull(std::string_view(reinterpret_cast<const char*>(data), size), &ok);
    // Input that is not JSON is skipped, because only the tree code is under test here.
    if (!ok) return 0;
    {
        UserInterface ui;
        // A BasicError is an accepted refusal of a bad document. Any other exception escapes to
        // the fuzzer.
        try {
            ui.loadDocument(doc, DocumentSource::Cache);
            for (const auto& [id, root] : ui.trees()) {
                for (const auto& e : ui.getWidgetTreeAsList(root)) (void)e.node->toJSON(false, true);
                (void)ui.getAnyWidgetTreeAsList(root);
                for (WidgetNode* n : root->descendants()) {
                    (void)n->resolvedColumns();
                    (void)n->label();
                    (void)n->grantedPasswordsPath();
                    (void)n->mergedGridConfig();
                }
            }
            (void)ui.toJSON();
            (void)ui.mainNavigationEntries({});
            ui.setTheme({{"openFirstAmbient", true}});
            (void)ui.firstAmbientGridId();
            for (std::string_view root : {"ambients", "functions", "lighting"}) {
                (void)ui.getFilteredWidgetTreeList(root, {});
                auto any = ui.getFilteredAnyWidgetTreeList(root, {{}, true, false});
                (void)groupVirtualWidgetNodeBundles(any);
                (void)reduceGridVirtualNodeBundleByPasswords(any);
            }
        } catch (const BasicError&) {
        }
    }
    // Runs after ui is destroyed, so whatever its teardown logged is also written and dropped.
    logging.settle();
    return 0;
}
