// Build-time generator of the asset table: asset_table_gen <front-end folder> <output .cpp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sodium.h>

#include "asset_scan.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <front-end folder> <output.cpp>\n", argv[0]);
        // Exit code 2 marks a wrong command line; every other failure below returns 1.
        return 2;
    }
    // libsodium is started up front so that a start-up failure stops the run with a message,
    // instead of csp_sha256_source returning empty strings.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "asset table: libsodium cannot start\n");
        return 1;
    }
    const vorn::tools::ScanResult scanned = vorn::tools::scan_folder(argv[1]);
    if (!scanned.plan) {
        std::fprintf(stderr, "asset table: %s\n", scanned.error.c_str());
        return 1;
    }
    const std::optional<std::string> source = vorn::tools::render_table_source(*scanned.plan);
    if (!source) {
        std::fprintf(stderr, "asset table: brotli compression failed\n");
        return 1;
    }
    // Written beside, then renamed, so that an interrupted run leaves no half file.
    const std::filesystem::path output(argv[2]);
    // The partial file's name is the output path plus a suffix, so it lies in the same folder and
    // the rename stays on one file system.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << *source;
        // Checking flush catches write errors while the stream is still open; the output path is
        // untouched until the rename.
        if (!out.flush()) {
            std::fprintf(stderr, "asset table: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "asset table: cannot write %s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
