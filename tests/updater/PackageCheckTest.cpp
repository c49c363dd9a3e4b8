#include "updater/PackageCheck.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "updater/UpdateFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korim::liveup {
namespace {

TEST(PackageCheckTest, DigestsOfKnownTexts) {
    test::TempDir dir;
    const std::string file = dir.path() + "sample";
    ASSERT_TRUE(WriteFileBytes(file, "abc"));
    EXPECT_EQ(FileSha256(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Longer than one block of the hash, so the padding crosses a block.
    ASSERT_TRUE(WriteFileBytes(file, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ(FileSha256(file), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(FileSha256(dir.path() + "missing"), std::nullopt);
}

TEST(PackageCheckTest, APackageIsTakenOnlyWithTheAnnouncedSizeAndDigest) {
    test::TempDir dir;
    const std::string package = dir.path() + PackageFileName;
    PackageFacts announced;
    announced.onlineSize = 3;
    announced.onlineSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    struct Case {
        const char* name;
        const char* bytes; // nullptr: no file
        int64_t size;
        bool withDigest;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"as announced", "abc", 3, true, true},
        {"same size, other bytes", "abd", 3, true, false},
        {"longer", "abcd", 3, true, false},
        {"shorter", "ab", 3, true, false},
        {"no size announced", "abc", -1, true, false},
        {"no digest announced", "abc", 3, false, false},
        {"no file", nullptr, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFile(package);
        if (c.bytes) {
            ASSERT_TRUE(WriteFileBytes(package, c.bytes));
        }
        PackageFacts facts = announced;
        facts.onlineSize = c.size;
        if (!c.withDigest)
            facts.onlineSha256.clear();
        const PackageCheck check = CheckPackage(package, facts);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.reason.empty(), c.ok);
        // Through a descriptor the same, whatever the name names afterwards.
        const int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(WriteFileBytes(package, "xyz")); // renamed over the name
        const PackageCheck opened = CheckPackageDescriptor(fd, facts);
        EXPECT_EQ(opened.ok, c.ok);
        EXPECT_EQ(opened.reason.empty(), c.ok);
        if (fd >= 0)
            ::close(fd);
    }
}

// The copy holds the file's bytes as they were, and nothing can change them:
// not a write, a cut, a growth, a new mapping for writing or a lifted seal.
TEST(PackageCheckTest, ASealedCopyKeepsTheBytesItWasMadeOf) {
    test::TempDir dir;
    const std::string package = dir.path() + PackageFileName;
    const std::string bytes = "#!/bin/sh\necho checked\n" + std::string(100000, '#') + "\n";
    ASSERT_TRUE(WriteFileBytes(package, bytes));
    std::string why;
    const int fd = SealedCopy(package, static_cast<int64_t>(bytes.size()), why);
    ASSERT_GE(fd, 0) << why;
    // The file itself rewritten in place, then replaced.
    {
        const int file = ::open(package.c_str(), O_WRONLY);
        ASSERT_GE(file, 0);
        const std::string evil(bytes.size(), 'E');
        ASSERT_EQ(::pwrite(file, evil.data(), evil.size(), 0), static_cast<ssize_t>(evil.size()));
        ::close(file);
    }
    std::string read(bytes.size() + 10, '\0');
    EXPECT_EQ(::pread(fd, read.data(), read.size(), 0), static_cast<ssize_t>(bytes.size()));
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(::fcntl(fd, F_GET_SEALS), F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    EXPECT_EQ(::pwrite(fd, "EVIL", 4, 0), -1);
    EXPECT_EQ(::ftruncate(fd, 3), -1);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size()) + 1), -1);
    EXPECT_EQ(::fcntl(fd, F_ADD_SEALS, 0), -1);
    EXPECT_EQ(::mmap(nullptr, bytes.size(), PROT_WRITE, MAP_SHARED, fd, 0), MAP_FAILED);
    // Opened again by its name in /proc, it is still sealed.
    const std::string again = "/proc/self/fd/" + std::to_string(fd);
    const int writer = ::open(again.c_str(), O_WRONLY);
    if (writer >= 0) {
        EXPECT_EQ(::write(writer, "EVIL", 4), -1);
        ::close(writer);
    }
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);

    // A larger file is copied one chunk beyond the bound, so its check fails.
    ASSERT_TRUE(WriteFileBytes(package, std::string(300000, 'x')));
    const int larger = SealedCopy(package, 10, why);
    ASSERT_GE(larger, 0) << why;
    struct stat info {};
    ASSERT_EQ(::fstat(larger, &info), 0);
    EXPECT_GT(info.st_size, 10);
    EXPECT_LT(info.st_size, 300000);
    ::close(larger);

    EXPECT_EQ(SealedCopy(dir.path() + "missing", 3, why), -1);
    EXPECT_FALSE(why.empty());
    // A link in the package's place is not followed.
    ASSERT_EQ(::symlink("/etc/hostname", (dir.path() + "link").c_str()), 0);
    EXPECT_EQ(SealedCopy(dir.path() + "link", 3, why), -1);
}

} // namespace
} // namespace korim::liveup
