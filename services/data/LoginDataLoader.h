#pragma once
// The last loading steps of a login: the values of every component the behaviours use,
// read with one componentReadAll and applied as confirmed remote state; then the
// additional data of the account, all loads started together.
#include "core/Json.h"
#include "core/PCancelable.h"

#include <functional>
#include <string>
#include <vector>

namespace veltra {

class Behaviour;
class ComponentService;

// Reads the distinct components of behaviours and applies each answer to every behaviour
// of that component as coming from the server (never sent back), all stamped with the
// same time. A failing componentReadAll fails the result; a failure for one component is
// logged ("user:login:components:read:invalid") and the others go on.
PCancelable<void> readComponentValues(ComponentService& components, const std::vector<Behaviour*>& behaviours);

// Applies an already parsed componentReadAll answer (id → state or null) at time nowMs.
// Returns how many behaviours received a state.
std::size_t applyComponentValues(const json::object& states, const std::vector<Behaviour*>& behaviours,
                                 std::int64_t nowMs);

struct AdditionalDataLoad {
    std::string name;
    std::function<PCancelable<void>()> start;
};

// Starts every load at once. Each failure (a throw or a failed result) is logged as
// "user:login:data:partial" and does not stop the others; once all have ended,
// "user:login:data:loaded" is logged, loadCompleted runs and the result resolves.
PCancelable<void> loadAdditionalData(std::vector<AdditionalDataLoad> loads, std::function<void()> loadCompleted = {});

}  // namespace veltra
