/*
 * Writes JSON text. append_json_string escapes string literals, format_double lays out the
 * shortest round-trip digits of a double, and JsonWriter appends tokens to one string, placing
 * commas from a stack of per-container flags and an after-key flag. Callers pair each begin with
 * the matching end and follow each key with exactly one value, because end_object and end_array
 * pop the stack whatever was opened.
 */
#include "core/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vorn::core {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out.push_back(HEX[b >> 4]);
                    out.push_back(HEX[b & 0x0F]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

// The shortest digits come from std::to_chars; they are laid out in plain
// decimal when the decimal point falls within 16 digits of them (1440.0,
// 0.001234, 12.5), else in exponent form without a plus sign (1e300, 1.5e-7).
// Whole numbers in plain decimal get ".0". Every form is a valid JSON number.
// JSON cannot hold a non-finite value: it comes out as null.
std::string format_double(double value) {
    if (!std::isfinite(value)) return "null";

    std::array<char, 64> buffer{};
    // Scientific form gives the shortest round-trip digits with an explicit exponent, which the
    // code below lays out again; 1440.0 comes out as "1.44e+03".
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::scientific);
    if (error != std::errc()) return "null";  // cannot happen with this buffer
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

    // sci is "[-]d[.ddd]e(+|-)xx".
    std::string out;
    std::size_t pos = 0;
    if (sci[pos] == '-') {
        out.push_back('-');
        ++pos;
    }
    const std::size_t e = sci.find('e', pos);
    std::string digits;
    for (std::size_t i = pos; i < e; ++i) {
        if (sci[i] != '.') digits.push_back(sci[i]);
    }
    // strtol reads the sign too, so "e-03" gives -3 and "e+300" gives 300.
    const long exponent = std::strtol(std::string(sci.substr(e + 1)).c_str(), nullptr, 10);

    const long length = static_cast<long>(digits.size());
    const long point = exponent + 1;  // digits before the decimal point
    // Example: 1440.0 has digits "144" and point 4, so it becomes "144" + "0" + ".0". Zero arrives
    // as "0e+00", with point 1 and length 1, and gives "0.0" (and "-0.0" for negative zero).
    if (point >= length && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (point > 0 && point <= 16) {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out += std::to_string(exponent);
    }
    return out;
}

// A value right after a key takes no comma. Otherwise, in an open container, every member after
// the first is preceded by a comma, and at top level (empty stack) nothing is written before a
// value.
void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_.push_back('{');
    first_.push_back(true);
    return *this;
}

// Writes no comma: the parent's flag was already cleared when this container began.
JsonWriter& JsonWriter::end_object() {
    out_.push_back('}');
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_.push_back('[');
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_.push_back(']');
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_.push_back(':');
    // The flag makes the next value's before_value skip the comma and leave the container's flag
    // alone, so a key and its value count as one member.
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::integer(std::uint64_t value) {
    before_value();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::number(double value) {
    before_value();
    out_ += format_double(value);
    return *this;
}

}  // namespace vorn::core
