// Install-time generator of the launcher:
//   desktop_entry_gen <installed executable> <output .desktop file>
// The same entry that the program writes for the current user at every
// start, with Exec naming the installed executable.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/desktop_entry.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <installed executable> <output .desktop file>\n", argv[0]);
        return 2;
    }
    const auto exec = vorn::shell::desktop_exec_argument(argv[1]);
    if (!exec) {
        std::fprintf(stderr, "desktop entry: a desktop entry cannot name %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    std::error_code error;
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), error);
    const std::string text = vorn::shell::desktop_entry_text(*exec);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (error || !file) {
        std::fprintf(stderr, "desktop entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
