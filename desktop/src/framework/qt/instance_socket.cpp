/*
 * Opens the running instance's listening Unix socket and runs a later launch's hand-over through
 * it. The hand-over connects with retries, sends the whole frame, then reads one acknowledgement
 * byte, all against a single deadline. Descriptor closes the socket on every early return, and
 * address_of builds the sockaddr_un that both sides use.
 */
#include "framework/qt/instance_socket.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/utf8_path.h"

namespace vorn::fw::qt {

namespace {

using Clock = std::chrono::steady_clock;

// The pause between connection attempts while the instance holds its lock but is not listening
// yet.
constexpr auto CONNECT_RETRY = std::chrono::milliseconds(10);

std::string errno_text() { return std::strerror(errno); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes the descriptor held now before taking the other's, which is how the connect loop
    // drops a socket whose connect failed.
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(-1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

core::Result<sockaddr_un> address_of(const std::filesystem::path& socket_path) {
    const std::string path = core::path_to_utf8(socket_path);
    sockaddr_un address{};
    // sun_path needs room for the terminating zero, so a path as long as the array is refused; the
    // zeroed address supplies the terminator.
    if (path.size() >= sizeof address.sun_path) return core::fail("chemin du verrou d’instance trop long : " + path);
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// Milliseconds left until `deadline`, for poll(2); 0 once it has passed.
int remaining_ms(Clock::time_point deadline) {
    // Example: a deadline 250.7 ms away gives 250; a passed deadline gives a negative count,
    // clamped to 0, so poll returns at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events`; false when the time runs out.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, remaining_ms(deadline));
        if (ready > 0) return true;
        // An interrupted poll is retried with the time left; a timeout or any other error counts
        // as not ready.
        if (ready == 0 || errno != EINTR) return false;
    }
}

// A refused or missing socket, or a full queue: the instance holds its lock
// but does not take connections yet.
bool not_listening_yet(int error) {
    return error == ECONNREFUSED || error == ENOENT || error == EAGAIN;
}

}  // namespace

core::Result<int> listen_on(const std::filesystem::path& socket_path) {
    const core::Result<sockaddr_un> address = address_of(socket_path);
    if (!address) return core::fail(address.error());
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return core::fail("écoute d’instance impossible : " + errno_text());
    // A socket file left by an earlier instance would make bind fail, so it is removed first; its
    // absence is not an error.
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT) {
        return core::fail("écoute d’instance impossible : " + core::path_to_utf8(socket_path) + " (" + errno_text() + ")");
    }
    // chmod comes after bind, which creates the file, and before listen, so no connection is
    // queued before access is limited to the user.
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
        return core::fail("écoute d’instance impossible : " + core::path_to_utf8(socket_path) + " (" + errno_text() + ")");
    }
    // The caller takes ownership; release keeps the Descriptor from closing the socket.
    return socket.release();
}

core::Status hand_over(const std::filesystem::path& socket_path, std::string_view frame,
                       std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const core::Result<sockaddr_un> address = address_of(socket_path);
    if (!address) return core::fail(address.error());
    const core::Failure silent = core::fail("l’instance en cours de l’application ne répond pas");
    const core::Failure unacknowledged = core::fail("l’instance en cours de l’application n’a pas accusé réception");

    Descriptor socket(-1);
    for (;;) {
        // Each attempt makes a fresh nonblocking socket; the assignment closes the one whose
        // connect failed.
        socket = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0) return core::fail("connexion à l’instance en cours impossible : " + errno_text());
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        if (!not_listening_yet(errno)) return core::fail("connexion à l’instance en cours impossible : " + errno_text());
        // The loop stops when one more pause would reach the deadline: with a 100 ms limit and 10
        // ms pauses, about ten attempts are made.
        if (Clock::now() + CONNECT_RETRY >= deadline) return silent;
        std::this_thread::sleep_for(CONNECT_RETRY);
    }

    while (!frame.empty()) {
        if (!wait_for(socket.get(), POLLOUT, deadline)) return silent;
        const ssize_t sent = ::send(socket.get(), frame.data(), frame.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            // EAGAIN means the send buffer filled again since poll, so the loop waits for POLLOUT;
            // a partial send only removes what was sent from the frame.
            if (errno == EAGAIN || errno == EINTR) continue;
            return unacknowledged;  // the instance hung up
        }
        frame.remove_prefix(static_cast<std::size_t>(sent));
    }
    for (;;) {
        if (!wait_for(socket.get(), POLLIN, deadline)) return silent;
        char reply = 0;
        const ssize_t got = ::recv(socket.get(), &reply, 1, 0);
        // A zero-byte read, meaning the instance closed without answering, or any byte other than
        // HAND_OVER_ACK, ends as unacknowledged.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got == 1 && reply == HAND_OVER_ACK) return core::ok();
        return unacknowledged;
    }
}

}  // namespace vorn::fw::qt
