// The destination of a download between the web engine's proposal and Qt's
// folder and file name.

#include <gtest/gtest.h>

#include "framework/qt/download_target.h"

namespace vorn::test {
namespace {

// The configured download folder, passed as the first argument in each case.
constexpr const char* DOWNLOADS = "/home/u/Downloads";

// The folder and file name that Qt reports for what the server named the
// file: Qt joins the name to its download folder and splits the result at
// its last separator.
TEST(DownloadTargetTest, AProposalCountsOnlyDirectlyInTheDownloadFolder) {
    struct Case {
        const char* name;
        const char* folder;
        const char* file_name;
        const char* path;
    };
    // A folder that names the download folder lexically (trailing slash, dot segments, or ".."
    // that climbs back) is accepted. The result keeps the folder's text as given, not normalised.
    // For example, "/home/u/Downloads/../Downloads/x/.." normalises to DOWNLOADS and gives
    // ".../x/../r.pdf". A sub-folder, a folder outside it, an empty name, "." and ".." give an
    // empty path.
    const Case cases[] = {
        {"a plain name", DOWNLOADS, "rapport.pdf", "/home/u/Downloads/rapport.pdf"},
        {"quotes, backslash and markup", DOWNLOADS, "a\"b\\c<i>.txt", "/home/u/Downloads/a\"b\\c<i>.txt"},
        {"a hidden file", DOWNLOADS, ".profile", "/home/u/Downloads/.profile"},
        {"the folder with a final slash", "/home/u/Downloads/", "rapport.pdf", "/home/u/Downloads/rapport.pdf"},
        {"the folder through a dot segment", "/home/u/./Downloads", "rapport.pdf", "/home/u/./Downloads/rapport.pdf"},
        {"a slash in the name: a sub-folder", "/home/u/Downloads/Convocation 12", "05.pdf", ""},
        {"climbing out", "/home/u/Downloads/../..", "evil.txt", ""},
        {"climbing out and back", "/home/u/Downloads/../Downloads/x/..", "r.pdf",
         "/home/u/Downloads/../Downloads/x/../r.pdf"},
        {"an absolute name", "/etc", "profile", ""},
        {"the root", "/", "profile", ""},
        {"no folder", "", "rapport.pdf", ""},
        {"no name", DOWNLOADS, "", ""},
        {"dot", DOWNLOADS, ".", ""},
        {"dot dot", DOWNLOADS, "..", ""},
        {"a name with a separator", DOWNLOADS, "a/b.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::proposed_download_path(DOWNLOADS, c.folder, c.file_name), std::filesystem::path(c.path));
    }
}

TEST(DownloadTargetTest, WithoutADownloadFolderNothingIsProposed) {
    // With no download folder, nothing is proposed, even when the reported folder is empty too or
    // matches DOWNLOADS.
    EXPECT_EQ(fw::proposed_download_path("", "", "rapport.pdf"), std::filesystem::path());
    EXPECT_EQ(fw::proposed_download_path("", DOWNLOADS, "rapport.pdf"), std::filesystem::path());
}

TEST(DownloadTargetTest, OnlyAnAbsolutePathToAFileIsADestination) {
    struct Case {
        const char* path;
        bool file;
    };
    // A destination must be absolute and end in a real file name. A trailing slash, ".", ".." and
    // the root have no file name, and relative paths are refused.
    const Case cases[] = {
        {"/home/u/Downloads/rapport.pdf", true},
        {"/home/u/Downloads/.profile", true},
        {"", false},
        {"rapport.pdf", false},
        {"Downloads/rapport.pdf", false},
        {"/home/u/Downloads/", false},
        {"/home/u/Downloads/..", false},
        {"/home/u/Downloads/.", false},
        {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fw::is_file_destination(c.path), c.file);
    }
}

}  // namespace
}  // namespace vorn::test
