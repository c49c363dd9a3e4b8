#include "updater/PackageCheck.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "updater/UpdateFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

} // namespace
} // namespace korim::liveup
