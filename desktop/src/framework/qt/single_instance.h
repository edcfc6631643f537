#pragma once
// One running instance per user. The instance holds an exclusive lock file
// and listens on a local socket, both in a directory only its user can
// enter; a later launch finds the lock taken, hands its argument list and
// working directory over the socket and ends. The kernel drops the lock of a
// crashed instance, so a stale socket never blocks the next start.
//
// The claim needs no part of Qt: a later launch ends before the GUI
// application, and with it the display connection, is made.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "framework/qt/second_launch.h"

class QLocalServer;
class QLocalSocket;

namespace vorn::fw::qt {

class SingleInstance final {
public:
    using Callback = std::function<void(SecondLaunch launch)>;

    struct Claim {
        // Null when the launch was handed to the running instance.
        std::unique_ptr<SingleInstance> instance;
    };

    // The per-user directory: $XDG_RUNTIME_DIR when it is a directory of the
    // user's own with no access for others, else <cache>/<identifier>/instance
    // in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made with
    // mode 0700 and checked the same way.
    static core::Result<std::filesystem::path> runtime_dir(const std::string& identifier);

    // Becomes the instance (lock taken, socket listening: later launches wait
    // in the socket's queue until `serve`), or hands `launch` to the running
    // one. Needs no QCoreApplication.
    static core::Result<Claim> claim(const std::filesystem::path& dir, const std::string& identifier,
                                     const SecondLaunch& launch);

    // Once the QCoreApplication exists: takes the launches waiting and every
    // later one; the callback receives each on the calling thread.
    core::Status serve(Callback callback);

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

private:
    SingleInstance(int lock_fd, int listen_fd);
    void accept_connections();
    void read_from(QLocalSocket* socket);

    int lock_fd_;
    int listen_fd_;  // until `serve` hands it to the server
    Callback callback_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace vorn::fw::qt
