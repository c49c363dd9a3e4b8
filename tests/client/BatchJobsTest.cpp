// The job file read without a window: the settings and their defaults, the
// jobs with theirs, which jobs are skipped, and the file names that would
// leave the save folder.
#include "client/BatchJobs.h"
#include "platform/Files.h"
#include "platform/StallLimit.h"
#include "platform/Text.h"
#include "tests/support/ScopedFileModesHold.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace korim {
namespace {

std::string Job(const std::string& body) {
    return "some lines before the declaration\r\n<?xml version=\"1.0\" "
           "encoding=\"GBK\"?>\r\n<Jobs>" +
           body + "</Jobs>";
}

class BatchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() + "out/";
        ASSERT_TRUE(ForceDirectories(out));
        ASSERT_TRUE(WriteFileBytes(dir.path() + "plain.txt", "x"));
    }
    test::TempDir dir;
    std::string out;
    const std::string app = "/opt/korim/";
};

// A save folder counts once and as an existing folder; otherwise the program
// folder takes the reports, and the line the run prints says so and why.
TEST_F(BatchSettingsTest, SaveFolderCountsOnlyOnceAndOnlyAsAnExistingFolder) {
    const std::string noSlash = out.substr(0, out.size() - 1);
    const struct {
        const char* name;
        std::string body;
        std::string folder;
        std::string fallback; // the start of the reason; "" : the job file's folder
    } cases[] = {
        {"once", "<Savepath> " + out + " </Savepath>", out, ""},
        {"without its trailing slash", "<Savepath>" + noSlash + "</Savepath>", out, ""},
        {"nested anywhere", "<a><b><Savepath>" + out + "</Savepath></b></a>", out, ""},
        {"twice", "<Savepath>" + out + "</Savepath><x><Savepath>" + out + "</Savepath></x>", app,
         "任务文件指定了2个保存目录"},
        {"empty", "<Savepath></Savepath>", app, "任务文件的保存目录为空"},
        {"absent", "<Report/>", app, "任务文件未指定保存目录"},
        {"a file", "<Savepath>" + dir.path() + "plain.txt</Savepath>", app, "保存目录不是文件夹："},
        {"missing folder", "<Savepath>" + dir.path() + "nowhere/</Savepath>", app,
         "保存目录不存在：" + dir.path() + "nowhere/"},
        {"a line break in its name", "<Savepath>" + out + "&#10;x</Savepath>", app,
         "保存目录含有控制字符：" + out + "\\x0Ax/"},
        {"a C1 control character in its name", "<Savepath>" + out + "&#x85;x</Savepath>", app,
         "保存目录含有控制字符：" + out + "\\x85x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchSettings settings = ReadBatchSettings(Job(c.body), app);
        EXPECT_EQ(settings.SaveFolder, c.folder);
        EXPECT_EQ(settings.SaveFolderFallback.rfind(c.fallback, 0), 0u)
            << settings.SaveFolderFallback;
        EXPECT_EQ(settings.SaveFolderFallback.empty(), c.fallback.empty());
        const std::string line = SaveFolderLine(settings);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_EQ(line, c.fallback.empty()
                            ? "报告保存目录：" + out
                            : settings.SaveFolderFallback + "，报告保存到程序目录：" + app);
    }
    EXPECT_EQ(ReadBatchSettings("<Jobs><Savepath>" + out, app).SaveFolder, app) << "not XML";
}

TEST_F(BatchSettingsTest, AddressesAreTrimmedAndCountOnlyWhenGivenOnce) {
    const BatchSettings s = ReadBatchSettings(
        Job("<URLStr> http://site.example/ </URLStr><INIURLStr>http://ini.example/ini3.0/"
            "</INIURLStr><kjdtURLStr>a</kjdtURLStr><kjdtURLStr>b</kjdtURLStr>"
            "<Report><BBSURLStr>http://bbs.example/bbs/</BBSURLStr></Report>"),
        app);
    EXPECT_EQ(s.Addresses.URLStr, "http://site.example/");
    EXPECT_EQ(s.Addresses.INIURLStr, "http://ini.example/ini3.0/");
    EXPECT_EQ(s.Addresses.kjdtURLStr, "");
    EXPECT_EQ(s.Addresses.interfaceURLStr, "");
    EXPECT_EQ(s.Addresses.BBSURLStr, "http://bbs.example/bbs/");
}

TEST(BatchJobsTest, JobsInDocumentOrderWithTheirDefaults) {
    const BatchJobFile file = ReadBatchJobs(Job(
        "<Report><ReportFName> a.doc </ReportFName><ReportFormat>1</ReportFormat>"
        "<ReportClass>7</ReportClass><ZT> 储能 </ZT><JJ>基金</JJ><XK>TK</XK><RW>r</RW><JG>j</JG>"
        "</Report>"
        "<group><Report><ReportFormat>x</ReportFormat><ReportClass></ReportClass></Report></group>"
        "<Report/>"));
    ASSERT_TRUE(file.Loaded);
    ASSERT_EQ(file.Jobs.size(), 3u);
    const BatchJob& first = file.Jobs[0];
    EXPECT_EQ(first.ReportFName, "a.doc");
    EXPECT_EQ(first.ReportFormat, 1);
    EXPECT_EQ(first.ReportClass, 7);
    EXPECT_EQ(first.ZT, "储能");
    EXPECT_EQ(first.JJ, "基金");
    EXPECT_EQ(first.XK, "TK");
    EXPECT_EQ(first.RW, "r");
    EXPECT_EQ(first.JG, "j");
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(file.Jobs[i].ReportFormat, 2) << i;
        EXPECT_EQ(file.Jobs[i].ReportClass, 2) << i;
        EXPECT_EQ(file.Jobs[i].ZT, "") << i;
    }
    EXPECT_FALSE(ReadBatchJobs("<Jobs><Report>").Loaded);
    EXPECT_FALSE(ReadBatchJobs("").Loaded);
}

TEST_F(BatchSettingsTest, SkippedRefusedAndRunJobs) {
    auto job = [](int format, int kind, const char* topic, const char* name) {
        BatchJob j;
        j.ReportFormat = format;
        j.ReportClass = kind;
        j.ZT = topic;
        j.ReportFName = name;
        return j;
    };
    // A trail byte that happens to be "\" belongs to its character.
    const std::string gbkName = std::string("报\xB0\x5C") + ".doc";
    const struct {
        BatchJob job;
        BatchJobVerdict verdict;
        const char* format;
        std::string file; // in the save folder, when run
    } cases[] = {
        {job(1, 2, "储能", "a.mht"), BatchJobVerdict::Run, "4", "a.mht"},
        {job(2, 2, "储能", "a.doc"), BatchJobVerdict::Run, "5", "a.doc"},
        {job(2, 6, "储能", "a.doc"), BatchJobVerdict::Run, "5", "a.doc"},
        {job(2, -1, "储能", "a.doc"), BatchJobVerdict::Run, "5", "a.doc"},
        {job(2, 2, "储能", gbkName.c_str()), BatchJobVerdict::Run, "5", gbkName},
        {job(2, 2, "储能", "sub\\a.doc"), BatchJobVerdict::Run, "5", "sub/a.doc"},
        {job(3, 2, "储能", "a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(0, 2, "储能", "a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(2, 0, "储能", "a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(2, 1, "储能", "a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(2, 5, "储能", "a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(2, 2, "", "a.doc"), BatchJobVerdict::Skip, "", ""},
        // A skipped job is not refused even with a bad name.
        {job(2, 1, "储能", "../a.doc"), BatchJobVerdict::Skip, "", ""},
        {job(2, 2, "储能", "../a.doc"), BatchJobVerdict::Refuse, "", ""},
        {job(2, 2, "储能", ""), BatchJobVerdict::Refuse, "", ""},
    };
    for (const auto& c : cases) {
        const BatchJobCheck check = CheckBatchJob(c.job, out);
        const std::string label = IntToStr(c.job.ReportFormat) + "/" + IntToStr(c.job.ReportClass) +
                                  "/" + c.job.ZT + "/" + c.job.ReportFName;
        EXPECT_EQ(check.Verdict, c.verdict) << label;
        EXPECT_EQ(check.RptFormat, c.format) << label;
        if (c.verdict == BatchJobVerdict::Run)
            EXPECT_EQ(check.File, out + c.file) << label;
        else
            EXPECT_FALSE(check.Reason.empty()) << label;
    }
}

// A report's folder that cannot be written refuses the job that writes
// there, with its reason; the other jobs are not concerned.
TEST_F(BatchSettingsTest, AJobWhoseFolderCannotBeWrittenIsRefusedOnItsOwn) {
    BatchJob job;
    job.ZT = "储能";
    job.ReportFName = "plain.txt/a.doc";
    BatchJobCheck check = CheckBatchJob(job, dir.path());
    EXPECT_EQ(check.Verdict, BatchJobVerdict::Refuse);
    EXPECT_EQ(check.Reason, "报告文件所在的路径不是文件夹：" + dir.path() + "plain.txt/");
    const std::string locked = dir.path() + "locked/";
    ASSERT_TRUE(ForceDirectories(locked));
    ASSERT_EQ(::chmod(ToSystemPath(locked).c_str(), 0500), 0);
    const test::ScopedFileModesHold modesHold;
    if (WriteFileBytes(locked + "probe", ""))
        GTEST_SKIP() << "this thread writes into a folder of mode 0500 and cannot be kept from it";
    for (const char* name : {"a.doc", "sub/deeper/a.doc"}) {
        job.ReportFName = name;
        check = CheckBatchJob(job, locked);
        EXPECT_EQ(check.Verdict, BatchJobVerdict::Refuse) << name;
        EXPECT_EQ(check.Reason, "保存目录不可写：" + locked) << name;
    }
    job.ReportFName = "a.doc";
    EXPECT_EQ(CheckBatchJob(job, out).Verdict, BatchJobVerdict::Run);
    ::chmod(ToSystemPath(locked).c_str(), 0700);
}

// Names the job file gives, read through the job file reader (entities
// decoded as the reader decodes them): a name relative to the save folder
// runs, with its sub-folders; one that would leave the folder, holds a
// control character or is too long is refused before its report runs, with a
// reason that names the fault on one line.
TEST_F(BatchSettingsTest, ReportFileNamesStayInsideTheSaveFolder) {
    const std::string longAscii(256, 'n');
    std::string longChinese; // 90 characters: 180 bytes here, 270 bytes on disk
    for (int i = 0; i < 90; ++i)
        longChinese += "报";
    std::string fits; // 77 characters: 231 bytes on disk, the room of the temporary file left
    for (int i = 0; i < 77; ++i)
        fits += "报";
    // Inside the save folder: a folder, a link to it and links that lead out.
    ASSERT_TRUE(ForceDirectories(out + "existing/"));
    ASSERT_TRUE(ForceDirectories(dir.path() + "elsewhere/"));
    const auto link = [&](const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(ToSystemPath(target).c_str(), ToSystemPath(out + name).c_str()), 0)
            << name;
    };
    link(dir.path() + "elsewhere", "out-folder");
    link(dir.path() + "elsewhere/secret.doc", "out-file.doc");
    link(out + "existing", "in-folder");
    link("out-file.doc", "via-link.doc");
    const std::string notInside = "报告文件名不合法（须为保存目录之内的文件）：";
    const struct {
        const char* name;
        std::string written;   // as the job file writes it
        std::string reason;    // the start of the reason; "" : the job runs
        std::string file = {}; // where it runs, in the save folder ("" : as written)
    } cases[] = {
        {"plain", "a.doc", "", ""},
        {"a dot inside", "a.b.doc", "", ""},
        {"two dots inside", "a..b.doc", "", ""},
        {"dots only", "...", "", ""},
        {"an ampersand", "R&amp;D.doc", "", ""},
        {"a new sub-folder", "sub/a.doc", "", ""},
        {"a sub-folder with a backslash", "sub\\deeper\\a.doc", "", "sub/deeper/a.doc"},
        {"an existing sub-folder", "existing/a.doc", "", ""},
        {"a link to a folder inside", "in-folder/a.doc", "", ""},
        {"layout around it", "&#10;  a.doc&#9;", "", "a.doc"},
        {"just fits", fits, "", ""},
        {"the folder itself", ".", notInside + "."},
        {"the folder above", "..", notInside},
        {"a folder, not a file", "sub/", notInside},
        {"up and back", "sub/../a.doc", notInside},
        {"up with a backslash", "..\\a.doc", notInside},
        {"absolute", "/tmp/a.doc", notInside},
        {"absolute with a backslash", "\\tmp\\a.doc", notInside},
        {"a drive", "C:a.doc", notInside},
        {"a drive and a path", "C:\\a.doc", notInside},
        {"a link to a folder outside", "out-folder/a.doc", notInside},
        {"a link to a file outside", "out-file.doc", notInside},
        {"a link to such a link", "via-link.doc", notInside},
        {"an existing folder", "existing", "报告文件名是保存目录中的文件夹：existing"},
        {"a line break", "a&#10;b.doc", "报告文件名含有控制字符：a\\x0Ab.doc"},
        {"a carriage return", "a&#13;b.doc", "报告文件名含有控制字符：a\\x0Db.doc"},
        {"a tab", "a&#9;b.doc", "报告文件名含有控制字符："},
        {"DEL", "a&#127;b.doc", "报告文件名含有控制字符："},
        // First or inside, a control character is refused alike.
        {"a control character first",
         "\x01"
         "a.doc",
         "报告文件名含有控制字符：\\x01a.doc"},
        {"a control character inside", "a\x01.doc", "报告文件名含有控制字符：a\\x01.doc"},
        // C1 control characters have no place in program text: refused as
        // the job file gives them, never saved with "?" in their place.
        {"a next-line character", "a&#x85;b.doc", "报告文件名含有控制字符：a\\x85b.doc"},
        {"the first C1 character", "&#128;a.doc", "报告文件名含有控制字符：\\x80a.doc"},
        {"the last C1 character", "a&#x9f;.doc", "报告文件名含有控制字符：a\\x9F.doc"},
        {"a C1 and a C0 character", "报&#x85;\x01.doc", "报告文件名含有控制字符：报\\x85\\x01.doc"},
        {"longer than the file system allows", longAscii + ".doc",
         "报告文件名过长（260字节，最多231字节）"},
        {"too long for the writer's temporary file", std::string(228, 'n') + ".doc",
         "报告文件名过长（232字节，"},
        {"long only as stored", longChinese, "报告文件名过长（270字节，"},
        {"a sub-folder too long", longAscii + "/a.doc", "报告文件名过长（256字节，最多255字节）"},
        {"blanks only", "  ", "报告文件名为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchJobFile file = ReadBatchJobs(
            Job("<Report><ReportFName>" + c.written + "</ReportFName><ZT>储能</ZT></Report>"));
        ASSERT_EQ(file.Jobs.size(), 1u);
        const BatchJobCheck check = CheckBatchJob(file.Jobs[0], out);
        if (c.reason.empty()) {
            ASSERT_EQ(check.Verdict, BatchJobVerdict::Run) << check.Reason;
            EXPECT_EQ(check.File, out + (c.file.empty() ? file.Jobs[0].ReportFName : c.file));
            // It can be written, and it lands inside the folder.
            ASSERT_TRUE(ForceDirectories(ExtractFilePath(check.File)));
            EXPECT_TRUE(WriteFileBytes(check.File, "x")) << check.File;
            const std::string written =
                std::filesystem::canonical(ToSystemPath(check.File)).string();
            EXPECT_EQ(written.rfind(std::filesystem::canonical(ToSystemPath(out)).string(), 0), 0u)
                << written;
            continue;
        }
        EXPECT_EQ(check.Verdict, BatchJobVerdict::Refuse);
        EXPECT_EQ(check.Reason.rfind(c.reason, 0), 0u) << check.Reason;
        EXPECT_EQ(check.Reason.find_first_of(std::string("\0\r\n", 3)), std::string::npos);
    }
    EXPECT_FALSE(FileExists(dir.path() + "elsewhere/secret.doc"));
    EXPECT_FALSE(FileExists(dir.path() + "a.doc"));
}

// A reference to a character XML allows nowhere makes the file no job file:
// a reader would cut "a&#0;b.doc" short to "a".
TEST(BatchJobsTest, AReferenceToAForbiddenCharacterRefusesTheFile) {
    for (const char* reference : {"&#0;", "&#x0;", "&#X00;", "&#1;", "&#xD800;", "&#1114112;"}) {
        SCOPED_TRACE(reference);
        const BatchJobFile file = ReadBatchJobs(Job(std::string("<Report><ReportFName>a") +
                                                    reference + "b.doc</ReportFName></Report>"));
        EXPECT_FALSE(file.Loaded);
        EXPECT_TRUE(file.Jobs.empty());
        EXPECT_EQ(file.Problem, std::string("任务文件含有XML不允许的字符引用") + reference);
    }
    for (const char* allowed :
         {"&#9;", "&#32;", "&#x4E2D;", "&#65533;", "&#x10FFFF;", "&#;", "&#xZ;", "&amp;#0;"}) {
        SCOPED_TRACE(allowed);
        const BatchJobFile file = ReadBatchJobs(
            Job(std::string("<Report><ReportFName>a") + allowed + "b</ReportFName></Report>"));
        EXPECT_TRUE(file.Problem.empty()) << file.Problem;
    }
}

TEST(BatchJobsTest, JobTimeLimitFromTheSettingsWithAGenerousDefault) {
    test::TempDir dir;
    const std::string ini = dir.path() + "system.ini";
    EXPECT_EQ(BatchJobLimitMs(ini), 3600000);
    for (const auto& [text, ms] : {std::pair<const char*, int64_t>{"90", 90000},
                                   {"0", 3600000},
                                   {"-5", 3600000},
                                   {"x", 3600000}}) {
        ASSERT_TRUE(WriteFileBytes(ini, std::string("[Batch]\r\nJobTimeLimit=") + text + "\r\n"));
        EXPECT_EQ(BatchJobLimitMs(ini), ms) << text;
    }
}

// The archive is saved while the job's own watch is off: what is left of the
// job's limit bounds it, never the whole limit again.
TEST(BatchJobsTest, AnArchiveSaveEndsByThePageBoundAndNeverPastTheJobsLimit) {
    test::ScopedSettings settings;
    PageStallLimitMs = 180000;
    constexpr int64_t Hour = 3600000;
    const struct {
        int64_t limit;
        uint64_t spent;
        int64_t bound;
    } cases[] = {
        {Hour, 0, 180000},
        {Hour, Hour - 180000, 180000},
        {Hour, Hour - 60000, 60000},
        {Hour, Hour - 1, 1},
        {Hour, Hour, 0},
        {Hour, Hour + 5, 0},
        {100000, 0, 100000},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveSaveLimitMs(c.limit, c.spent), c.bound) << c.limit << " " << c.spent;
}

} // namespace
} // namespace korim
