// The single-instance facility over a local socket, without a display: the
// running instance receives a later launch's arguments and directory, also
// when the launch came before the instance served its socket.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/qt/single_instance.h"
#include "qt_test_app.h"
#include "support/scratch_dir.h"

namespace vorn::test {
namespace {

using fw::qt::SingleInstance;

// The socket's file is this ID plus ".sock" inside the chosen folder; the tests below build that
// path themselves.
constexpr const char* ID = "app.vorn.agenda.test";

// Makes a "run" folder with mode 0700 in the scratch folder, so each test claims inside a folder
// only the user can enter.
std::filesystem::path private_dir(const ScratchDir& scratch) {
    const std::filesystem::path dir = scratch / "run";
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

// A later launch's claim: success when it handed `launch` over.
core::Status launch_again(const std::filesystem::path& dir, const fw::SecondLaunch& launch) {
    // A claim that yields no instance means a running instance took `launch`. A claim that yields
    // an instance means nobody was listening, which this helper reports as a failure.
    core::Result<SingleInstance::Claim> claim = SingleInstance::claim(dir, ID, launch);
    if (!claim) return core::fail(claim.error());
    if (claim->instance) return core::fail("became the running instance");
    return core::ok();
}

// The first claim in an empty folder must yield the instance, and serve registers the callback
// that later launches reach.
TEST(SingleInstanceTest, RunningInstanceReceivesTheSecondLaunch) {
    qt_app();
    ScratchDir scratch;
    const std::filesystem::path dir = private_dir(scratch);
    std::optional<fw::SecondLaunch> received;
    auto first = SingleInstance::claim(dir, ID, {{"/usr/bin/vorn-agenda"}, "/home/first"});
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_NE(first->instance, nullptr);
    ASSERT_TRUE(first->instance->serve([&](fw::SecondLaunch launch) { received = std::move(launch); }).ok());

    // The second launch blocks until the instance acknowledges, so it runs
    // beside the event loop that serves it.
    std::optional<core::Status> second;
    // The launcher thread writes `second`, and the test reads it only after join, so no lock is
    // needed.
    std::thread launcher([&] {
        second.emplace(launch_again(
            dir, {{"/usr/bin/vorn-agenda", "vorn-agenda://open?path=%2Fcloud%2F", "é"}, "/home/user/Documents"}));
    });
    // Events are pumped on this thread until the callback has stored the launch. Join comes only
    // afterwards, because the launcher returns only once the instance has answered.
    EXPECT_TRUE(run_events_until([&] { return received.has_value(); }));
    launcher.join();

    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->args,
              (std::vector<std::string>{"/usr/bin/vorn-agenda", "vorn-agenda://open?path=%2Fcloud%2F", "é"}));
    EXPECT_EQ(received->cwd, "/home/user/Documents");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->ok()) << second->error();  // handed over: this launch ends

    // The socket and its folder are the user's alone.
    struct stat info {};
    // Masking the mode with 077 keeps only the group and other permission bits; all of them must
    // be clear.
    ASSERT_EQ(::stat((dir / (std::string(ID) + ".sock")).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
}

// A socket that is bound and then closed leaves its file behind with no listener. The claim must
// still become the instance, rather than fail or try to hand the launch over.
TEST(SingleInstanceTest, StaleSocketOfACrashedInstanceDoesNotBlockTheStart) {
    qt_app();
    ScratchDir scratch;
    const std::filesystem::path dir = private_dir(scratch);
    // A socket file nobody listens on any more.
    const std::string stale = (dir / (std::string(ID) + ".sock")).string();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sizeof - 1 bytes are copied, so the last byte of the zero-initialised sun_path stays
    // NUL even if the path is cut short.
    stale.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));

    auto claim = SingleInstance::claim(dir, ID, {{"prog"}, "/"});
    ASSERT_TRUE(claim.ok()) << claim.error();
    EXPECT_NE(claim->instance, nullptr);
}

// The first instance is destroyed at the end of the block. A new claim in the same folder must
// then become the instance again.
TEST(SingleInstanceTest, ClaimAgainAfterTheInstanceEnded) {
    qt_app();
    ScratchDir scratch;
    const std::filesystem::path dir = private_dir(scratch);
    {
        auto first = SingleInstance::claim(dir, ID, {{"prog"}, "/"});
        ASSERT_TRUE(first.ok() && first->instance != nullptr);
        ASSERT_TRUE(first->instance->serve([](fw::SecondLaunch) {}).ok());
    }
    auto next = SingleInstance::claim(dir, ID, {{"prog"}, "/"});
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_NE(next->instance, nullptr);
}

// A peer that connects directly and writes four 0xff bytes and then "junk" must not produce a
// launch. A proper launch that follows must still be delivered and acknowledged.
TEST(SingleInstanceTest, GarbageFromAPeerIsDroppedAndTheInstanceKeepsListening) {
    qt_app();
    ScratchDir scratch;
    const std::filesystem::path dir = private_dir(scratch);
    int launches = 0;
    auto first = SingleInstance::claim(dir, ID, {{"prog"}, "/"});
    ASSERT_TRUE(first.ok() && first->instance != nullptr);
    ASSERT_TRUE(first->instance->serve([&](fw::SecondLaunch) { ++launches; }).ok());

    std::thread peer([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        (dir / (std::string(ID) + ".sock")).string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const char garbage[] = "\xff\xff\xff\xffjunk";
            (void)::write(fd, garbage, sizeof garbage - 1);
            char reply = 0;
            (void)::read(fd, &reply, 1);  // the instance hangs up
        }
        ::close(fd);
    });
    // Events run for 300 ms with a predicate that never holds, giving the instance time to read
    // the garbage and hang up before the peer is joined.
    run_events_until([] { return false; }, std::chrono::milliseconds(300));
    peer.join();

    std::optional<core::Status> second;
    std::thread launcher([&] { second.emplace(launch_again(dir, {{"prog", "x"}, "/"})); });
    // Reaching exactly one launch shows that the garbage was counted as nothing and the later
    // launch got through.
    EXPECT_TRUE(run_events_until([&] { return launches == 1; }));
    launcher.join();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->ok()) << second->error();
}

// The instance listens from its claim on, before its application exists: a
// launch that comes meanwhile waits and is delivered once the instance serves.
TEST(SingleInstanceTest, LaunchBeforeTheInstanceServesWaitsAndIsDelivered) {
    qt_app();
    ScratchDir scratch;
    const std::filesystem::path dir = private_dir(scratch);
    auto first = SingleInstance::claim(dir, ID, {{"prog"}, "/"});
    ASSERT_TRUE(first.ok() && first->instance != nullptr);

    // The flag is atomic because the launcher writes it while this thread reads it with the
    // launcher still running.
    std::atomic<bool> finished = false;
    std::optional<core::Status> second;
    std::thread launcher([&] {
        second.emplace(launch_again(dir, {{"prog", "vorn-agenda://open?path=%2Fagenda%2F"}, "/home/u"}));
        finished = true;
    });
    run_events_until([] { return false; }, std::chrono::milliseconds(300));
    // After 300 ms the launch must still be waiting, because no instance has served or answered it
    // yet.
    EXPECT_FALSE(finished) << "the launch ended before the instance served it";

    std::optional<fw::SecondLaunch> received;
    // Serving only now must deliver the launch that connected earlier, which unblocks the
    // launcher.
    ASSERT_TRUE(first->instance->serve([&](fw::SecondLaunch launch) { received = std::move(launch); }).ok());
    EXPECT_TRUE(run_events_until([&] { return received.has_value(); }));
    launcher.join();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->args, (std::vector<std::string>{"prog", "vorn-agenda://open?path=%2Fagenda%2F"}));
    EXPECT_EQ(received->cwd, "/home/u");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->ok()) << second->error();
}

// A folder of the user's own that nobody else can enter, and not a link.
void expect_private_folder(const std::filesystem::path& dir) {
    // lstat is used instead of stat, so a symbolic link to a directory fails the S_ISDIR check
    // instead of being followed.
    struct stat info {};
    ASSERT_EQ(::lstat(dir.c_str(), &info), 0) << dir;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << dir;
    EXPECT_EQ(info.st_mode & 077, 0u) << dir;
    EXPECT_EQ(info.st_uid, ::getuid()) << dir;
}

struct RuntimeCase {
    const char* what;
    std::optional<std::string> runtime;  // "open", "private", or unset
    std::optional<std::string> cache;    // XDG_CACHE_HOME, relative to the scratch folder unless absolute
    std::string expected;                // relative to the scratch folder
};

// A runtime folder at mode 0700 is used as is. One that is open to others, or absent, gives way to
// cache/<ID>/instance. An unset cache variable falls back to HOME/.cache. A relative cache value
// is treated as unset, even when the runtime folder is also unusable.
TEST(RuntimeDirTest, APrivateRuntimeFolderElseAFolderInTheUsersCache) {
    const std::vector<RuntimeCase> cases = {
        {"private runtime folder", "private", "cache", "private"},
        {"runtime folder open to others", "open", "cache", "cache/app.vorn.agenda.test/instance"},
        {"no runtime folder", std::nullopt, "cache", "cache/app.vorn.agenda.test/instance"},
        {"no cache folder set: the home's", std::nullopt, std::nullopt, "home/.cache/app.vorn.agenda.test/instance"},
        {"a relative cache folder counts as unset", "open", "relative/cache", "home/.cache/app.vorn.agenda.test/instance"},
    };
    for (const RuntimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        // Both candidate runtime folders exist in every case, so only the variable's value decides
        // which one is offered.
        std::filesystem::create_directory(scratch / "open");
        ::chmod((scratch / "open").c_str(), 0755);
        std::filesystem::create_directory(scratch / "private");
        ::chmod((scratch / "private").c_str(), 0700);
        std::optional<std::string> runtime;
        if (c.runtime) runtime = (scratch / *c.runtime).string();
        std::optional<std::string> cache;
        // Values starting with "relative" are passed through unchanged, so the variable really
        // holds a relative path; any other value is anchored in the scratch folder.
        if (c.cache) cache = c.cache->starts_with("relative") ? *c.cache : (scratch / *c.cache).string();
        EnvVar runtime_var("XDG_RUNTIME_DIR", runtime);
        EnvVar cache_var("XDG_CACHE_HOME", cache);
        EnvVar home_var("HOME", (scratch / "home").string());

        auto dir = SingleInstance::runtime_dir(ID);
        ASSERT_TRUE(dir.ok()) << dir.error();
        EXPECT_EQ(*dir, scratch / c.expected);
        // The returned folder must also have been created private, owned by the user, and not as a
        // link.
        expect_private_folder(*dir);
    }
}

// A cache folder that already exists at 0755 is refused, with an error naming its path, instead of
// being used.
TEST(RuntimeDirTest, AFolderInTheCacheThatOthersCanEnterIsRefused) {
    ScratchDir scratch;
    EnvVar runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnvVar cache("XDG_CACHE_HOME", scratch.path().string());
    const std::filesystem::path made = scratch / ID / "instance";
    std::filesystem::create_directories(made);
    ::chmod(made.c_str(), 0755);
    auto dir = SingleInstance::runtime_dir(ID);
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "dossier d’exécution non privé : " + made.string());

    // Nor a link to a private folder.
    std::filesystem::remove(made);
    std::filesystem::create_directory(scratch / "elsewhere");
    ::chmod((scratch / "elsewhere").c_str(), 0700);
    // A symbolic link at the expected place is refused even though its target is a private folder.
    std::filesystem::create_directory_symlink(scratch / "elsewhere", made);
    EXPECT_FALSE(SingleInstance::runtime_dir(ID).ok());
}

}  // namespace
}  // namespace vorn::test
