#pragma once
// A semantic version (semver.org 2.0.0) as plain data.

#include <cstdint>
#include <string>

namespace vorn::core {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // without the "-"; empty: none
    std::string build;        // without the "+"; empty: none

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace vorn::core
