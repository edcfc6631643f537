// The strict reader of desktop-settings.json. nlohmann's SAX parser checks the
// JSON grammar (white space, literals, numbers, escapes, UTF-8 in strings,
// nothing after the value); the handler below checks the shape of the three
// records and builds the Settings as the events arrive, so no document tree is
// ever built. The parser keeps its own nesting on a heap stack; an unknown
// member, however deep, costs the handler one counter, so no depth is refused.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "shell/settings.h"

namespace vorn::shell {

namespace {

// What the next value must be.
enum class Slot { SettingsRecord, ProfileRecord, WindowRecord, ServerList, String, Bool, U32, U64, Double, Any };

enum class Record { Settings, Profile, Window };

struct FieldSpec {
    std::string_view name;
    Slot slot;
};

constexpr FieldSpec SETTINGS_FIELDS[] = {
    {"version", Slot::U32}, {"active", Slot::String}, {"auto_open", Slot::Bool},
    {"servers", Slot::ServerList}, {"window", Slot::WindowRecord},
};
constexpr FieldSpec PROFILE_FIELDS[] = {
    {"url", Slot::String}, {"label", Slot::String}, {"last_ok", Slot::U64},
    {"last_latency_ms", Slot::U64}, {"last_opened", Slot::U64},
};
constexpr FieldSpec WINDOW_FIELDS[] = {
    {"width", Slot::Double}, {"height", Slot::Double}, {"maximized", Slot::Bool}, {"zoom", Slot::Double},
};

std::span<const FieldSpec> fields_of(Record record) {
    switch (record) {
        case Record::Settings: return SETTINGS_FIELDS;
        case Record::Profile: return PROFILE_FIELDS;
        case Record::Window: return WINDOW_FIELDS;
    }
    return {};
}

// Members without a default: url of a server; width and height of a window.
unsigned required_of(Record record) {
    switch (record) {
        case Record::Settings: return 0;
        case Record::Profile: return 1u << 0;
        case Record::Window: return (1u << 0) | (1u << 1);
    }
    return 0;
}

// Where the next value goes: a member of the record being read, or nowhere.
struct Target {
    Slot slot;
    Record record = Record::Settings;
    std::size_t field = 0;
};

class SettingsHandler {
public:
    std::optional<Settings> take_result() {
        if (!done_) return std::nullopt;
        return std::move(result_);
    }

    // Scalars.
    bool null() { return skipping() || skip_only(); }

    bool boolean(bool value) {
        if (skipping()) return true;
        const auto target = next_target();
        if (!target) return false;
        if (target->slot == Slot::Any) return true;
        if (target->slot != Slot::Bool) return false;
        if (target->record == Record::Settings) {
            result_.auto_open = value;
        } else {
            result_.window.maximized = value;
        }
        return true;
    }

    // Only negative integers (and -0) arrive here, so a zero is the number -0.
    bool number_integer(std::int64_t value) {
        if (skipping()) return true;
        const auto target = next_target();
        if (!target) return false;
        if (target->slot == Slot::Any) return true;
        if (target->slot != Slot::Double) return false;  // counters carry no sign
        return set_double(*target, value == 0 ? -0.0 : static_cast<double>(value));
    }

    bool number_unsigned(std::uint64_t value) {
        if (skipping()) return true;
        const auto target = next_target();
        if (!target) return false;
        switch (target->slot) {
            case Slot::Any: return true;
            case Slot::Double: return set_double(*target, static_cast<double>(value));
            case Slot::U32:
                if (value > std::numeric_limits<std::uint32_t>::max()) return false;
                result_.version = static_cast<std::uint32_t>(value);
                return true;
            case Slot::U64: {
                ServerProfile& profile = result_.servers.back();
                if (target->field == 2) profile.last_ok = value;
                if (target->field == 3) profile.last_latency_ms = value;
                if (target->field == 4) profile.last_opened = value;
                return true;
            }
            default: return false;
        }
    }

    // Numbers with a fraction or an exponent, and integers beyond 64 bits.
    bool number_float(double value, const std::string& /*text*/) {
        if (skipping()) return true;
        const auto target = next_target();
        if (!target) return false;
        if (target->slot == Slot::Any) return true;
        if (target->slot != Slot::Double) return false;
        return set_double(*target, value);
    }

    bool string(std::string& value) {
        if (skipping()) return true;
        const auto target = next_target();
        if (!target) return false;
        if (target->slot == Slot::Any) return true;
        if (target->slot != Slot::String) return false;
        if (target->record == Record::Settings) {
            result_.active = std::move(value);
        } else if (target->field == 0) {
            result_.servers.back().url = std::move(value);
        } else {
            result_.servers.back().label = std::move(value);
        }
        return true;
    }

    bool binary(nlohmann::json::binary_t& /*value*/) { return false; }

    // Containers.
    bool start_object(std::size_t /*elements*/) { return open(/*array_form=*/false); }
    bool start_array(std::size_t /*elements*/) { return open(/*array_form=*/true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        if (skipping()) return true;
        Frame& frame = frames_.back();
        if (frame.kind != Frame::Kind::Record || frame.array_form) return false;
        const auto fields = fields_of(frame.record);
        frame.pending = Frame::UNKNOWN;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name != name) continue;
            if ((frame.seen & (1u << i)) != 0) return false;  // a member given twice
            frame.seen |= 1u << i;
            frame.pending = i;
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const std::exception& /*error*/) {
        return false;
    }

private:
    struct Frame {
        static constexpr std::size_t UNKNOWN = static_cast<std::size_t>(-1);
        enum class Kind { Root, Record, ServerList } kind;
        Record record = Record::Settings;
        bool array_form = false;
        std::size_t next_index = 0;        // array form: position of the next element
        unsigned seen = 0;                 // members given, by field index
        std::size_t pending = UNKNOWN;     // object form: field of the last key
    };

    // The slot of the value about to arrive, as decided by the innermost frame;
    // nullopt when no value may stand there.
    std::optional<Target> next_target() {
        if (frames_.empty()) return std::nullopt;
        Frame& frame = frames_.back();
        switch (frame.kind) {
            case Frame::Kind::Root:
                if (frame.next_index++ != 0) return std::nullopt;
                return Target{Slot::SettingsRecord};
            case Frame::Kind::ServerList:
                return Target{Slot::ProfileRecord};
            case Frame::Kind::Record: break;
        }
        const auto fields = fields_of(frame.record);
        std::size_t field;
        if (frame.array_form) {
            field = frame.next_index++;
            if (field >= fields.size()) return std::nullopt;  // more elements than fields
            frame.seen |= 1u << field;
        } else {
            field = frame.pending;
            frame.pending = Frame::UNKNOWN;
            if (field == Frame::UNKNOWN) return Target{Slot::Any};
        }
        return Target{fields[field].slot, frame.record, field};
    }

    // Inside an unknown member's object or array: the parser has checked the
    // grammar, so its content is only counted in and out.
    bool skipping() const { return skip_depth_ > 0; }

    bool skip_only() {
        const auto target = next_target();
        return target && target->slot == Slot::Any;
    }

    bool set_double(const Target& target, double value) {
        if (!std::isfinite(value)) return false;
        if (target.field == 0) result_.window.width = value;
        if (target.field == 1) result_.window.height = value;
        if (target.field == 3) result_.window.zoom = value;
        return true;
    }

    bool open(bool array_form) {
        if (skipping()) {
            ++skip_depth_;
            return true;
        }
        const auto target = next_target();
        if (!target) return false;
        Frame frame{};
        frame.array_form = array_form;
        switch (target->slot) {
            case Slot::Any:
                skip_depth_ = 1;
                return true;
            case Slot::ServerList:
                if (!array_form) return false;
                frame.kind = Frame::Kind::ServerList;
                break;
            case Slot::SettingsRecord:
                frame.kind = Frame::Kind::Record;
                frame.record = Record::Settings;
                break;
            case Slot::ProfileRecord:
                frame.kind = Frame::Kind::Record;
                frame.record = Record::Profile;
                result_.servers.emplace_back();
                break;
            case Slot::WindowRecord:
                frame.kind = Frame::Kind::Record;
                frame.record = Record::Window;
                result_.window = WindowState{};
                break;
            default:
                return false;
        }
        frames_.push_back(frame);
        return true;
    }

    bool close() {
        if (skipping()) {
            --skip_depth_;
            return true;
        }
        const Frame frame = frames_.back();
        frames_.pop_back();
        if (frame.kind == Frame::Kind::Record) {
            const unsigned required = required_of(frame.record);
            if ((frame.seen & required) != required) return false;
            if (frame.record == Record::Settings) done_ = true;
        }
        return true;
    }

    Settings result_ = [] {
        Settings s;
        s.version = 0;  // a document without version reads as version 0
        return s;
    }();
    std::vector<Frame> frames_{Frame{Frame::Kind::Root}};  // at most four: root, settings, servers, server
    std::size_t skip_depth_ = 0;  // open objects and arrays of the unknown member being skipped
    bool done_ = false;
};

}  // namespace

std::optional<Settings> read_settings(std::string_view text) {
    // nlohmann skips a byte-order mark silently; the file must not have one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    if (!core::is_valid_utf8(text)) return std::nullopt;
    // nlohmann also takes a NUL byte for the end of the input, which would let
    // anything follow it; a NUL byte has no place anywhere in a JSON text.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;

    SettingsHandler handler;
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &handler, nlohmann::json::input_format_t::json,
                                                  /*strict=*/true, /*ignore_comments=*/false);
    if (!parsed) return std::nullopt;
    return handler.take_result();
}

}  // namespace vorn::shell
