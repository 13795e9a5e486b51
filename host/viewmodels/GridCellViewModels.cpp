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
std::unique_ptr<QObject> make(WidgetNode* node, const lighting::ViewOptions& options) {
    auto* behavior = behaviorAs<Behavior>(node->behavior().get());
    if (!behavior) return nullptr;
    return std::make_unique<ViewModel>(behavior, node->mergedWidgetConfig(), options);
}

}  // namespace

std::unique_ptr<QObject> makeCellViewModel(WidgetNode* node, bool containerReadonly) {
    using namespace lighting;
    if (!node || !node->behavior()) return nullptr;
    const ViewOptions options{containerReadonly, node->isVirtual()};
    const std::string renderId = node->renderId();
    if (renderId == "SwitchWidget") return make<SwitchViewModel, SwitchBehavior>(node, options);
    if (renderId == "PulseWidget") return make<PulseViewModel, SwitchBehavior>(node, options);
    if (renderId == "DimmerWidget") return make<DimmerViewModel, DimmerBehavior>(node, options);
    if (renderId == "RgbLightWidget" || renderId == "WhiteLightWidget")
        return make<LightViewModel, LightBehavior>(node, options);
    if (renderId == "RakoRoomWidget") return make<RakoRoomViewModel, RakoRoomBehavior>(node, options);
    return nullptr;
}

}  // namespace veltra
