/*
 * Builds the lighting view model for a node by matching its render id against a fixed set and
 * wrapping the given behaviour, the node's configuration and the view options. Pulse cells use the
 * switch behaviour class, and both light render ids share one view model. A null node, a null
 * behaviour, an unlisted render id or a behaviour of another class all give null, which the grid
 * model turns into the generic cell.
 */
#include "host/viewmodels/GridCellViewModels.h"

#include "model/tree/WidgetNode.h"
#include "widgets/lighting/DimmerViewModel.h"
#include "widgets/lighting/LightViewModel.h"
#include "widgets/lighting/PulseViewModel.h"
#include "widgets/lighting/RakoRoomViewModel.h"
#include "widgets/lighting/SwitchViewModel.h"

namespace veltra {

namespace {

// The node's behaviour as the class the view model needs; null when another type bound
// the component first.
template <typename ViewModel, typename Behavior>
std::unique_ptr<QObject> make(WidgetNode* node, Behaviour* shown, const lighting::ViewOptions& options) {
    auto* behavior = behaviorAs<Behavior>(shown);
    if (!behavior) return nullptr;
    // The members the family reads (readonly, hasPower, step, ...) are the node's configuration.
    return std::make_unique<ViewModel>(behavior, node->config(), options);
}

}  // namespace

std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, bool containerReadonly) {
    // Uses the node's own behaviour and marks the cell as not a list entry.
    return makeCellViewModel(node, node ? node->behavior().get() : nullptr, containerReadonly, false);
}

std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, Behaviour* behavior, bool containerReadonly,
                                           bool virtualEntry) {
    using namespace lighting;
    if (!node || !behavior) return nullptr;
    // Brace order matters here: the readonly flag comes first, then the virtual-entry flag.
    const ViewOptions options{containerReadonly, virtualEntry};
    const std::string renderId = node->renderId();
    if (renderId == "SwitchWidget") return make<SwitchViewModel, SwitchBehavior>(node, behavior, options);
    if (renderId == "PulseWidget") return make<PulseViewModel, SwitchBehavior>(node, behavior, options);
    if (renderId == "DimmerWidget") return make<DimmerViewModel, DimmerBehavior>(node, behavior, options);
    if (renderId == "RgbLightWidget" || renderId == "WhiteLightWidget")
        return make<LightViewModel, LightBehavior>(node, behavior, options);
    if (renderId == "RakoRoomWidget") return make<RakoRoomViewModel, RakoRoomBehavior>(node, behavior, options);
    return nullptr;
}

}  // namespace veltra
