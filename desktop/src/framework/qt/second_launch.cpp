/*
 * Serialises a second launch's arguments and working directory into one length-prefixed frame, and
 * reads such frames back from a growing receive buffer, telling a partial frame from a malformed
 * one. put_u32 and put_bytes write big-endian sizes and size-prefixed fields. Reader walks a view
 * with a cursor, and each read fails rather than overrun it. Decoding checks the outer size
 * against the byte limit, reports Incomplete until the whole frame has arrived, then treats any
 * short field, excess count or trailing byte as Invalid.
 */
#include "framework/qt/second_launch.h"

#include <algorithm>
#include <cstdint>

#include "core/url.h"

namespace vorn::fw {

namespace {

// Most significant byte first: 258 becomes the bytes 0, 0, 1, 2.
void put_u32(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>((value >> 24) & 0xff));
    out.push_back(static_cast<char>((value >> 16) & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

// A field is its u32 byte count and then the bytes, so "ab" becomes 0, 0, 0, 2, 'a', 'b'.
void put_bytes(std::string& out, std::string_view bytes) {
    put_u32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // pos_ never passes the end of the view, so this subtraction cannot wrap, and a short read
    // leaves the cursor unmoved.
    bool u32(std::uint32_t& value) {
        if (bytes_.size() - pos_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[pos_++]);
        return true;
    }
    // A failure after the size was read leaves the cursor past it; callers give up on the first
    // failure.
    bool text(std::string& value) {
        std::uint32_t size = 0;
        if (!u32(size) || bytes_.size() - pos_ < size) return false;
        value.assign(bytes_.substr(pos_, size));
        pos_ += size;
        return true;
    }
    bool at_end() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Yields the URL's serialised form only when it parses and its scheme exactly equals one entry of
// schemes.
std::optional<std::string> scheme_link(const std::string& argument, const std::vector<std::string>& schemes) {
    const std::optional<core::Url> url = core::Url::parse(argument);
    if (!url || std::find(schemes.begin(), schemes.end(), url->scheme()) == schemes.end()) return std::nullopt;
    return url->href();
}

}  // namespace

// The payload is built first so that its size is known, then wrapped in the outer prefix. One
// argument "a" and an empty cwd give a payload of 4 + 5 + 4 = 13 bytes and a frame of 17.
std::string encode_second_launch(const SecondLaunch& launch) {
    std::string payload;
    put_u32(payload, static_cast<std::uint32_t>(launch.args.size()));
    for (const std::string& arg : launch.args) put_bytes(payload, arg);
    put_bytes(payload, launch.cwd);
    std::string frame;
    put_bytes(frame, payload);
    return frame;
}

DecodeResult decode_second_launch(std::string_view received) {
    DecodeResult result;
    Reader head(received);
    std::uint32_t size = 0;
    // Fewer than four bytes: the result stays Incomplete.
    if (!head.u32(size)) return result;
    // Checked before waiting for the rest, so an announced oversized frame is refused at once
    // rather than buffered.
    if (size > MAX_SECOND_LAUNCH_BYTES) {
        result.status = DecodeStatus::Invalid;
        return result;
    }
    // Bytes past this frame are left for the caller to keep, skipped by consumed.
    if (received.size() - 4 < size) return result;

    Reader payload(received.substr(4, size));
    std::uint32_t count = 0;
    // The whole payload is present from here, so any shortfall means a malformed frame, not a
    // partial one.
    result.status = DecodeStatus::Invalid;
    if (!payload.u32(count) || count > MAX_SECOND_LAUNCH_ARGS) return result;
    SecondLaunch launch;
    launch.args.resize(count);
    for (std::string& arg : launch.args) {
        if (!payload.text(arg)) return result;
    }
    if (!payload.text(launch.cwd) || !payload.at_end()) return result;
    result.status = DecodeStatus::Complete;
    result.launch = std::move(launch);
    // Outer prefix plus payload: 17 in the example above.
    result.consumed = 4 + static_cast<std::size_t>(size);
    return result;
}

std::vector<std::string> links_in_arguments(const std::vector<std::string>& args,
                                            const std::vector<std::string>& schemes) {
    std::vector<std::string> links;
    // Index 0 is the program path.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (std::optional<std::string> link = scheme_link(args[i], schemes)) links.push_back(std::move(*link));
    }
    return links;
}

std::optional<std::string> sole_link_argument(const std::vector<std::string>& args,
                                              const std::vector<std::string>& schemes) {
    if (args.size() != 2) return std::nullopt;
    return scheme_link(args[1], schemes);
}

}  // namespace vorn::fw
