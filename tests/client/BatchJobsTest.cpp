// The job file read without a window: the settings and their defaults, the
// jobs with theirs, which jobs are skipped, and the file names that would
// leave the save folder.
#include "client/BatchJobs.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(BatchSettingsTest, SaveFolderCountsOnlyOnceAndOnlyAsAnExistingFolder) {
    const std::string noSlash = out.substr(0, out.size() - 1);
    const struct {
        const char* name;
        std::string body;
        std::string folder;
        std::string problem; // the start of the reason; "" : none
    } cases[] = {
        {"once", "<Savepath> " + out + " </Savepath>", out, ""},
        {"without its trailing slash", "<Savepath>" + noSlash + "</Savepath>", out, ""},
        {"nested anywhere", "<a><b><Savepath>" + out + "</Savepath></b></a>", out, ""},
        {"twice", "<Savepath>" + out + "</Savepath><x><Savepath>" + out + "</Savepath></x>", app,
         ""},
        {"empty", "<Savepath></Savepath>", app, ""},
        {"absent", "<Report/>", app, ""},
        // Named but unusable: refused, never the program folder in its place.
        {"a file", "<Savepath>" + dir.path() + "plain.txt</Savepath>", app, "保存目录不是文件夹："},
        {"missing folder", "<Savepath>" + dir.path() + "nowhere/</Savepath>", app,
         "保存目录不存在：" + dir.path() + "nowhere/"},
        {"a line break in its name", "<Savepath>" + out + "&#10;x</Savepath>", app,
         "保存目录含有控制字符：" + out + "\\x0Ax/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchSettings settings = ReadBatchSettings(Job(c.body), app);
        EXPECT_EQ(settings.SaveFolder, c.folder);
        EXPECT_EQ(settings.SaveFolderProblem.rfind(c.problem, 0), 0u) << settings.SaveFolderProblem;
        EXPECT_EQ(settings.SaveFolderProblem.empty(), c.problem.empty());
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

TEST(BatchJobsTest, SkippedRefusedAndRunJobs) {
    const std::string folder = "/data/out/";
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
    } cases[] = {
        {job(1, 2, "储能", "a.mht"), BatchJobVerdict::Run, "4"},
        {job(2, 2, "储能", "a.doc"), BatchJobVerdict::Run, "5"},
        {job(2, 6, "储能", "a.doc"), BatchJobVerdict::Run, "5"},
        {job(2, -1, "储能", "a.doc"), BatchJobVerdict::Run, "5"},
        {job(2, 2, "储能", gbkName.c_str()), BatchJobVerdict::Run, "5"},
        {job(3, 2, "储能", "a.doc"), BatchJobVerdict::Skip, ""},
        {job(0, 2, "储能", "a.doc"), BatchJobVerdict::Skip, ""},
        {job(2, 0, "储能", "a.doc"), BatchJobVerdict::Skip, ""},
        {job(2, 1, "储能", "a.doc"), BatchJobVerdict::Skip, ""},
        {job(2, 5, "储能", "a.doc"), BatchJobVerdict::Skip, ""},
        {job(2, 2, "", "a.doc"), BatchJobVerdict::Skip, ""},
        // A skipped job is not refused even with a bad name.
        {job(2, 1, "储能", "../a.doc"), BatchJobVerdict::Skip, ""},
        {job(2, 2, "储能", "../a.doc"), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", "..\\a.doc"), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", "sub/a.doc"), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", "/tmp/a.doc"), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", "C:a.doc"), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", ".."), BatchJobVerdict::Refuse, ""},
        {job(2, 2, "储能", ""), BatchJobVerdict::Refuse, ""},
    };
    for (const auto& c : cases) {
        const BatchJobCheck check = CheckBatchJob(c.job, folder);
        const std::string label = IntToStr(c.job.ReportFormat) + "/" + IntToStr(c.job.ReportClass) +
                                  "/" + c.job.ZT + "/" + c.job.ReportFName;
        EXPECT_EQ(check.Verdict, c.verdict) << label;
        EXPECT_EQ(check.RptFormat, c.format) << label;
        if (c.verdict == BatchJobVerdict::Run)
            EXPECT_EQ(check.File, folder + c.job.ReportFName) << label;
        else
            EXPECT_FALSE(check.Reason.empty()) << label;
    }
}

// Names the job file gives, read through the job file reader (entities
// decoded as the reader decodes them): each bad one is refused before its
// report runs, with a reason that names the fault on one line.
TEST_F(BatchSettingsTest, BadReportFileNamesAreRefusedWithTheirReason) {
    const std::string longAscii(256, 'n');
    std::string longChinese; // 90 characters: 180 bytes here, 270 bytes on disk
    for (int i = 0; i < 90; ++i)
        longChinese += "报";
    std::string fits; // 77 characters: 231 bytes on disk, the room of the temporary file left
    for (int i = 0; i < 77; ++i)
        fits += "报";
    const struct {
        const char* name;
        std::string written; // as the job file writes it
        std::string reason;  // the start of the reason; "" : the job runs
    } cases[] = {
        {"the folder itself", ".", "报告文件名不合法（须在保存目录之内）：."},
        {"the folder above", "..", "报告文件名不合法"},
        {"dots", "...", "报告文件名不合法"},
        {"a line break", "a&#10;b.doc", "报告文件名含有控制字符：a\\x0Ab.doc"},
        {"a carriage return", "a&#13;b.doc", "报告文件名含有控制字符：a\\x0Db.doc"},
        {"a tab", "a&#9;b.doc", "报告文件名含有控制字符："},
        {"DEL", "a&#127;b.doc", "报告文件名含有控制字符："},
        {"a path", "sub/a.doc", "报告文件名不合法"},
        {"longer than the file system allows", longAscii + ".doc",
         "报告文件名过长（260字节，最多231字节）"},
        {"too long for the writer's temporary file", std::string(228, 'n') + ".doc",
         "报告文件名过长（232字节，"},
        {"long only as stored", longChinese, "报告文件名过长（270字节，"},
        {"blanks only", "  ", "报告文件名为空"},
        {"just fits", fits, ""},
        {"a dot inside", "a.b.doc", ""},
        {"an ampersand", "R&amp;D.doc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchJobFile file = ReadBatchJobs(
            Job("<Report><ReportFName>" + c.written + "</ReportFName><ZT>储能</ZT></Report>"));
        ASSERT_EQ(file.Jobs.size(), 1u);
        const BatchJobCheck check = CheckBatchJob(file.Jobs[0], out);
        if (c.reason.empty()) {
            EXPECT_EQ(check.Verdict, BatchJobVerdict::Run) << check.Reason;
            EXPECT_EQ(check.File, out + file.Jobs[0].ReportFName);
            // It can be written.
            EXPECT_TRUE(WriteFileBytes(check.File, "x")) << check.File;
            continue;
        }
        EXPECT_EQ(check.Verdict, BatchJobVerdict::Refuse);
        EXPECT_EQ(check.Reason.rfind(c.reason, 0), 0u) << check.Reason;
        EXPECT_EQ(check.Reason.find_first_of(std::string("\0\r\n", 3)), std::string::npos);
    }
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

} // namespace
} // namespace korim
