#include "framework/qt/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/utf8_path.h"
#include "framework/qt/instance_socket.h"

namespace vorn::fw::qt {

namespace {

// A launch waits this long for the running instance, which may still be
// starting; the instance drops a peer that has not sent its whole launch in
// twice that time.
constexpr std::chrono::milliseconds HAND_OVER_LIMIT(10000);

// A directory of the user's own that nobody else can enter or list.
bool private_dir(const std::filesystem::path& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::string errno_text() { return std::strerror(errno); }

std::optional<std::filesystem::path> absolute_env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return core::utf8_to_path(value);
}

// The user's cache folder: $XDG_CACHE_HOME, else $HOME/.cache, else the
// .cache folder of the account's home (relative values count as unset).
std::optional<std::filesystem::path> cache_home() {
    if (auto cache = absolute_env_path("XDG_CACHE_HOME")) return cache;
    if (auto home = absolute_env_path("HOME")) return *home / ".cache";
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr &&
                                                         account->pw_dir[0] == '/') {
        return core::utf8_to_path(account->pw_dir) / ".cache";
    }
    return std::nullopt;
}

}  // namespace

core::Result<std::filesystem::path> SingleInstance::runtime_dir(const std::string& identifier) {
    if (auto runtime = absolute_env_path("XDG_RUNTIME_DIR"); runtime && private_dir(*runtime)) return *runtime;
    // Under the user's own home, where no other user can make the folder
    // first (as one could with a known name in the shared temporary folder).
    const std::optional<std::filesystem::path> cache = cache_home();
    if (!cache) return core::fail("dossier d’exécution introuvable : ni XDG_RUNTIME_DIR privé, ni dossier personnel");
    const std::filesystem::path fallback = *cache / core::utf8_to_path(identifier) / "instance";
    std::error_code error;
    std::filesystem::create_directories(fallback.parent_path(), error);
    if (error) {
        return core::fail("dossier d’exécution impossible à créer : " + core::path_to_utf8(fallback) + " (" + error.message() + ")");
    }
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return core::fail("dossier d’exécution impossible à créer : " + core::path_to_utf8(fallback) + " (" + errno_text() + ")");
    }
    if (!private_dir(fallback)) return core::fail("dossier d’exécution non privé : " + core::path_to_utf8(fallback));
    return fallback;
}

core::Result<SingleInstance::Claim> SingleInstance::claim(const std::filesystem::path& dir, const std::string& identifier,
                                                          const SecondLaunch& launch) {
    const std::filesystem::path lock_path = dir / core::utf8_to_path(identifier + ".lock");
    const std::filesystem::path socket_path = dir / core::utf8_to_path(identifier + ".sock");
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return core::fail("verrou d’instance impossible à ouvrir : " + core::path_to_utf8(lock_path) + " (" + errno_text() + ")");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) return core::fail("verrou d’instance impossible à prendre : " + std::string(std::strerror(error)));
        core::Status handed = hand_over(socket_path, encode_second_launch(launch), HAND_OVER_LIMIT);
        if (!handed) return core::fail(handed.error());
        return Claim{};
    }
    // Holding the lock, any socket file left here is a crashed instance's.
    core::Result<int> listening = listen_on(socket_path);
    if (!listening) {
        ::close(fd);
        return core::fail(listening.error());
    }
    return Claim{std::unique_ptr<SingleInstance>(new SingleInstance(fd, *listening))};
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd) : lock_fd_(lock_fd), listen_fd_(listen_fd) {}

SingleInstance::~SingleInstance() {
    server_.reset();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    ::close(lock_fd_);
}

core::Status SingleInstance::serve(Callback callback) {
    if (server_) return core::fail("instance déjà à l’écoute");
    callback_ = std::move(callback);
    server_ = std::make_unique<QLocalServer>();
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept_connections(); });
    // The server owns the socket from here on.
    if (!server_->listen(static_cast<qintptr>(std::exchange(listen_fd_, -1)))) {
        return core::fail("écoute d’instance impossible : " + server_->errorString().toStdString());
    }
    return core::ok();
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read_from(socket); });
        // A peer that never completes its message is dropped.
        QTimer::singleShot(HAND_OVER_LIMIT * 2, socket, [socket] { socket->abort(); });
        read_from(socket);
    }
}

void SingleInstance::read_from(QLocalSocket* socket) {
    // The frame stays in the socket's buffer until it is whole.
    const QByteArray received = socket->peek(socket->bytesAvailable());
    DecodeResult decoded = decode_second_launch(std::string_view(received.constData(), static_cast<std::size_t>(received.size())));
    if (decoded.status == DecodeStatus::Incomplete) return;
    if (decoded.status == DecodeStatus::Invalid) {
        socket->abort();
        return;
    }
    socket->read(static_cast<qint64>(decoded.consumed));
    socket->write(QByteArray(1, HAND_OVER_ACK));
    socket->flush();
    socket->disconnectFromServer();
    if (!callback_) return;
    try {
        callback_(std::move(decoded.launch));
    } catch (...) {
        // Called from the event loop: nothing may unwind into Qt.
    }
}

}  // namespace vorn::fw::qt
