#pragma once
// Colour sequences of an RGB light (`config.sequenceList`): reading them leniently,
// editing (duplicate, steps), the exchange file (export and checked import) and the
// figures the views need (gradient, duration parts, running state).
#include "core/Json.h"
#include "widgets/lighting/LightColor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra::lighting {

inline constexpr std::int64_t kDefaultStepDuration = 5000;

struct SequenceStep {
    std::string id;
    json::object color;  // {h, s, v} or {w, t}
    std::int64_t duration = 0;
};

struct ColorSequence {
    std::string id;
    std::string label;
    bool loop = false;
    std::vector<SequenceStep> steps;

    bool canPlay() const { return !steps.empty(); }
    std::int64_t totalDuration() const;
};

using SequenceList = std::vector<ColorSequence>;

// The members of a step colour's own group, numbers only (white when it has w or t).
json::object stepColor(const json::value& color);

// `sequenceList` as stored: records that are not objects are skipped, missing members
// take their defaults (ids stay as they are, possibly empty).
SequenceList readSequenceList(const json::value& list);
// The stored form, ids included.
json::array toJson(const SequenceList& list);

// The exchange file: a list of {label, loop, sequence: [{color, duration}]}, without
// ids, indented by 4 spaces.
std::string exportSequences(const SequenceList& list);
// "color-sequence-{label}-{yyyyMMdd-HHmmss}.json" (UTC).
std::string exportFileName(const std::string& label, std::int64_t epochMs);

// Reads an exchange file. Not JSON or not a list: nothing (the caller adds nothing).
// Entries that are not objects are skipped; an entry keeps the id it carries or gets a
// new one; in its steps a missing colour is all five members 0, a missing or unusable
// duration 0 and a missing id a new one.
std::optional<SequenceList> importSequences(std::string_view text, std::string* error = nullptr);

// `label` made unique among `taken` by adding or increasing a trailing number
// ("Sunset" -> "Sunset 2", "Sunset 2" -> "Sunset 3").
std::string uniqueLabel(const std::string& label, const std::vector<std::string>& taken);
// Inserts a copy of the sequence `id` right after it (new ids, unique label). Returns
// the copy's index, or -1 when there is no such sequence.
int duplicateSequence(SequenceList& list, const std::string& id);
int indexOfSequence(const SequenceList& list, const std::string& id);

// Step editing inside one sequence; out-of-range indexes change nothing.
void addStep(ColorSequence& sequence, const json::object& color, std::int64_t duration = kDefaultStepDuration);
bool moveStep(ColorSequence& sequence, int index, int delta);
bool duplicateStep(ColorSequence& sequence, int index);
bool removeStep(ColorSequence& sequence, int index);

// The duration editor's parts: whole hours (0-23 shown), remaining minutes, seconds.
struct DurationParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    static DurationParts fromMs(std::int64_t ms);
    std::int64_t toMs() const { return hours * 3'600'000LL + minutes * 60'000LL + seconds * 1000LL; }
};

// A gradient stop of the sequence preview: each step's colour at the middle of its
// share of the total duration (equal shares when every duration is 0).
struct GradientStop {
    double position = 0;
    Rgb color;
};
std::vector<GradientStop> sequenceGradient(const ColorSequence& sequence);

// Whether `sequenceRunning` names this sequence (compared as text: 5 and "5" match).
bool isSequenceRunning(const json::value& sequenceRunning, const std::string& id);

// JSON text indented by `indent` spaces per level, as a reader of exchange files expects.
std::string prettyJson(const json::value& value, int indent = 4);

}  // namespace veltra::lighting
