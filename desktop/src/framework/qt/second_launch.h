#pragma once
// What a second launch hands to the running instance over the
// single-instance socket, and the links it carries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::fw {

struct SecondLaunch {
    std::vector<std::string> args;  // program path first
    std::string cwd;
};

// Bounds on one message, so that a peer cannot make the instance hold
// unbounded memory.
inline constexpr std::size_t MAX_SECOND_LAUNCH_BYTES = 1 << 20;
inline constexpr std::size_t MAX_SECOND_LAUNCH_ARGS = 4096;

// A length-prefixed frame: u32 payload size, u32 argument count, then each
// argument and the working directory as u32 size + bytes (big-endian sizes).
// Arguments are bytes, not necessarily UTF-8.
std::string encode_second_launch(const SecondLaunch& launch);

enum class DecodeStatus { Incomplete, Complete, Invalid };
struct DecodeResult {
    DecodeStatus status = DecodeStatus::Incomplete;
    SecondLaunch launch;      // Complete
    std::size_t consumed = 0;  // Complete: the frame's size
};
// Reads one frame from the bytes received so far.
DecodeResult decode_second_launch(std::string_view received);

// The arguments after the program path that parse as URLs of one of the
// schemes, serialised, in order.
std::vector<std::string> links_in_arguments(const std::vector<std::string>& args,
                                            const std::vector<std::string>& schemes);
// The link of a second launch whose only argument after the program path
// parses as a URL of one of the schemes, serialised.
std::optional<std::string> sole_link_argument(const std::vector<std::string>& args,
                                              const std::vector<std::string>& schemes);

}  // namespace vorn::fw
