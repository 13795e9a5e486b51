/*
 * Reads, edits and serialises a light's colour sequences. Stored lists go through readSequenceList
 * with forImport false, which keeps ids as found; imports go through importSequences with
 * forImport true, which also gives missing ids new ulids and missing step colours all zeros. Both
 * readers share readSequence and readStep, and both writers use the member names those readers
 * take: toJson writes ids, exportSequences leaves them out, so an exported file read back by
 * importSequences gets fresh ids. The step editors change one sequence in place and give each
 * added or copied step a new id.
 */
#include "widgets/lighting/ColorSequence.h"

#include "core/BooleanConverter.h"
#include "core/Ulid.h"
#include "core/log/Log.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace veltra::lighting {

namespace {

// Only the three JSON number kinds count; a string such as "5" or a boolean gives nothing.
std::optional<double> numberOf(const json::value& v) {
    if (v.is_double()) return v.get_double();
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    return std::nullopt;
}

// Integer ids are serialised to their digits, so 5 and "5" yield the same text; any other kind
// gives an empty id.
std::string textOf(const json::value* v) {
    if (!v) return {};
    if (v->is_string()) return std::string(asView(v->get_string()));
    if (v->is_int64() || v->is_uint64()) return json::serialize(*v);
    return {};
}

// Absent, non-numeric, negative or non-finite durations become 0; fractions round to the nearest
// millisecond, e.g. 1500.6 -> 1501.
std::int64_t durationOf(const json::value* v) {
    if (!v) return 0;
    const auto n = numberOf(*v);
    if (!n || !std::isfinite(*n) || *n < 0) return 0;
    return static_cast<std::int64_t>(std::llround(*n));
}

SequenceStep readStep(const json::object& o, bool forImport) {
    SequenceStep step;
    step.id = textOf(o.if_contains("id"));
    // Only imports invent ids; a stored step without one keeps an empty id.
    if (forImport && step.id.empty()) step.id = ulid();
    const auto* color = o.if_contains("color");
    // stepColor drops "a" and every non-numeric member before the record is built.
    if (color && color->is_object())
        step.color = stepColor(*color);
    else if (forImport)
        step.color = {{"h", 0}, {"s", 0}, {"v", 0}, {"w", 0}, {"t", 0}};
    step.duration = durationOf(o.if_contains("duration"));
    return step;
}

ColorSequence readSequence(const json::object& o, bool forImport) {
    ColorSequence seq;
    seq.id = textOf(o.if_contains("id"));
    if (forImport && seq.id.empty()) seq.id = ulid();
    if (const auto* label = o.if_contains("label"); label && label->is_string()) seq.label = std::string(asView(label->get_string()));
    // loop stays false when the member is absent; otherwise the converter decides how the wire
    // value maps to a boolean.
    if (const auto* loop = o.if_contains("loop")) seq.loop = VoskBooleanConverter::fromWire(*loop);
    if (const auto* steps = o.if_contains("sequence"); steps && steps->is_array()) {
        for (const auto& s : steps->get_array())
            if (s.is_object()) seq.steps.push_back(readStep(s.get_object(), forImport));
    }
    return seq;
}

// Writes one value with `indent` spaces per depth level. Empty objects and arrays and all scalars
// go to serialize and stay on one line. Example with indent 4: {"a":[1]} becomes "{\n    \"a\":
// [\n        1\n    ]\n}".
void writePretty(std::string& out, const json::value& v, int indent, int depth) {
    const auto pad = [&](int d) { out.append(static_cast<std::size_t>(indent * d), ' '); };
    if (const auto* o = v.if_object(); o && !o->empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : *o) {
            if (!first) out += ",\n";
            first = false;
            pad(depth + 1);
            // The key goes through serialize as a string value so its quotes and escapes are
            // written as JSON requires.
            out += json::serialize(json::value(json::string(key)));
            out += ": ";
            writePretty(out, member, indent, depth + 1);
        }
        out += '\n';
        pad(depth);
        out += '}';
    } else if (const auto* a = v.if_array(); a && !a->empty()) {
        out += "[\n";
        bool first = true;
        for (const auto& item : *a) {
            if (!first) out += ",\n";
            first = false;
            pad(depth + 1);
            writePretty(out, item, indent, depth + 1);
        }
        out += '\n';
        pad(depth);
        out += ']';
    } else {
        out += json::serialize(v);
    }
}

}  // namespace

// The sum in milliseconds; steps read through durationOf or added by addStep are never negative.
std::int64_t ColorSequence::totalDuration() const {
    std::int64_t total = 0;
    for (const auto& s : steps) total += s.duration;
    return total;
}

// Keeps only members that are finite numbers and skips "a", e.g. {h: 10, s: "x", a: 1} keeps only
// h; the numeric members are then passed to lightWriteRecord.
json::object stepColor(const json::value& color) {
    json::object numeric;
    if (const auto* o = color.if_object()) {
        for (const auto& [key, member] : *o) {
            if (key == "a") continue;
            if (const auto n = numberOf(member); n && std::isfinite(*n)) numeric.emplace(key, member);
        }
    }
    return lightWriteRecord(numeric);
}

SequenceList readSequenceList(const json::value& list) {
    SequenceList out;
    if (const auto* a = list.if_array()) {
        for (const auto& s : *a)
            if (s.is_object()) out.push_back(readSequence(s.get_object(), false));
    }
    return out;
}

json::array toJson(const SequenceList& list) {
    json::array out;
    for (const auto& seq : list) {
        json::array steps;
        for (const auto& s : seq.steps) steps.push_back(json::object{{"id", s.id}, {"color", s.color}, {"duration", s.duration}});
        out.push_back(json::object{{"id", seq.id}, {"label", seq.label}, {"loop", seq.loop}, {"sequence", std::move(steps)}});
    }
    return out;
}

std::string exportSequences(const SequenceList& list) {
    json::array out;
    for (const auto& seq : list) {
        json::array steps;
        // Ids are left out, so importSequences gives every imported sequence and step a new one.
        for (const auto& s : seq.steps) steps.push_back(json::object{{"color", s.color}, {"duration", s.duration}});
        out.push_back(json::object{{"label", seq.label}, {"loop", seq.loop}, {"sequence", std::move(steps)}});
    }
    return prettyJson(out, 4);
}

std::string exportFileName(const std::string& label, std::int64_t epochMs) {
    // The stamp is taken in UTC at one-second resolution; the label is inserted as given.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return "color-sequence-" + label + "-" + stamp.toStdString() + ".json";
}

std::optional<SequenceList> importSequences(std::string_view text, std::string* error) {
    bool ok = false;
    // Failure is reported through `ok`, not by the returned value.
    const json::value parsed = parseJsonOrNull(text, &ok);
    // Each failure logs one line, sets `*error` when a pointer was given and returns nothing.
    const auto fail = [&](const char* why) -> std::optional<SequenceList> {
        Log::error("widget:light:sequence:import:error", json::object{{"error", why}});
        if (error) *error = why;
        return std::nullopt;
    };
    if (!ok) return fail("not JSON");
    if (!parsed.is_array()) return fail("not a list");
    SequenceList out;
    // A list without object entries still succeeds, with an empty result.
    for (const auto& entry : parsed.get_array())
        if (entry.is_object()) out.push_back(readSequence(entry.get_object(), true));
    return out;
}

// Trace: "Sunset" taken gives base "Sunset" and number 1, so the first candidate is "Sunset 2";
// "Sunset 2" taken gives base "Sunset" and number 2, so "Sunset 3", counting on past any candidate
// that is also taken.
std::string uniqueLabel(const std::string& label, const std::vector<std::string>& taken) {
    const auto isTaken = [&](const std::string& l) { return std::find(taken.begin(), taken.end(), l) != taken.end(); };
    if (!isTaken(label)) return label;
    // Split a trailing " N" off, then count up from the next number.
    std::string base = label;
    long number = 1;
    const auto space = label.find_last_of(' ');
    // The trailing part must be non-empty, all digits and fewer than 10 of them so stol fits; "Mix
    // 12345678901" keeps the whole label as its base and becomes "Mix 12345678901 2".
    if (space != std::string::npos && space + 1 < label.size() &&
        std::all_of(label.begin() + static_cast<std::ptrdiff_t>(space) + 1, label.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        label.size() - space - 1 < 10) {
        base = label.substr(0, space);
        number = std::stol(label.substr(space + 1));
    }
    std::string candidate;
    do {
        candidate = base + " " + std::to_string(++number);
    } while (isTaken(candidate));
    return candidate;
}

int indexOfSequence(const SequenceList& list, const std::string& id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return -1;
}

int duplicateSequence(SequenceList& list, const std::string& id) {
    const int index = indexOfSequence(list, id);
    if (index < 0) return -1;
    // Copied by value before the insert, which may reallocate the list.
    ColorSequence copy = list[static_cast<std::size_t>(index)];
    copy.id = ulid();
    for (auto& s : copy.steps) s.id = ulid();
    std::vector<std::string> labels;
    for (const auto& s : list) labels.push_back(s.label);
    // The labels include the original's, so the copy never keeps the same label.
    copy.label = uniqueLabel(copy.label, labels);
    // Sequences after the original shift up by one index.
    list.insert(list.begin() + index + 1, std::move(copy));
    return index + 1;
}

void addStep(ColorSequence& sequence, const json::object& color, std::int64_t duration) {
    // A negative duration is stored as 0.
    sequence.steps.push_back({ulid(), stepColor(color), std::max<std::int64_t>(0, duration)});
}

bool moveStep(ColorSequence& sequence, int index, int delta) {
    const int to = index + delta;
    const int size = static_cast<int>(sequence.steps.size());
    // Example: with 4 steps, moveStep(seq, 2, -1) moves step 2 to index 1; a delta of 0 returns
    // false.
    if (index < 0 || index >= size || to < 0 || to >= size || delta == 0) return false;
    // The step is moved out before the erase; `to` then indexes the shortened vector, which puts
    // the step at `to` in the result for either direction.
    auto step = std::move(sequence.steps[static_cast<std::size_t>(index)]);
    sequence.steps.erase(sequence.steps.begin() + index);
    sequence.steps.insert(sequence.steps.begin() + to, std::move(step));
    return true;
}

bool duplicateStep(ColorSequence& sequence, int index) {
    if (index < 0 || index >= static_cast<int>(sequence.steps.size())) return false;
    // Copied before the insert, which may reallocate the vector.
    SequenceStep copy = sequence.steps[static_cast<std::size_t>(index)];
    copy.id = ulid();
    sequence.steps.insert(sequence.steps.begin() + index + 1, std::move(copy));
    return true;
}

bool removeStep(ColorSequence& sequence, int index) {
    if (index < 0 || index >= static_cast<int>(sequence.steps.size())) return false;
    sequence.steps.erase(sequence.steps.begin() + index);
    return true;
}

DurationParts DurationParts::fromMs(std::int64_t ms) {
    // Negative input counts as 0 and the sub-second rest is dropped: 3723999 ms -> 3723 s -> 1 h,
    // 2 min, 3 s. Hours are not capped here.
    const std::int64_t total = std::max<std::int64_t>(0, ms) / 1000;
    return {static_cast<int>(total / 3600), static_cast<int>(total % 3600 / 60), static_cast<int>(total % 60)};
}

std::vector<GradientStop> sequenceGradient(const ColorSequence& sequence) {
    std::vector<GradientStop> stops;
    const auto n = sequence.steps.size();
    if (n == 0) return stops;
    const double total = static_cast<double>(sequence.totalDuration());
    double start = 0;
    for (const auto& s : sequence.steps) {
        // Durations 1000 and 3000 give shares 0.25 and 0.75 and stops at 0.125 and 0.625; with
        // both durations 0, each share is 0.5 and the stops are at 0.25 and 0.75.
        const double share = total > 0 ? static_cast<double>(s.duration) / total : 1.0 / static_cast<double>(n);
        stops.push_back({start + share / 2, displayColor(LightValue::fromJson(s.color))});
        start += share;
    }
    return stops;
}

bool isSequenceRunning(const json::value& sequenceRunning, const std::string& id) {
    // A null value or an empty id never counts as running, so a sequence without an id never
    // matches.
    if (sequenceRunning.is_null() || id.empty()) return false;
    // Values that are neither strings nor integers give empty text, which cannot equal a non-empty
    // id.
    return textOf(&sequenceRunning) == id;
}

std::string prettyJson(const json::value& value, int indent) {
    std::string out;
    writePretty(out, value, indent, 0);
    return out;
}

}  // namespace veltra::lighting
