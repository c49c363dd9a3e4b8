#pragma once
// One running instance of a program per user. The running instance holds a
// lock file and listens on a local socket beside it, where others can find
// it; a later start finds the lock taken and ends. A program whose window a
// later start may bring up (the updater) has that start hand it the
// program's one fixed command first; the client sends nothing. The lock dies
// with its process, so a start after a crash proceeds. Both files live in a
// folder only this user can enter.
#include <QByteArray>
#include <QObject>

#include <string>

class QLocalServer;

namespace korim {

// ${XDG_RUNTIME_DIR}/korim/ or, without it, ~/.cache/korim/run/ (created with
// mode 0700), or korim/run/ in the user's folder in /tmp when the home folder
// cannot hold the cache (CacheBaseFolder); "" when none can be had as a
// private folder of this user. Only absolute folders count: a relative
// XDG_RUNTIME_DIR is passed over and a relative HOME gives way to the
// account's home folder, so that two starts from different folders find the
// same lock.
std::string InstanceFolder();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names the lock ("korim5.0"); an empty folder is InstanceFolder().
    explicit SingleInstance(std::string name, std::string folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the running instance now: it holds the lock
    // (and listens for the command). False when another process holds it, or
    // when the guard cannot work (no private folder, no lock file): Problem()
    // then says why, and the start must not go on unguarded.
    bool Acquire();
    bool Holding() const { return lockFd_ >= 0; }
    // Why the guard cannot work; "" when it can (or was not asked yet).
    const std::string& Problem() const { return problem_; }

    // Sends the command to the running instance; true when it was delivered.
    bool HandOver(int timeoutMs = 2000) const;

    // The one command the running instance accepts.
    QByteArray Command() const;
    std::string SocketPath() const;

signals:
    // A later start handed over.
    void Activated();

private:
    void Listen();
    void AcceptConnection();

    std::string name_;
    std::string folder_;
    std::string problem_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace korim
