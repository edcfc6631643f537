#include "framework/qt/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTimer>

namespace vorn::fw::qt {

namespace {

constexpr char ACK = '\x01';
constexpr int CONNECT_ATTEMPTS = 50;  // × 100 ms: the instance may still be starting
constexpr int WAIT_MS = 5000;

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
    return std::filesystem::path(value);
}

// The user's cache folder: $XDG_CACHE_HOME, else $HOME/.cache, else the
// .cache folder of the account's home (relative values count as unset).
std::optional<std::filesystem::path> cache_home() {
    if (auto cache = absolute_env_path("XDG_CACHE_HOME")) return cache;
    if (auto home = absolute_env_path("HOME")) return *home / ".cache";
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr &&
                                                         account->pw_dir[0] == '/') {
        return std::filesystem::path(account->pw_dir) / ".cache";
    }
    return std::nullopt;
}

core::Status hand_over(const std::filesystem::path& socket_path, const SecondLaunch& launch) {
    QLocalSocket socket;
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        socket.connectToServer(QString::fromStdString(socket_path.string()));
        if (socket.waitForConnected(WAIT_MS)) break;
        socket.abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        return core::fail("l’instance en cours de l’application ne répond pas");
    }
    const std::string frame = encode_second_launch(launch);
    socket.write(frame.data(), static_cast<qint64>(frame.size()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(WAIT_MS)) return core::fail("l’instance en cours de l’application ne répond pas");
    }
    if (!socket.waitForReadyRead(WAIT_MS) || socket.read(1) != QByteArray(1, ACK)) {
        return core::fail("l’instance en cours de l’application n’a pas accusé réception");
    }
    socket.disconnectFromServer();
    return core::ok();
}

}  // namespace

core::Result<std::filesystem::path> SingleInstance::runtime_dir(const std::string& identifier) {
    if (auto runtime = absolute_env_path("XDG_RUNTIME_DIR"); runtime && private_dir(*runtime)) return *runtime;
    // Under the user's own home, where no other user can make the folder
    // first (as one could with a known name in the shared temporary folder).
    const std::optional<std::filesystem::path> cache = cache_home();
    if (!cache) return core::fail("dossier d’exécution introuvable : ni XDG_RUNTIME_DIR privé, ni dossier personnel");
    const std::filesystem::path fallback = *cache / identifier / "instance";
    std::error_code error;
    std::filesystem::create_directories(fallback.parent_path(), error);
    if (error) {
        return core::fail("dossier d’exécution impossible à créer : " + fallback.string() + " (" + error.message() + ")");
    }
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return core::fail("dossier d’exécution impossible à créer : " + fallback.string() + " (" + errno_text() + ")");
    }
    if (!private_dir(fallback)) return core::fail("dossier d’exécution non privé : " + fallback.string());
    return fallback;
}

core::Result<SingleInstance::Claim> SingleInstance::claim(const std::filesystem::path& dir, const std::string& identifier,
                                                          const SecondLaunch& launch, Callback callback) {
    const std::filesystem::path lock_path = dir / (identifier + ".lock");
    const std::filesystem::path socket_path = dir / (identifier + ".sock");
    if (socket_path.string().size() >= sizeof(sockaddr_un::sun_path)) {
        return core::fail("chemin du verrou d’instance trop long : " + socket_path.string());
    }
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return core::fail("verrou d’instance impossible à ouvrir : " + lock_path.string() + " (" + errno_text() + ")");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) return core::fail("verrou d’instance impossible à prendre : " + std::string(std::strerror(error)));
        core::Status handed = hand_over(socket_path, launch);
        if (!handed) return core::fail(handed.error());
        return Claim{};
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance(fd, std::move(callback)));
    core::Status listening = instance->listen(socket_path);
    if (!listening) return core::fail(listening.error());
    return Claim{std::move(instance)};
}

SingleInstance::SingleInstance(int lock_fd, Callback callback) : lock_fd_(lock_fd), callback_(std::move(callback)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
}

SingleInstance::~SingleInstance() {
    server_.close();
    ::close(lock_fd_);
}

core::Status SingleInstance::listen(const std::filesystem::path& socket_path) {
    // Holding the lock, any socket file left here is a crashed instance's.
    const QString name = QString::fromStdString(socket_path.string());
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) {
        return core::fail("écoute d’instance impossible : " + server_.errorString().toStdString());
    }
    return core::ok();
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_from(socket); });
        // A peer that never completes its message is dropped.
        QTimer::singleShot(WAIT_MS * 2, socket, [socket] { socket->abort(); });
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
    socket->write(QByteArray(1, ACK));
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
