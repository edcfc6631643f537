// Prints the update banner's script for the web tests:
//   print_update_banner TITLE TEXT [ACCEPT]

#include <cstdio>
#include <optional>
#include <string>

#include "shell/update_banner.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: print_update_banner TITLE TEXT [ACCEPT]\n");
        return 2;
    }
    const std::optional<std::string> accept = argc == 4 ? std::optional<std::string>(argv[3]) : std::nullopt;
    const std::string script = vorn::shell::update_banner_script(argv[1], argv[2], accept);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
