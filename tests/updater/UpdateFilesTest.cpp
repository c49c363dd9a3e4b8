/*
 * WriteVersionIni copies the [Ver] facts of the update configuration into the version file, and
 * ReadPackageFacts parses them back. Checkable holds only for a positive whole size together with
 * a 64-character hex digest. The tests also cover updating the progress step in the configuration
 * and the statuses given when there is nothing to download.
 */
#include "updater/UpdateFiles.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "updater/VersionCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim::liveup {
namespace {

// Lower-case form of the digest, which the configuration below carries in upper case.
constexpr const char* Digest = "bf1afb89c48809a102b0d45617796b36736b9b1c99597099bbef5aa2cd886d6c";

TEST(UpdateFilesTest, TheVersionFileCarriesThePackageFactsOfTheConfiguration) {
    test::TempDir dir;
    const std::string config = dir.path() + UpdateConfigFileName;
    const std::string versionIni = dir.path() + VersionFileName;
    // The configuration starts with a non-INI line, uses CRLF line ends, and has spaces around the
    // URL. The reads below expect the URL trimmed and the digest lower-cased.
    ASSERT_TRUE(
        WriteFileBytes(config, "<html>notice</html>\r\n[Ver]\r\nVer=5.0.1.0\r\nbUpdate=0\r\n"
                               "onlineUrl= http://host/update/korimUpdate \r\n"
                               "onlineSize=136\r\nonlineSha256=" +
                                   std::string("BF1AFB89C48809A102B0D45617796B36736B9B1C"
                                               "99597099BBEF5AA2CD886D6C") +
                                   "\r\n"));
    ASSERT_TRUE(WriteVersionIni(config, versionIni));
    const PackageFacts facts = ReadPackageFacts(versionIni);
    EXPECT_EQ(facts.Ver, "5.0.1.0");
    EXPECT_EQ(facts.onlineUrl, "http://host/update/korimUpdate");
    EXPECT_EQ(facts.onlineSize, 136);
    EXPECT_EQ(facts.onlineSha256, Digest); // lower-cased
    EXPECT_TRUE(facts.Checkable());

    // WriteProgressStep writes [Progress] step into the configuration without disturbing [Ver].
    // StepDownloadStarted is read back as "2".
    ASSERT_TRUE(WriteProgressStep(config, StepDownloadStarted));
    EXPECT_EQ(ReadIniValue(config, "Progress", "step"), "2");
    EXPECT_EQ(ReadIniValue(config, "Ver", "Ver"), "5.0.1.0");
}

TEST(UpdateFilesTest, WithoutAConfigurationNoVersionFileIsLeft) {
    test::TempDir dir;
    const std::string versionIni = dir.path() + VersionFileName;
    ASSERT_TRUE(WriteFileBytes(versionIni, "[Ver]\r\nVer=9.9.9.9\r\nonlineUrl=http://old/\r\n"));
    // Without a configuration the call fails and also deletes the stale version file, so its old
    // URL cannot be read back.
    EXPECT_FALSE(WriteVersionIni(dir.path() + UpdateConfigFileName, versionIni));
    EXPECT_FALSE(FileExists(versionIni));
    const PackageFacts facts = ReadPackageFacts(versionIni);
    EXPECT_EQ(facts.Ver, "");
    EXPECT_EQ(facts.onlineUrl, "");
    EXPECT_FALSE(facts.Checkable());
}

// The size must be plain positive decimal digits, and anything else reads as -1. A bad digest
// still leaves the size read as 136, but it is not checkable: it may be empty, one character short
// or long, or contain a non-hex 'g'.
TEST(UpdateFilesTest, OnlyAWholeSizeAndAFullDigestMakeAPackageCheckable) {
    struct Case {
        const char* size;
        std::string digest;
        int64_t readSize;
        bool checkable;
    };
    const std::string good = Digest;
    const std::vector<Case> cases = {
        {"136", good, 136, true},        {"", good, -1, false},
        {"0", good, -1, false},          {"-136", good, -1, false},
        {"136x", good, -1, false},       {"1e3", good, -1, false},
        {"136", "", 136, false},         {"136", good.substr(1), 136, false},
        {"136", good + "0", 136, false}, {"136", "g" + good.substr(1), 136, false},
    };
    test::TempDir dir;
    const std::string versionIni = dir.path() + VersionFileName;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("size '") + c.size + "' digest '" + c.digest + "'");
        ASSERT_TRUE(WriteFileBytes(versionIni, "[Ver]\r\nVer=5.0.1.0\r\nonlineUrl=http://h/p\r\n"
                                               "onlineSize=" +
                                                   std::string(c.size) +
                                                   "\r\nonlineSha256=" + c.digest + "\r\n"));
        const PackageFacts facts = ReadPackageFacts(versionIni);
        EXPECT_EQ(facts.onlineSize, c.readSize);
        EXPECT_EQ(facts.Checkable(), c.checkable);
    }
}

// For -1 the status is the not-found text, and for 1 it is empty. For 0 and 2 it is the
// latest-version text with the version, and the two differ only in using an ASCII colon or a
// full-width colon.
TEST(VersionCheckTest, StatusesWhenThereIsNothingToDownload) {
    EXPECT_EQ(NothingToDoStatus(-1, ""), "没有找到Velmora系统主程序！");
    EXPECT_EQ(NothingToDoStatus(0, "5.0.0.1"), "当前已是最新版本:5.0.0.1！");
    EXPECT_EQ(NothingToDoStatus(2, "5.0.0.1"), "当前已是最新版本：5.0.0.1！");
    EXPECT_EQ(NothingToDoStatus(1, "5.0.0.1"), "");
}

} // namespace
} // namespace korim::liveup
