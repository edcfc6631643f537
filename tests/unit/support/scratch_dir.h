#pragma once
// A fresh temporary directory removed with its content at the end of a test,
// and an environment variable set (or unset) for the length of a test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include "core/windows_text.h"
#endif

namespace vorn::test {

class ScratchDir {
public:
    ScratchDir() {
        std::random_device seed;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / ("vorn-test-" + std::to_string(seed()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes bytes exactly, creating missing parent directories.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::string> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EnvVar {
public:
#ifdef _WIN32
    // Read and written through the wide-character functions, as the program
    // reads it; the name and value are UTF-8.
    EnvVar(std::string name, std::optional<std::string> value) : name_(widen(name)) {
        if (const wchar_t* old = _wgetenv(name_.c_str())) saved_ = old;
        if (value) {
            set(widen(*value));
        } else {
            set(std::nullopt);
        }
    }
#else
    EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        set(value);
    }
#endif
    ~EnvVar() { set(saved_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
#ifdef _WIN32
    static std::wstring widen(const std::string& utf8) { return core::widen_utf8(utf8).value_or(L""); }
    void set(const std::optional<std::wstring>& value) {
        // An empty value removes the variable.
        _wputenv_s(name_.c_str(), value ? value->c_str() : L"");
    }
    std::wstring name_;
    std::optional<std::wstring> saved_;
#else
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> saved_;
#endif
};

}  // namespace vorn::test
