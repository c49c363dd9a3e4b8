/*
 * Tests the single-instance guard: the first SingleInstance to Acquire a name in a folder holds
 * it, and a later one under that name fails to Acquire and uses HandOver instead, which makes the
 * holder emit Activated. Activated arrives through the Qt event loop, so each check pumps Qt until
 * the count changes. The tests also cover a stale lock and socket left by a dead holder, a folder
 * that other users can write to, and how InstanceFolder picks its folder from HOME,
 * XDG_RUNTIME_DIR and the account entry.
 */
#include "platform/gui/SingleInstance.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korim {
namespace {

using test::PumpQtUntil;

// Each test gets its own temporary folder, so lock and socket files never carry over from one test
// to the next.
class SingleInstanceTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningOne) {
    SingleInstance first("korim5.0", dir.path());
    ASSERT_TRUE(first.Acquire());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::Activated, [&] { ++activations; });

    SingleInstance second("korim5.0", dir.path());
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Holding());
    // HandOver only sends the message; the holder's count rises once Qt processes it, which
    // PumpQtUntil waits for.
    EXPECT_TRUE(second.HandOver());
    ASSERT_TRUE(PumpQtUntil([&] { return activations == 1; }));

    // Another name is another program.
    SingleInstance other("korimcheck", dir.path());
    EXPECT_TRUE(other.Acquire());
}

TEST_F(SingleInstanceTest, OnlyTheFixedCommandIsListenedTo) {
    SingleInstance running("korim5.0", dir.path());
    ASSERT_TRUE(running.Acquire());
    int activations = 0;
    QObject::connect(&running, &SingleInstance::Activated, [&] { ++activations; });

    // The three messages are a different command, the accepted form with extra bytes after it, and
    // 4096 bytes with no newline; each one must be dropped without counting as an activation.
    for (const QByteArray& stranger :
         {QByteArray("korim5.0:quit\n"), QByteArray("korim5.0:activate\nand more"),
          QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(running.SocketPath()));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(stranger);
        socket.waitForBytesWritten(2000);
        // The running instance drops the connection.
        ASSERT_TRUE(PumpQtUntil([&] {
            // The short read wait lets this socket notice that the server closed the connection;
            // its state changes only while its events are processed.
            socket.waitForReadyRead(10);
            return socket.state() == QLocalSocket::UnconnectedState;
        }));
    }
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, AStartAfterACrashProceeds) {
    // A client that died holding the lock and leaving its socket file behind.
    const std::string lockPath = dir.path() + "korim5.0.lock";
    const std::string socketPath = dir.path() + "korim5.0.sock";
    // A leftover socket file must not stop the next holder from listening under this path.
    ASSERT_TRUE(WriteFileBytes(socketPath, "stale"));
    // The child takes the flock and exits without releasing it. The kernel drops the flock when
    // the process ends, so the lock file stays behind but is unlocked, as after a crash.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit keeps the forked child from running the test process's copied exit handlers.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    SingleInstance next("korim5.0", dir.path());
    EXPECT_TRUE(next.Acquire());
    EXPECT_TRUE(next.Holding());
    int activations = 0;
    QObject::connect(&next, &SingleInstance::Activated, [&] { ++activations; });
    // A second start that hands over proves that the new holder is listening on the socket it
    // replaced.
    SingleInstance later("korim5.0", dir.path());
    EXPECT_FALSE(later.Acquire());
    EXPECT_TRUE(later.HandOver());
    EXPECT_TRUE(PumpQtUntil([&] { return activations == 1; }));
}

// Unguarded, two runs would write the same files: a folder others can enter
// refuses the start, and says why.
TEST_F(SingleInstanceTest, AFolderOthersCanEnterRefusesTheStart) {
    const std::string shared = dir.path() + "shared/";
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod sets 0777 explicitly.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    SingleInstance guard("korim5.0", shared);
    EXPECT_FALSE(guard.Acquire());
    EXPECT_FALSE(guard.Holding());
    EXPECT_EQ(guard.Problem(), "没有只属于本用户的文件夹存放单实例锁：" + shared);
    struct stat st {};
    // A refused start must not leave a lock file in the shared folder.
    EXPECT_NE(::stat((shared + "korim5.0.lock").c_str(), &st), 0);
}

// Relative HOME and XDG_RUNTIME_DIR name no folder of their own: the lock
// goes to an absolute folder all the same, the account's home folder's. A
// home folder that does not exist gives way to the user's folder in /tmp.
TEST_F(SingleInstanceTest, RelativeEnvironmentFoldersGiveWayToAnAbsoluteOne) {
    passwd* account = ::getpwuid(::geteuid());
    if (!account || !account->pw_dir || account->pw_dir[0] != '/')
        GTEST_SKIP() << "the account names no absolute home folder";
    const std::string accountHome = account->pw_dir;
    const std::string absoluteHome = ToSystemPath(dir.path() + "home");
    const std::string missingHome = ToSystemPath(dir.path() + "nonexistent");
    const std::string inTmp = "/tmp/korim-" + std::to_string(::geteuid()) + "/korim/run/";
    struct Case {
        const char* name;
        const char* runtime; // nullptr: unset
        std::string home;
        std::string accountEntry; // "": the real one
        std::string folder;
    };
    // Each row gives XDG_RUNTIME_DIR (nullptr means unset), HOME, the account's home (empty means
    // the real one) and the folder expected. For example, the last row makes both HOME and the
    // account entry unusable, so the result is the per-user folder under /tmp.
    const Case cases[] = {
        {"both relative", "run", "home", "", accountHome + "/.cache/korim/run/"},
        {"relative home, no runtime folder", nullptr, "home", "",
         accountHome + "/.cache/korim/run/"},
        {"relative runtime folder", "run", absoluteHome, "", absoluteHome + "/.cache/korim/run/"},
        {"missing home, no runtime folder", nullptr, missingHome, "", inTmp},
        {"relative home, the account's missing", "run", "home", missingHome, inTmp},
    };
    ASSERT_TRUE(ForceDirectories(dir.path() + "home"));
    const test::ScopedVariable runtime("XDG_RUNTIME_DIR");
    const test::ScopedVariable home("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The override of the account's home lasts for this row only.
        const test::ScopedAccountHome entry(c.accountEntry);
        runtime.Set(c.runtime);
        home.Set(c.home.c_str());
        EXPECT_EQ(ToSystemPath(InstanceFolder()), c.folder);
    }
    // The folders made on the way are as private as the lock's.
    for (const std::string& made :
         {inTmp, absoluteHome + "/.cache/", absoluteHome + "/.cache/korim/"}) {
        SCOPED_TRACE(made);
        struct stat info {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A missing home is passed over and never created.
    EXPECT_FALSE(DirectoryExists(missingHome));
}

} // namespace
} // namespace korim
