// The single-instance socket without Qt: the instance's listening socket and
// a later launch's hand-over through it, against a peer played by the test.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "framework/qt/instance_socket.h"
#include "support/scratch_dir.h"

namespace vorn::test {
namespace {

using fw::qt::hand_over;
using fw::qt::listen_on;

constexpr std::chrono::milliseconds LIMIT(10000);
constexpr const char* NO_ACK = "l’instance en cours de l’application n’a pas accusé réception";
constexpr const char* SILENT = "l’instance en cours de l’application ne répond pas";

// True once a connection waits in the listening socket's queue.
bool connection_waiting(int listen_fd) {
    pollfd watched{listen_fd, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(LIMIT.count())) == 1;
}

std::string read_exactly(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

TEST(InstanceSocketTest, HandOverWaitsInTheQueueUntilAcknowledged) {
    ScratchDir scratch;
    const std::filesystem::path path = scratch / "app.sock";
    core::Result<int> listening = listen_on(path);
    ASSERT_TRUE(listening.ok()) << listening.error();
    const int fd = *listening;

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);

    const std::string frame(100000, 'x');  // more than one write of the socket
    std::optional<core::Status> handed;
    std::thread launch([&] { handed.emplace(hand_over(path, frame, LIMIT)); });
    ASSERT_TRUE(connection_waiting(fd));
    const int peer = ::accept(fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(read_exactly(peer, frame.size()), frame);
    ASSERT_EQ(::write(peer, &fw::qt::HAND_OVER_ACK, 1), 1);
    launch.join();
    ::close(peer);
    ::close(fd);
    ASSERT_TRUE(handed.has_value());
    EXPECT_TRUE(handed->ok()) << handed->error();
}

// However the instance leaves a launch unacknowledged, the launch fails
// instead of ending as if it had been handed over.
TEST(InstanceSocketTest, UnacknowledgedHandOverFails) {
    enum class Ending { ClosedBeforeAccepting, ClosedAfterReading, AnswersAnotherByte };
    struct Case {
        const char* name;
        Ending ending;
    };
    const Case cases[] = {
        {"the instance ends with the launch still queued", Ending::ClosedBeforeAccepting},
        {"the instance reads the launch and hangs up", Ending::ClosedAfterReading},
        {"the instance answers something else", Ending::AnswersAnotherByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const std::filesystem::path path = scratch / "app.sock";
        core::Result<int> listening = listen_on(path);
        ASSERT_TRUE(listening.ok()) << listening.error();
        const int fd = *listening;
        std::optional<core::Status> handed;
        std::thread launch([&] { handed.emplace(hand_over(path, "frame", LIMIT)); });
        ASSERT_TRUE(connection_waiting(fd));
        if (c.ending != Ending::ClosedBeforeAccepting) {
            const int peer = ::accept(fd, nullptr, nullptr);
            ASSERT_GE(peer, 0);
            EXPECT_EQ(read_exactly(peer, 5), "frame");
            if (c.ending == Ending::AnswersAnotherByte) {
                ASSERT_EQ(::write(peer, "?", 1), 1);
            }
            ::close(peer);
        }
        ::close(fd);
        launch.join();
        ASSERT_TRUE(handed.has_value());
        ASSERT_FALSE(handed->ok());
        EXPECT_EQ(handed->error(), NO_ACK);
    }
}

// No socket, or one nobody listens on any more: the launch gives up when its
// time is over.
TEST(InstanceSocketTest, NobodyListeningIsSilenceAfterTheLimit) {
    ScratchDir scratch;
    const std::filesystem::path missing = scratch / "missing.sock";
    const std::filesystem::path stale = scratch / "stale.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    stale.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    for (const std::filesystem::path& path : {missing, stale}) {
        SCOPED_TRACE(path.string());
        core::Status handed = hand_over(path, "frame", std::chrono::milliseconds(50));
        ASSERT_FALSE(handed.ok());
        EXPECT_EQ(handed.error(), SILENT);
    }

    // The next instance takes the stale socket's place.
    core::Result<int> listening = listen_on(stale);
    ASSERT_TRUE(listening.ok()) << listening.error();
    ::close(*listening);
}

TEST(InstanceSocketTest, PathTooLongForASocketIsRefusedByBothSides) {
    ScratchDir scratch;
    const std::filesystem::path path = scratch / (std::string(sizeof(sockaddr_un::sun_path), 'a') + ".sock");
    const std::string expected = "chemin du verrou d’instance trop long : " + path.string();
    core::Result<int> listening = listen_on(path);
    ASSERT_FALSE(listening.ok());
    EXPECT_EQ(listening.error(), expected);
    core::Status handed = hand_over(path, "frame", LIMIT);
    ASSERT_FALSE(handed.ok());
    EXPECT_EQ(handed.error(), expected);
}

}  // namespace
}  // namespace vorn::test
