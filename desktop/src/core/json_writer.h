#pragma once
// Exact JSON writing: strings escaped as the settings file and the command
// replies need them, numbers in their shortest round-trip form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::core {

// Appends `text` as a JSON string literal: the quote and the backslash get a
// backslash; U+0000..U+001F are escaped (\b \t \n \f \r, others \u00xx with
// lower-case hex); everything else, the slash and non-ASCII included, unchanged.
void append_json_string(std::string& out, std::string_view text);
std::string json_string(std::string_view text);

// Shortest decimal form that reads back to the same double, always with a
// fraction part for whole numbers ("1440.0", "1.1"). Magnitudes from 1e-5 to
// below 1e16 are written in plain decimal, others with an exponent ("1e300",
// "1.5e-7"). JSON has no form for a non-finite value: it gives "null", so
// callers that must not write null check std::isfinite first.
std::string format_double(double value);

// A compact JSON writer (no white space between tokens). Commas are placed by
// the writer.
class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view text);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    JsonWriter& integer(std::uint64_t value);
    JsonWriter& number(double value);  // format_double (null when not finite)
    const std::string& text() const { return out_; }

private:
    void before_value();
    std::string out_;
    std::vector<bool> first_;  // per open container: no member written yet
    bool after_key_ = false;
};

}  // namespace vorn::core
