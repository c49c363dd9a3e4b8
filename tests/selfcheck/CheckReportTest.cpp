// The self-check report against the stand-in service and fake system files:
// its lines, its sections, the test requests and where files may go.
#include "common/files/FileVersion.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "selfcheck/CheckService.h"
#include "tests/selfcheck/SelfCheckFixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

namespace korim::test {
namespace {

using Lines = std::vector<std::string>;

class CheckReportTest : public SelfCheckFixture {
protected:
    void SetUp() override {
        SelfCheckFixture::SetUp();
        PutSystemFile("etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        PutSystemFile("sys/class/dmi/id/sys_vendor", "VMware, Inc.\n");
        PutSystemFile("sys/class/net/eth0/type", "1\n");
        PutSystemFile("sys/class/net/eth0/operstate", "up\n");
        PutSystemFile("sys/devices/system/cpu/online", "0-3\n");
        PutSystemFile("etc/machine-id", std::string(MachineId) + "\n");
    }

    static constexpr const char* MachineId = "4c1a8e0b2f3d4e5f6a7b8c9d0e1f2a3b";

    // The one line of the report that starts with the prefix.
    static std::string LineStarting(const Lines& lines, const std::string& prefix) {
        std::string found;
        for (const std::string& line : lines) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                EXPECT_TRUE(found.empty()) << "twice: " << prefix;
                found = line;
            }
        }
        return found;
    }

    // A port where nobody listens.
    static int DeadPort() {
        TestService dead;
        dead.start();
        const int port = dead.port();
        dead.stop();
        return port;
    }
};

TEST_F(CheckReportTest, WholeScanAgainstTheStandIn) {
    PutClient({5, 0, 0, 1});
    std::vector<Lines> sections;
    const Lines lines = ReportLines(Inputs(), &sections);

    const std::string separator = CheckSeparator;
    ASSERT_EQ(separator.size(), 33u);
    const std::string disk = LineStarting(lines, "当前磁盘容量:");
    const Lines expected = {
        "KORIM运行环境检测报告",
        "",
        "本工具的检测内容包括：网络连接检测、软件运行环境检测、KORIM注册账户信息检测等，",
        "但不会提取用户电脑其它文件和隐私信息，请放心使用。",
        "",
        separator,
        "操作系统：Debian GNU/Linux 12 (bookworm)",
        "系统版本：6.1",
        "系统类型：wvLinux",
        // The tool's own identifier of the machine, never the machine's.
        "产品序号：a0d588ec-5da9-4ca8-a5f5-827c1a82d34d",
        "系统位数：64",
        "系统级别：非服务器",
        "虚拟环境：是",
        separator,
        "CPU数量：4",
        "CPU类型：8664",
        separator,
        "内存信息：",
        "TotalPhys:3221225472",
        "TotalPageFile:4294967296",
        "TotalVirtual:140737488355328",
        separator,
        "硬盘信息：",
        disk,
        separator,
        "检测网络连接：",
        "上网类型:LAN",
        "网络测试B-1连接成功！",
        "网络测试B-2连接成功！",
        separator,
        "检测数据连接：",
        "检索结果：正常",
        separator,
        "KORIM用户信息：",
        "KORIM版本：5.0.0.1",
        separator,
        "检测完毕！",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_GT(disk.size(), std::string("当前磁盘容量:").size());
    // The window gets the report in its sections, one after another.
    EXPECT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections.front().front(), "KORIM运行环境检测报告");
    EXPECT_EQ(sections.back(), Lines{"检测完毕！"});

    // Both files were fetched as the old download component did, and the
    // test search asked for one record of "硕士" in the theses database.
    ASSERT_EQ(service.requestsTo("/ini/korimlu.htm").size(), 1u);
    EXPECT_EQ(service.requestsTo("/ini/korimlu.htm")[0].header("User-Agent"), "UtilMind HTTPGet");
    ASSERT_EQ(service.requestsTo("/korimlu.cab").size(), 1u);
    const std::vector<ServiceRequest> searches = service.requestsTo(CheckDataPath);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].method, "POST");
    EXPECT_EQ(searches[0].field("type"), "2");
    EXPECT_EQ(searches[0].field("dbType"), "103");
    EXPECT_EQ(searches[0].field("fmtType"), "0");
    EXPECT_EQ(searches[0].field("qstr"), Utf8Encode("硕士"));
    EXPECT_EQ(searches[0].field("pagerecno"), "1");
    EXPECT_EQ(searches[0].field("pageno"), "1");
    EXPECT_EQ(searches[0].field("showup"), "false");
}

// After an update korimcheck tells the version korim counts itself as: the
// one the updater recorded over this very client file, not the file's stamp.
TEST_F(CheckReportTest, ClientVersionIsTheInstalledOne) {
    PutClient({5, 0, 0, 1});
    const std::string updateFolder = program.path() + "updatetemp/";
    ASSERT_TRUE(ForceDirectories(updateFolder));
    ASSERT_TRUE(RecordInstalledVersion(program.path() + "korim", updateFolder, "5.0.0.2"));
    EXPECT_EQ(LineStarting(ReportLines(Inputs()), "KORIM版本："), "KORIM版本：5.0.0.2");

    // A client replaced since is what its own stamp says.
    PutClient({5, 0, 0, 3});
    EXPECT_EQ(LineStarting(ReportLines(Inputs()), "KORIM版本："), "KORIM版本：5.0.0.3");
}

// The virtual-environment line belongs to VMware alone: under another
// hypervisor the system section goes straight from the level to its end.
TEST_F(CheckReportTest, OnlyVMwareIsAVirtualEnvironment) {
    const struct {
        const char* vendor;
        bool shown;
    } cases[] = {{"VMware, Inc.", true}, {"QEMU", false}, {"innotek GmbH", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        PutSystemFile("sys/class/dmi/id/sys_vendor", std::string(c.vendor) + "\n");
        std::vector<Lines> sections;
        ReportLines(Inputs(), &sections);
        ASSERT_GE(sections.size(), 2u);
        const Lines& system = sections[1];
        const auto level = std::find(system.begin(), system.end(), "系统级别：非服务器");
        ASSERT_NE(level, system.end());
        const Lines after(level + 1, system.end());
        const Lines expected =
            c.shown ? Lines{"虚拟环境：是", CheckSeparator} : Lines{CheckSeparator};
        EXPECT_EQ(after, expected);
    }
}

TEST_F(CheckReportTest, UnreachableSiteAndMissingClientStillFinish) {
    SiteHost.Set("127.0.0.1:" + IntToStr(DeadPort()));
    CheckScanInputs in = Inputs();
    in.urls = {CheckSiteUrl("/ini/korimlu.htm"), "   ", CheckSiteUrl("/korimlu.cab")};
    const auto start = std::chrono::steady_clock::now();
    const Lines lines = ReportLines(in);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    EXPECT_EQ(LineStarting(lines, "网络测试B-1"), "网络测试B-1连接失败！");
    EXPECT_EQ(LineStarting(lines, "网络测试B-2"), ""); // a blank address is skipped
    EXPECT_EQ(LineStarting(lines, "网络测试B-3"), "网络测试B-3连接失败！");
    EXPECT_EQ(LineStarting(lines, "检索结果："), "检索结果：空");
    EXPECT_EQ(LineStarting(lines, "KORIM版本："), "KORIM版本：未知，没有找到主文件");
    EXPECT_EQ(lines.back(), "检测完毕！");
}

TEST_F(CheckReportTest, ServerErrorsAndEmptyAnswersAreFailures) {
    service.setFault("/korimlu.cab", ServiceFault::HttpStatus(404));
    service.setFault(CheckDataPath, ServiceFault::EmptyReply());
    const Lines lines = ReportLines(Inputs());
    EXPECT_EQ(LineStarting(lines, "网络测试B-1"), "网络测试B-1连接成功！");
    EXPECT_EQ(LineStarting(lines, "网络测试B-2"), "网络测试B-2连接失败！");
    EXPECT_EQ(LineStarting(lines, "检索结果："), "检索结果：空");
    // An empty answer ends the attempts of the test search.
    EXPECT_EQ(service.requestsTo(CheckDataPath).size(), 1u);
}

// Points TMPDIR elsewhere while it lives.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& folder) {
        if (const char* previous = getenv("TMPDIR"))
            previous_ = previous;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpDir() {
        if (previous_)
            setenv("TMPDIR", previous_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    std::optional<std::string> previous_;
};

TEST_F(CheckReportTest, NoFileIsLeftInTheCurrentProgramOrTemporaryFolder) {
    PutClient({5, 0, 0, 1});
    TempDir current, temporary;
    const std::filesystem::path before = std::filesystem::current_path();
    Lines lines;
    {
        const ScopedTmpDir tmp(temporary.path());
        std::filesystem::current_path(current.path());
        lines = ReportLines(Inputs());
        std::filesystem::current_path(before);
    }
    EXPECT_EQ(LineStarting(lines, "网络测试B-2"), "网络测试B-2连接成功！");
    EXPECT_TRUE(std::filesystem::is_empty(current.path()));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    std::vector<std::string> programFiles;
    for (const auto& entry : std::filesystem::directory_iterator(program.path()))
        programFiles.push_back(entry.path().filename().string());
    EXPECT_EQ(programFiles, std::vector<std::string>{"korim"});
}

TEST_F(CheckReportTest, AFailingSectionEndsTheReportWithItsLine) {
    // Without a temporary folder the reachability files have nowhere to go.
    Lines lines;
    {
        const ScopedTmpDir tmp(program.path() + "missing");
        lines = ReportLines(Inputs());
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], CheckSeparator);
    EXPECT_EQ(lines.back(), "检测过程出错！");
    EXPECT_EQ(LineStarting(lines, "检测网络连接："), "");
    EXPECT_EQ(LineStarting(lines, "硬盘信息："), "硬盘信息：");
    EXPECT_TRUE(service.requestsTo(CheckDataPath).empty());
}

TEST_F(CheckReportTest, StopEndsTheScanBetweenSections) {
    CheckScanInputs in = Inputs();
    int sections = 0;
    in.stop = [&sections] { return sections >= 3; };
    WriteCheckReport(in, [&](const Lines&) { ++sections; });
    EXPECT_EQ(sections, 3);
    EXPECT_TRUE(service.requestsTo(CheckDataPath).empty());
}

TEST_F(CheckReportTest, CheckRequestsAreBoundedInAttemptsAndTime) {
    TStringList lines;
    lines.Add("type=2");

    service.setFault(CheckDataPath, ServiceFault::DropConnection());
    EXPECT_EQ(PostToCheckService(1, lines), "");
    EXPECT_EQ(service.requestsTo(CheckDataPath).size(), size_t(CheckServiceAttempts));

    service.clearRequests();
    // An answer that would take half a minute: the attempts, each cut by the
    // read time-out, end in a fraction of it.
    service.setFault(CheckDataPath, ServiceFault::Delay(30000));
    CheckReadTimeoutMs = 200;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostToCheckService(1, lines), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    service.clearFaults();
    // The attempts below are counted: none may give up on a stand-in slow to
    // take its request on a loaded machine, which records it only later.
    CheckReadTimeoutMs = DefaultCheckReadTimeoutMs;

    // Clustering answers count only with results of 0 or more.
    const char* clusterPath = "/mds/RMSClusterFactory.ashx";
    const struct {
        const char* reply;
        size_t requests;
        const char* answer;
    } cluster[] = {
        {"<r><result>-1</result></r>", size_t(CheckServiceAttempts), "<r><result>-1</result></r>"},
        {"<r><result>x</result></r>", size_t(CheckServiceAttempts), "<r><result>x</result></r>"},
        {"<r><result>3</result><result>0</result></r>", 1,
         "<r><result>3</result><result>0</result></r>"},
    };
    for (const auto& c : cluster) {
        SCOPED_TRACE(c.reply);
        service.clearRequests();
        service.handle(clusterPath, [reply = std::string(c.reply)](const ServiceRequest&) {
            ServiceReply r;
            r.body = reply;
            return r;
        });
        EXPECT_EQ(PostToCheckService(4, lines), c.answer);
        EXPECT_EQ(service.requestsTo(clusterPath).size(), c.requests);
    }

    service.clearRequests();
    EXPECT_EQ(PostToCheckService(7, lines), "");
    EXPECT_TRUE(service.requests().empty());
}

TEST(CheckMailBodyTest, ReportAndAccountAreEscapedHtml) {
    TSysUserInfoRec account;
    account.unitname = "<研究所&实验室>";
    account.linkmail = "  a@example.org ";
    account.regdate = "2011-05-06";
    const std::string body = CheckMailBody("第一行 <b>\r\n第二行", account);
    EXPECT_EQ(body,
              "=========================<br><br>第一行 &lt;b&gt;<br>第二行"
              "<br>=========================<br>注册信息：<br><br>"
              "单位名称：&lt;研究所&amp;实验室&gt;<br>单位地址：<br>单位邮编：<br>用户名称：<br>"
              "用户昵称：<br>e-Mail：a@example.org<br>注册日期：2011-05-06<br>");
}

} // namespace
} // namespace korim::test
