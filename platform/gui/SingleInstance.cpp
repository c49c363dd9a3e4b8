#include "platform/gui/SingleInstance.h"

#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/gui/ExceptionSafe.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korim {

namespace {

// A connection that has not sent the command by then is dropped.
constexpr int CommandWaitMs = 2000;

// A folder of this user that nobody else can enter, made (with its missing
// parents) when missing. One that others can enter is refused, not
// tightened: what they may have put there stays.
bool PrivateFolder(const std::string& systemPath) {
    struct stat st {};
    if (::lstat(systemPath.c_str(), &st) != 0 && errno == ENOENT)
        MakePrivateFolder(FromSystemPath(systemPath));
    if (::lstat(systemPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string InstanceFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string folder = std::string(runtime) + "/korim";
        if (PrivateFolder(folder))
            return FromSystemPath(folder + "/");
    }
    // The cache's base, not XDG_CACHE_HOME's: starts with different cache
    // folders still find the same lock.
    const std::string folder = CacheBaseFolder("", HomeFolder()) + "korim/run";
    if (PrivateFolder(folder))
        return FromSystemPath(folder + "/");
    return std::string();
}

SingleInstance::SingleInstance(std::string name, std::string folder, QObject* parent)
    : QObject(parent), name_(std::move(name)),
      folder_(folder.empty() ? InstanceFolder() : IncludeTrailingPathDelimiter(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QByteArray SingleInstance::Command() const {
    return QByteArray::fromStdString(name_ + ":activate\n");
}

std::string SingleInstance::SocketPath() const {
    return ToSystemPath(folder_ + name_ + ".sock");
}

bool SingleInstance::Acquire() {
    if (lockFd_ >= 0)
        return true;
    problem_.clear();
    // Unguarded, two runs would write the same files.
    if (folder_.empty() || !PrivateFolder(ToSystemPath(folder_))) {
        problem_ =
            "没有只属于本用户的文件夹存放单实例锁" +
            (folder_.empty() ? std::string("（XDG_RUNTIME_DIR与HOME均不可用）") : "：" + folder_);
        return false;
    }
    const std::string lockPath = ToSystemPath(folder_ + name_ + ".lock");
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = "无法打开单实例锁文件：" + FromSystemPath(lockPath);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    Listen();
    return true;
}

void SingleInstance::Listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = QString::fromStdString(SocketPath());
    // Holding the lock, a socket file left there is a crashed instance's.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        ReportFailure("single instance: cannot listen for later starts");
        return;
    }
    connect(server_, &QLocalServer::newConnection, this,
            SafeSlot("single instance", [this] { AcceptConnection(); }));
}

void SingleInstance::AcceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(CommandWaitMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, SafeSlot("single instance", [this, socket] {
                    const QByteArray command = Command();
                    QByteArray received = socket->property("received").toByteArray();
                    received += socket->read(command.size() + 1 - received.size());
                    socket->setProperty("received", received);
                    if (received == command) {
                        socket->disconnectFromServer();
                        emit Activated();
                    } else if (!command.startsWith(received)) {
                        socket->abort(); // anything else is not listened to
                    }
                }));
    }
}

bool SingleInstance::HandOver(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath()));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(Command());
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace korim
