#pragma once
// One running instance per user. The instance holds an exclusive lock file
// and listens on a local socket, both in a directory only its user can
// enter; a later launch finds the lock taken, hands its argument list and
// working directory over the socket and ends. The kernel drops the lock of a
// crashed instance, so a stale socket never blocks the next start.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QLocalServer>
#include <QObject>

#include "core/result.h"
#include "framework/qt/second_launch.h"

class QLocalSocket;

namespace vorn::fw::qt {

class SingleInstance final : public QObject {
    Q_OBJECT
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

    // Becomes the instance (the callback then receives every later launch, on
    // the thread of this object), or hands `launch` to the running one.
    static core::Result<Claim> claim(const std::filesystem::path& dir, const std::string& identifier,
                                     const SecondLaunch& launch, Callback callback);

    ~SingleInstance() override;

private:
    SingleInstance(int lock_fd, Callback callback);
    core::Status listen(const std::filesystem::path& socket_path);
    void accept_connections();
    void read_from(QLocalSocket* socket);

    int lock_fd_;
    Callback callback_;
    QLocalServer server_;
};

}  // namespace vorn::fw::qt
