// What a second launch sends to the running instance, and the links in a
// launch's arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qt/second_launch.h"

namespace vorn::test {
namespace {

using fw::DecodeStatus;

// Each launch is encoded and then decoded, and must come back byte for byte with the whole frame
// consumed. The cases include an embedded NUL, bytes that are not UTF-8, an accented letter, an
// empty argument, an empty directory and no arguments at all.
TEST(SecondLaunchTest, FrameCarriesArgumentsAndDirectoryExactly) {
    const std::vector<fw::SecondLaunch> launches = {
        {{"/usr/bin/vorn-agenda"}, "/home/u"},
        {{"/usr/bin/vorn-agenda", "vorn-agenda://open?path=%2Fagenda%2F", ""}, ""},
        {{std::string("a\0b", 3), "\xff\xfe not UTF-8", "é"}, "/tmp/dossier avec espaces"},
        {{}, "/"},
    };
    for (const fw::SecondLaunch& launch : launches) {
        const std::string frame = fw::encode_second_launch(launch);
        const fw::DecodeResult decoded = fw::decode_second_launch(frame);
        ASSERT_EQ(decoded.status, DecodeStatus::Complete);
        EXPECT_EQ(decoded.launch.args, launch.args);
        EXPECT_EQ(decoded.launch.cwd, launch.cwd);
        EXPECT_EQ(decoded.consumed, frame.size());
    }
}

// Decoding works on a stream. Any cut-off frame, down to zero bytes, is Incomplete rather than
// Invalid. When a complete frame is followed by extra bytes, the decoder consumes only the frame's
// own size and leaves "more" for the next read.
TEST(SecondLaunchTest, EveryPrefixIsIncompleteAndTrailingBytesAreLeft) {
    const std::string frame = fw::encode_second_launch({{"prog", "vorn-agenda://open?path=/cloud/"}, "/home/u"});
    for (std::size_t n = 0; n < frame.size(); ++n) {
        EXPECT_EQ(fw::decode_second_launch(frame.substr(0, n)).status, DecodeStatus::Incomplete) << n;
    }
    const fw::DecodeResult decoded = fw::decode_second_launch(frame + "more");
    ASSERT_EQ(decoded.status, DecodeStatus::Complete);
    EXPECT_EQ(decoded.consumed, frame.size());
}

// Writes a 32-bit value as four bytes, most significant first, which is the order the hand-built
// frames below use for lengths and counts. For example, 13 becomes the bytes 0, 0, 0, 13.
std::string u32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Each hand-built frame opens with the length of what follows. In the last one, 13 is a 4-byte
// argument count of 0, plus a 4-byte directory length of 1, plus "/", plus "xxxx". The announced
// length is therefore fully present but longer than its contents.
TEST(SecondLaunchTest, MalformedFramesAreInvalid) {
    const std::string frames[] = {
        u32(fw::MAX_SECOND_LAUNCH_BYTES + 1),                         // announced too large
        u32(4) + u32(fw::MAX_SECOND_LAUNCH_ARGS + 1),                 // too many arguments
        u32(8) + u32(1) + u32(50),                                    // argument longer than the frame
        u32(4) + u32(0),                                              // no working directory
        u32(13) + u32(0) + u32(1) + "/" + "xxxx",                     // bytes after the directory
    };
    for (const std::string& frame : frames) EXPECT_EQ(fw::decode_second_launch(frame).status, DecodeStatus::Invalid);
}

// The first argument is taken as the program path and skipped, even though it is a link. The
// scheme is matched regardless of case and returned in lower case. A bare "vorn-agenda:" counts as
// a link, while another scheme or plain text does not.
TEST(LaunchLinksTest, ArgumentsOfTheSchemeAfterTheProgramPath) {
    const std::vector<std::string> schemes = {"vorn-agenda"};
    EXPECT_EQ(fw::links_in_arguments({"vorn-agenda://open?path=/x", "--flag", "VORN-AGENDA://open?path=/a",
                                      "https://a.test/", "vorn-agenda:", "not a url"},
                                     schemes),
              (std::vector<std::string>{"vorn-agenda://open?path=/a", "vorn-agenda:"}));
    EXPECT_TRUE(fw::links_in_arguments({}, schemes).empty());
}

// A link is returned only when it is the single argument after the program path. Only the scheme
// is lowered, so "OPEN" keeps its case. Two links, a foreign scheme, or "::" with an empty scheme
// all give no value.
TEST(LaunchLinksTest, SoleLinkOnlyWhenItIsTheOnlyArgument) {
    const std::vector<std::string> schemes = {"vorn-agenda"};
    EXPECT_EQ(fw::sole_link_argument({"prog", "vorn-agenda://open?path=%2Fcloud%2F"}, schemes),
              "vorn-agenda://open?path=%2Fcloud%2F");
    EXPECT_EQ(fw::sole_link_argument({"prog", "Vorn-Agenda://OPEN"}, schemes), "vorn-agenda://OPEN");
    EXPECT_FALSE(fw::sole_link_argument({"prog"}, schemes).has_value());
    EXPECT_FALSE(fw::sole_link_argument({"prog", "vorn-agenda://a", "vorn-agenda://b"}, schemes).has_value());
    EXPECT_FALSE(fw::sole_link_argument({"prog", "https://a.test/"}, schemes).has_value());
    EXPECT_FALSE(fw::sole_link_argument({"prog", "::"}, schemes).has_value());
}

}  // namespace
}  // namespace vorn::test
