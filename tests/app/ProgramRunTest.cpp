// The built korim program run as `make demo` runs it: from a copy of the
// build's program folder of the test's own, whose system.ini points at a
// stand-in service on a free port; the folder `make run` starts from is never
// written. A batch job file makes a web page saved as MHT and a Word report;
// a batch start that cannot go on ends within its budget with its reason on
// standard error. The program's home, cache and instance folders are the
// test's own.
#include "app/startup/Startup.h"
#include "client/SplashSteps.h"
#include "client/StartupState.h"
#include "common/files/FileVersion.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Picture.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/Xml.h"
#include "platform/gui/SingleInstance.h"
#include "tests/support/HeldRequests.h"
#include "tests/support/NamedCases.h"
#include "tests/support/OfficeProgram.h"
#include "tests/support/ProgramFolderCopy.h"
#include "tests/support/ReportFaults.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "testservice/ChartPicture.h"
#include "testservice/ClassicReplies.h"
#include "testservice/ConfigFiles.h"
#include "testservice/HostileAnswers.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/StartOptions.h"
#include <csignal>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

namespace fs = std::filesystem;

// Where `make run` starts the program: the program folder of the build.
const std::string ProgramFolder = KORIM_PROGRAM_DIR;
const std::string BuiltProgram = KORIM_PROGRAM;

// A batch start that cannot go on ends well within this.
constexpr auto StartBudget = std::chrono::seconds(60);
// Two reports against the local stand-in: 240 s with sixteen tests on two
// cores, 400 s on a machine whose load was a hundred. A kill at the budget
// takes the threads' stacks first (up to a minute), within CTest's ten.
constexpr auto ReportBudget = std::chrono::seconds(480);

std::set<std::string> TempReports(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(ToSystemPath(folder), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("TempRpt", 0) == 0)
            names.insert(name);
    }
    return names;
}

// What a test can see of a file from outside: whether it is there, its
// bytes and when it was last written. Equal stamps: nobody wrote it between.
struct FileStamp {
    std::optional<std::string> bytes;
    fs::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& file) {
    std::error_code absent;
    return {ReadFileBytes(file), fs::last_write_time(ToSystemPath(file), absent)};
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(ToSystemPath(path).c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

class ProgramRunTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The test target depends on the program: without it the build
        // failed (a link error, say), which no test here may pass over.
        ASSERT_TRUE(FileExists(BuiltProgram)) << "the korim program is not built: " << BuiltProgram;
        programIni_ = StampOf(ProgramFolder + "system.ini");
        copy_.emplace(ProgramFolder);
        home_ = dir_.path() + "home";
        runtime_ = dir_.path() + "run";
        ASSERT_TRUE(ForceDirectories(home_));
        ASSERT_TRUE(ForceDirectories(runtime_));
        ::chmod(runtime_.c_str(), 0700);
        reports_ = dir_.path() + "reports/";
        ASSERT_TRUE(ForceDirectories(reports_));
        PointHostsAt(service.hostAndPort());
    }

    void TearDown() override {
        if (copy_)
            ExpectProgramFolderUntouched();
        ServiceFixture::TearDown();
    }

    // The copy's system.ini: every host at that address, automatic login,
    // one try per request; `isShow`: more lines of [IsShow].
    void PointHostsAt(const std::string& host, const std::string& extra = {},
                      const std::string& isShow = {}) {
        std::string ini = "[IsShow]\r\nautoUpdate=1\r\nmaxErrCount=1\r\nautoLogin=2\r\n"
                          "loadType=0\r\nReportType=2\r\n" +
                          isShow + "[proxy]\r\nuseProxy=0\r\n[Service]\r\n";
        for (const char* key : {"ServiceHost", "SecondServiceHost", "ChartHost", "PictureHost",
                                "NetworkHost", "SiteHost", "ConfigServer", "UpdateServer"})
            ini += std::string(key) + "=" + host + "\r\n";
        ASSERT_TRUE(WriteFileBytes(copy_->SystemIni(), ini + extra));
    }

    // A job file of a topic report saved as MHT and one as a Word document,
    // or of the Word document only.
    std::string JobFile(const std::string& reports, bool wordOnly = false) {
        const std::string file = dir_.path() + "jobs.xml";
        const std::string job = [&] {
            std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs><Savepath>" +
                               reports + "</Savepath>";
            std::vector<std::pair<const char*, const char*>> reportsOf{{"topic.doc", "2"}};
            if (!wordOnly)
                reportsOf.insert(reportsOf.begin(), {"topic.mht", "1"});
            for (const auto& [name, format] : reportsOf)
                text += std::string("<Report><ReportFName>") + name +
                        "</ReportFName><ReportFormat>" + format +
                        "</ReportFormat><ReportClass>2</ReportClass><ZT>储能</ZT><JJ></JJ>"
                        "<XK></XK><RW></RW><JG></JG></Report>";
            return text + "</Jobs>";
        }();
        EXPECT_TRUE(WriteFileBytes(file, job));
        return file;
    }

    struct Run {
        // -1: it did not end by itself; the output then ends with a line
        // that says how it ended (a signal, or the budget, with the threads'
        // stacks).
        int status = -1;
        std::string output;
    };

    // The programs' home, cache and instance folders are the test's own,
    // unless the test puts other values over them.
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment{"HOME=" + home_,
                                             "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=" + runtime_,
                                             "QT_QPA_PLATFORM=offscreen"};
        if (::geteuid() == 0)
            environment.emplace_back("QTWEBENGINE_DISABLE_SANDBOX=1");
        for (const std::string& over : environmentOver_) {
            const std::string name = over.substr(0, over.find('=') + 1);
            std::erase_if(environment,
                          [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
            environment.push_back(over);
        }
        return environment;
    }

    Run RunKorim(const std::vector<std::string>& args, std::chrono::seconds budget) {
        std::vector<std::string> command{Program()};
        command.insert(command.end(), args.begin(), args.end());
        const std::string log = dir_.path() + "korim.log";
        Run run;
        run.status = test::RunProgram(command, log, budget, Environment(), workingFolder_);
        run.output = ReadFileBytes(log).value_or("");
        ExpectProgramFolderUntouched();
        return run;
    }

    // The folder `make run` starts from keeps its settings as they were.
    void ExpectProgramFolderUntouched() const {
        EXPECT_TRUE(StampOf(ProgramFolder + "system.ini") == programIni_)
            << "the program folder's system.ini was written";
    }

    // The built program in the test's copy of the program folder.
    std::string Program() const { return copy_->path() + ExtractFileName(BuiltProgram); }
    std::string Cache() const { return home_ + "/.cache/korim"; }
    std::string InstanceFolderOfRuns() const { return runtime_ + "/korim/"; }

    test::TempDir dir_;
    FileStamp programIni_;
    std::optional<test::ProgramFolderCopy> copy_;
    std::string home_;
    std::string runtime_;
    std::string reports_;
    // "NAME=value" entries put over Environment()'s, and the folder the
    // program starts in ("": the test's).
    std::vector<std::string> environmentOver_;
    std::string workingFolder_;
};

// The runs that take minutes each are suites of their own: each suite is one
// CTest entry with its own time limit.
class ProgramPictureRunTest : public ProgramRunTest {};
class ProgramPageRunTest : public ProgramRunTest {};
class ProgramServiceRunTest : public ProgramRunTest {};
class ProgramHomeRunTest : public ProgramRunTest {};

TEST_F(ProgramRunTest, ABatchRunWritesItsMhtAndWordReports) {
    // The program folder `make run` starts is the one that holds the
    // templates; the copy holds them too.
    ASSERT_EQ(ExtractFilePath(BuiltProgram), ProgramFolder);
    ASSERT_TRUE(FileExists(copy_->path() + "projmodel/WordKjcx.doc"));
    const std::set<std::string> before = TempReports(copy_->path() + "projtemp/");

    const Run run = RunKorim({"QR", JobFile(reports_)}, ReportBudget);
    EXPECT_EQ(run.status, 0) << run.output;
    // Both saved, and nothing said to be missing.
    const std::string said = Utf8Decode(run.output);
    for (const char* job : {"批量执行：2_1 已保存", "批量执行：2_2 已保存"})
        EXPECT_NE(said.find(job), std::string::npos) << job << "\n" << said;
    EXPECT_EQ(said.find("报告不完整"), std::string::npos) << said;
    const std::optional<std::string> mht = ReadFileBytes(reports_ + "topic.mht");
    const std::optional<std::string> doc = ReadFileBytes(reports_ + "topic.doc");
    ASSERT_TRUE(mht) << run.output;
    ASSERT_TRUE(doc) << run.output;
    EXPECT_NE(mht->find("MIME-Version"), std::string::npos);
    XmlDocument word;
    ASSERT_TRUE(word.LoadFromFile(reports_ + "topic.doc")) << word.ErrorText();
    EXPECT_NE(Pos("储能", word.Node().Text()), 0u);

    // The run's page files are gone with it; its working folders are private,
    // its reports as any file the user saves.
    EXPECT_EQ(TempReports(copy_->path() + "projtemp/"), before);
    EXPECT_EQ(ModeOf(Cache()), 0700u);
    EXPECT_EQ(ModeOf(Cache() + "/tmp"), 0700u);
    const mode_t umask = ::umask(022);
    ::umask(umask);
    EXPECT_EQ(ModeOf(reports_ + "topic.doc"), 0666u & ~umask);
}

// Cluster answers that name their format but cannot be read (every name ends
// in "]]>&<", written into its CDATA unescaped) are no answers of "no terms":
// the report is kept, its parts without data read "未取得数据" in the
// document, standard error names them and the status says the report is
// incomplete.
TEST_F(ProgramServiceRunTest, UnreadableClusterAnswersMakeAnIncompleteReport) {
    service.setFault("/es/RMSClusterFactory.ashx", ServiceFault::BrokenCData());
    const Run run = RunKorim({"QR", JobFile(reports_, true)}, ReportBudget);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("报告不完整，有")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("数据聚类失败")), std::string::npos) << run.output;
    const std::optional<std::string> doc = ReadFileBytes(reports_ + "topic.doc");
    ASSERT_TRUE(doc) << run.output;
    XmlDocument word;
    ASSERT_TRUE(word.LoadFromFile(reports_ + "topic.doc")) << word.ErrorText();
    EXPECT_NE(Pos("未取得数据", word.Node().Text()), 0u);
}

// A job the service refuses every section of got no data: the program writes
// no document, says that nothing could be had and why, and ends with the
// status of a report the service left incomplete.
TEST_F(ProgramServiceRunTest, AJobThatGetsNoDataWritesNoDocument) {
    for (const char* path : {"/es/DataFactory.ashx", "/es/RMSClusterFactory.ashx"})
        service.setFault(path, ServiceFault::HttpStatus(503));
    const Run run = RunKorim({"QR", JobFile(reports_, true)}, ReportBudget);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("报告未生成：未能取得任何数据（")), std::string::npos)
        << run.output;
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// Each part of a topic report that could not be had, as batch mode tells it
// of an MHT archive (job 2_1) and a Word report (job 2_2) of the same fault:
// a gap line per job naming each missing part once, and the status of an
// incomplete report (a run without gaps is the first test here). (Two
// sections the wait gives up on take five minutes of the program's clock,
// which the in-process batch tests run fast.)
struct ProgramPartsCase {
    const char* name;
    test::PartsFault fault;
    const char* mht;  // what job 2_1's gap line says after "报告不完整，"
    const char* word; // and job 2_2's
};

const ProgramPartsCase ProgramPartsCases[] = {
    {"count", test::PartsFault::CountFails, "有1个部分未取得数据：k2.1.3",
     "有2个部分未取得数据：k2.1.3，k3.3.6"},
    {"cluster", test::PartsFault::ClusterFails, "有1个部分未取得数据：k3.1.3",
     "有1个部分未取得数据，有1幅图表未能生成：k3.1.3"},
    // The recommendation tables lack the conference papers' ranking; the
    // page shows the persons' ranking that comes with it (k3.3.5) without
    // data too, and names it.
    {"ranking", test::PartsFault::RankingFails, "有4个部分未取得数据：k3.3.4，k9.2，k9.3，k3.3.5",
     "有3个部分未取得数据：k3.3.4，k9.2，k9.3"},
    {"charts", test::PartsFault::ChartsRefused, "幅图表未能生成：k2.1.b", "幅图表未能生成：k2.1.b"},
};

class ProgramPartsRunTest : public ProgramRunTest,
                            public ::testing::WithParamInterface<ProgramPartsCase> {};

TEST_P(ProgramPartsRunTest, EachJobNamesWhatItLacksAndTheStatusSaysSo) {
    const ProgramPartsCase& c = GetParam();
    const test::ScopedPartsFault fault(service, c.fault);
    const Run run = RunKorim({"QR", JobFile(reports_)}, ReportBudget);
    const std::string said = Utf8Decode(run.output);
    EXPECT_TRUE(FileExists(reports_ + "topic.mht")) << said;
    EXPECT_TRUE(FileExists(reports_ + "topic.doc")) << said;
    EXPECT_EQ(run.status, 2) << said;
    for (const auto& [job, gaps] : {std::pair{"2_1", c.mht}, std::pair{"2_2", c.word}}) {
        const std::string head = std::string("批量执行：") + job + " 报告不完整，";
        const size_t at = said.find(head);
        ASSERT_NE(at, std::string::npos) << head << "\n" << said;
        const std::string line = said.substr(at, said.find('\n', at) - at);
        EXPECT_NE(line.find(gaps), std::string::npos) << line;
        // Each part once.
        const std::string colon = "：";
        std::vector<std::string> codes = Split(line.substr(line.rfind(colon) + colon.size()), "，");
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramPartsRunTest, ::testing::ValuesIn(ProgramPartsCases),
                         test::CaseName());

// Every box of a start that cannot go on is said on standard error and the
// program ends within its budget with the status of its reason.
TEST_F(ProgramRunTest, ABatchStartThatCannotGoOnEndsWithItsReason) {
    const std::string jobs = JobFile(reports_);

    // No job file.
    Run run = RunKorim({"QR", dir_.path() + "missing.xml"}, StartBudget);
    EXPECT_EQ(run.status, ExitJobFileMissing) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("任务文件不存在或无法读取")), std::string::npos)
        << run.output;

    // An account the service does not know.
    PointHostsAt(service.hostAndPort(), "[Account]\r\nuid=42\r\n");
    run = RunKorim({"QR", jobs}, StartBudget);
    EXPECT_EQ(run.status, ExitStartFailed) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("对不起，登录失败")), std::string::npos) << run.output;

    // No service: every host on a port nobody listens on.
    TestService closed;
    closed.start();
    const std::string closedHost = closed.hostAndPort();
    closed.stop();
    PointHostsAt(closedHost);
    run = RunKorim({"QR", jobs}, StartBudget);
    EXPECT_EQ(run.status, ExitStartFailed) << run.output;
    // With the configuration the run before downloaded kept, the start goes on to
    // the account, which cannot be had either.
    EXPECT_NE(run.output.find(Utf8Encode("连接服务器出错")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("登录失败")), std::string::npos) << run.output;
    // The first failure to reach the service is told at once, before the
    // kept configuration's box.
    const size_t told = run.output.find(Utf8Encode("无法连接服务器 " + closedHost + "（"));
    EXPECT_NE(told, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("），正在重试"), told), std::string::npos) << run.output;
    EXPECT_LT(told, run.output.find(Utf8Encode("连接服务器出错，继续使用上次下载的配置文件")))
        << run.output;

    // Another korim of this user runs.
    PointHostsAt(service.hostAndPort());
    SingleInstance first(InstanceLockName, InstanceFolderOfRuns());
    ASSERT_TRUE(first.Acquire());
    run = RunKorim({"QR", jobs}, StartBudget);
    EXPECT_EQ(run.status, ExitAlreadyRunning) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("KORIM已经运行！")), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// A fresh program folder (no configuration of an earlier start) on a service
// nobody listens at: the start ends at once, so it promises no retry. Its
// box says why, with the service it could not reach.
TEST_F(ProgramRunTest, AFreshStartOnADeadServiceTellsNoRetryThatDoesNotCome) {
    TestService closed;
    closed.start();
    const std::string closedHost = closed.hostAndPort();
    closed.stop();
    PointHostsAt(closedHost);
    const Run run = RunKorim({"QR", JobFile(reports_)}, StartBudget);
    EXPECT_EQ(run.status, ExitStartFailed) << run.output;
    const size_t failed = run.output.find(Utf8Encode("连接服务器出错！"));
    ASSERT_NE(failed, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("无法连接服务器 " + closedHost + "（"), failed),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("可能是网络连接问题"), failed), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(Utf8Encode("正在重试")), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// The parent of a process, by its /proc entry; 0 when it is gone.
int ParentOf(int pid) {
    const std::string status =
        ReadFileBytes("/proc/" + std::to_string(pid) + "/status").value_or("");
    const size_t at = status.find("PPid:");
    return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + 5);
}

// The executables that run from the file, by their /proc entries. A process
// the program forked that has not yet become the program it starts (the
// browser's helper, say) still shows the program's file: such a child of
// another one found is not counted.
std::vector<int> ProcessesOf(const std::string& file) {
    std::vector<int> pids;
    std::error_code ignored;
    const fs::path wanted = fs::weakly_canonical(ToSystemPath(file), ignored);
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) == wanted)
            pids.push_back(std::stoi(name));
    }
    const std::vector<int> found = pids;
    std::erase_if(pids, [&](int pid) {
        return std::find(found.begin(), found.end(), ParentOf(pid)) != found.end();
    });
    return pids;
}

// Two real starts of the program: the first held in its start-up (the
// service holds the account's answer until the second start has ended), a
// second start meanwhile ends with status 11 and its box on standard error,
// and asks the service nothing; the first goes on through its start-up to its
// own batch run, which refuses its one job (a file outside the save folder)
// and ends with status 1.
TEST_F(ProgramRunTest, ASecondStartLeavesTheFirstInItsStartUpAlone) {
    const std::string accountPath = "/es/UserFactory.ashx";
    service.setFault(accountPath, ServiceFault::FreezeService().times(1));
    const auto requestTypes = [&] {
        std::vector<std::string> types;
        for (const ServiceRequest& request : service.requestsTo(accountPath))
            types.push_back(request.field("type"));
        return types;
    };
    const std::string jobs = dir_.path() + "refused.xml";
    ASSERT_TRUE(WriteFileBytes(
        jobs, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs><Savepath>" + reports_ +
                  "</Savepath><Report><ReportFName>../outside.doc</ReportFName><ReportFormat>2"
                  "</ReportFormat><ReportClass>2</ReportClass><ZT>储能</ZT></Report></Jobs>"));
    std::optional<Run> first;
    std::atomic<bool> firstEnded{false};
    std::thread firstRun([&] {
        first = RunKorim({"QR", jobs}, ReportBudget);
        firstEnded = true;
    });
    while (!service.frozen() && !firstEnded)
        Sleep(100);
    const bool inStartUp = service.frozen();
    Run second;
    if (inStartUp) {
        const std::string log = dir_.path() + "second.log";
        second.status =
            test::RunProgram({Program(), "QR", JobFile(reports_)}, log, StartBudget, Environment());
        second.output = ReadFileBytes(log).value_or("");
    }
    service.freeze(false);
    firstRun.join();

    ASSERT_TRUE(inStartUp) << "the first start never asked for its account";
    EXPECT_EQ(second.status, ExitAlreadyRunning) << second.output;
    EXPECT_NE(second.output.find(Utf8Encode("KORIM已经运行！")), std::string::npos)
        << second.output;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 1) << first->output;
    EXPECT_EQ(first->output.find(Utf8Encode("KORIM已经运行！")), std::string::npos)
        << first->output;
    EXPECT_NE(first->output.find("outside.doc"), std::string::npos) << first->output;
    EXPECT_EQ(requestTypes(), std::vector<std::string>{"sg"});
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// The start-up of the client, run here on the copy, asking the user to update
// and starting the copy's updater (korimliveup "0 0") as the client does, in
// the test's home and instance folders, and waiting for it to end.
class UpdatingSplash : public SplashWindow {
public:
    UpdatingSplash(std::vector<std::string> environment, std::string log)
        : environment_(std::move(environment)), log_(std::move(log)) {}
    void ShowStep(const std::string&) override {}
    bool EditProxy(const std::string&, int) override { return false; }
    bool StartUpdater() override {
        ++updaterStarts;
        updaterStatus = test::RunProgram({AppPath.Get() + UpdaterFileName, "0", "0"}, log_,
                                         std::chrono::seconds(120), environment_);
        return updaterStatus == 0;
    }
    void ShowHelpPage() override {}
    void ShowNewsPage() override {}

    int updaterStarts = 0;
    int updaterStatus = -1;

private:
    std::vector<std::string> environment_;
    std::string log_;
};

// `make run OFFER_UPDATE=1` as a user takes it: the stand-in offers an update
// one build newer, the user accepts, the built updater fetches, checks and
// runs the package and starts the client again; at the next start the same
// update is not offered, and the client says the version it has.
TEST_F(ProgramRunTest, AnAcceptedUpdateRestartsTheClientAndIsNeverOfferedAgain) {
    test::ScopedSettings settings;
    AppPath.Set(copy_->path());
    UpdateTempDir.Set(copy_->path() + "updatetemp/");
    ASSERT_TRUE(ForceDirectories(UpdateTempDir.Get()));
    LoadSystemSettings(copy_->SystemIni());
    const std::string client = copy_->path() + ExtractFileName(BuiltProgram);
    const std::string log = dir_.path() + "korimliveup.log";
    UpdatingSplash splash(Environment(), log);
    {
        PromptScript prompts;
        prompts.QueueAnswer(PromptAnswer::Ok);
        EXPECT_EQ(DownloadConfigFiles(splash, false), SplashGoOn::EndProgram);
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].Text, "检测到新版本，现在升级？");
    }
    ASSERT_EQ(splash.updaterStatus, 0) << ReadFileBytes(log).value_or("");
    EXPECT_TRUE(FileExists(UpdateTempDir.Get() + "korimUpdate.installed"));
    // The updater started the client again before it ended.
    const std::vector<int> restarted = ProcessesOf(client);
    EXPECT_EQ(restarted.size(), 1u);
    for (int pid : restarted)
        ::kill(pid, SIGKILL);
    const std::string offered = standin::OfferedVersionText();

    // The next start: the same offer, no question, the updated version shown.
    PromptScript prompts;
    UpdatingSplash next(Environment(), log);
    EXPECT_EQ(DownloadConfigFiles(next, false), SplashGoOn::Yes);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(next.updaterStarts, 0);
    EXPECT_EQ(FileVersionText.Get(), offered);
    EXPECT_EQ(ReadIniValue(UpdateTempDir.Get() + "korimlu.ini", "Ver", "Ver"), offered);
}

// A service that accepts every connection and answers nothing: the batch
// start ends about a minute after the service's last byte (the program runs
// on real time here) with status 12 and the reason on standard error, where
// it used to wait for hours without a word.
TEST_F(ProgramServiceRunTest, AFrozenServiceEndsABatchStartInAboutAMinute) {
    service.freeze(true);
    const auto began = std::chrono::steady_clock::now();
    const Run run = RunKorim({"QR", JobFile(reports_)}, std::chrono::seconds(180));
    const auto took = std::chrono::steady_clock::now() - began;
    service.freeze(false);
    EXPECT_EQ(run.status, ExitStartFailed) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("连接服务器出错")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(
                  Utf8Encode("无法连接服务器 " + service.hostAndPort() + "：连续60秒没有应答")),
              std::string::npos)
        << run.output;
    // The minute is the program's own; the rest is a loaded machine's room.
    EXPECT_GE(took, std::chrono::seconds(60));
    EXPECT_LT(took, std::chrono::seconds(150));
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// A job over its time limit while the service holds the requests it sent
// (the topic's expansion and every search after it): the stop ends them at
// once, so the job fails right at its limit and the program ends, not half a
// minute later when a stopped run that does not end is given up.
TEST_F(ProgramRunTest, AJobOverItsLimitEndsWithTheRequestsItSent) {
    // Room for the run's first page and pause before its expansion goes out.
    constexpr int LimitSeconds = 12;
    PointHostsAt(service.hostAndPort(),
                 "[Batch]\r\nJobTimeLimit=" + std::to_string(LimitSeconds) + "\r\n");
    const auto held = std::make_shared<test::HeldRequests>();
    service.handle("/es/DataFactory.ashx", [held](const ServiceRequest& r) {
        if (r.hasField("qstr"))
            held->Hold();
        return standin::DataFactoryReply(r);
    });
    const Run run = RunKorim({"QR", JobFile(reports_, true)}, std::chrono::seconds(180));
    const auto ended = std::chrono::steady_clock::now();
    held->Release();
    const auto first = held->FirstHeldAt();
    const std::string said = Utf8Decode(run.output);
    EXPECT_EQ(run.status, 1) << said;
    ASSERT_TRUE(first.has_value()) << said;
    EXPECT_NE(said.find("批量执行：1_1 超时，已停止"), std::string::npos) << said;
    EXPECT_NE(said.find("批量执行：1_1 失败：未在限定时间内完成"), std::string::npos) << said;
    // What is left of the limit, then moments; a stopped run that does not
    // end is waited for thirty seconds more.
    EXPECT_LT(ended - *first, std::chrono::seconds(LimitSeconds + 15)) << said;
    EXPECT_EQ(said.find("数据检索失败"), std::string::npos) << said;
    EXPECT_FALSE(FileExists(reports_ + "topic.doc"));
}

// A run killed in the middle of a Word report leaves its section documents
// and report pages; the next start of the program takes them away, and that
// run leaves nothing of its own behind.
TEST_F(ProgramRunTest, TheNextStartRemovesWhatAKilledRunLeft) {
    // The cluster answers never come: the first run stays in its report.
    service.setFault("/es/RMSClusterFactory.ashx", ServiceFault::Delay(120000));
    const std::string jobs = JobFile(reports_, true);
    const std::string work = Cache() + "/tmp/";
    std::optional<Run> killed;
    std::thread first([&] { killed = RunKorim({"QR", jobs}, ReportBudget); });
    // Kill it once it has written section documents: its working folder is
    // named by its process id.
    std::string left;
    const auto deadline = std::chrono::steady_clock::now() + ReportBudget;
    while (left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::error_code none;
        for (const auto& folder : fs::directory_iterator(ToSystemPath(work), none))
            for (const auto& file : fs::directory_iterator(folder.path(), none))
                if (file.path().extension() == ".doc")
                    left = folder.path().string();
        Sleep(100);
    }
    ASSERT_FALSE(left.empty()) << "no section document was written";
    ::kill(std::stoi(fs::path(left).filename().string()), SIGKILL);
    first.join();
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->status, -1) << killed->output;
    EXPECT_NE(killed->output.find("(killed by SIGKILL after "), std::string::npos)
        << killed->output;
    ASSERT_TRUE(fs::exists(left));
    const std::set<std::string> pages = TempReports(copy_->path() + "projtemp/");

    service.clearFault("/es/RMSClusterFactory.ashx");
    const Run next = RunKorim({"QR", jobs}, ReportBudget);
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_TRUE(FileExists(reports_ + "topic.doc"));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(TempReports(copy_->path() + "projtemp/").empty()) << pages.size();
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(ToSystemPath(work), none))
        ADD_FAILURE() << "left: " << entry.path();
}

// A person closes the window while a report runs and forces the close (the
// window driven from inside the built program): the program ends within
// seconds of the answer, as a close with nothing running ends it: status 0,
// one sign-off, its working files gone. The service holds the report's
// searches and clusterings, and the window is closed once it holds one.
TEST_F(ProgramRunTest, AForcedCloseWhileAReportRunsEndsTheProgram) {
    auto held = std::make_shared<test::HeldRequests>();
    const std::string cue = dir_.path() + "held";
    for (const auto& [path, reply] :
         {std::pair{"/es/DataFactory.ashx", &standin::ClassicSearchReply},
          std::pair{"/es/RMSClusterFactory.ashx", &standin::SectionClusterReply}})
        service.handle(path, [held, cue, reply](const ServiceRequest& request) {
            EXPECT_TRUE(WriteFileBytes(cue, "")) << cue;
            held->Hold();
            return reply(request);
        });
    environmentOver_.push_back("KORIM_CLOSE_DRIVER_CUE=" + cue);
    standin::ApplyUpdateOffer(service, false);
    // The window's start pages come from the stand-in too.
    PointHostsAt(service.hostAndPort(), "NewsHost=" + service.hostAndPort() +
                                            "\r\nAcademicHost=" + service.hostAndPort() + "\r\n");
    environmentOver_.push_back(std::string("LD_PRELOAD=") + KORIM_CLOSE_DRIVER);
    const Run run = RunKorim({}, StartBudget * 3);
    const auto ended = std::chrono::steady_clock::now();
    held->Release();

    ASSERT_EQ(run.status, 0) << run.output;
    const std::string answer = "close-driver: answered the forced close with OK at ";
    const size_t at = run.output.find(answer);
    ASSERT_NE(at, std::string::npos) << "the window was not closed as planned:\n" << run.output;
    const std::chrono::steady_clock::time_point answered{
        std::chrono::nanoseconds(std::stoll(run.output.substr(at + answer.size())))};
    EXPECT_LT(ended - answered, std::chrono::seconds(20)) << run.output;
    EXPECT_GT(held->Held(), 0) << "no search was under way when the window closed";
    std::vector<std::string> signOffs;
    for (const ServiceRequest& request : service.requestsTo("/es/UserFactory.ashx"))
        if (request.field("type") == "od")
            signOffs.push_back(request.field("type"));
    EXPECT_EQ(signOffs.size(), 1u);
    EXPECT_TRUE(TempReports(copy_->path() + "projtemp/").empty());
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(ToSystemPath(Cache() + "/tmp/"), none))
        ADD_FAILURE() << "left: " << entry.path();
}

// A relative HOME or XDG_CACHE_HOME names no folder of the program's: a run
// started with them makes nothing below the folder it was started in (its
// cache is in the account's home folder) and writes its report as always.
TEST_F(ProgramRunTest, RelativeHomeAndCacheFoldersAreNeverUsed) {
    const std::string work = dir_.path() + "work/";
    ASSERT_TRUE(ForceDirectories(work));
    workingFolder_ = work;
    environmentOver_ = {"HOME=home", "XDG_CACHE_HOME=cache"};
    const Run run = RunKorim({"QR", JobFile(reports_, true)}, ReportBudget);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(FileExists(reports_ + "topic.doc")) << run.output;
    std::error_code none;
    for (const auto& entry : fs::recursive_directory_iterator(ToSystemPath(work), none))
        ADD_FAILURE() << "made below the working folder: " << entry.path();
}

// An account whose home folder does not exist (as "/nonexistent") keeps its
// working files in a private folder of its own in /tmp, whether or not the
// home could be made: the batch job writes its sections and its report,
// names no file it could not write, and makes no home folder.
TEST_F(ProgramHomeRunTest, AHomeThatDoesNotExistKeepsTheWorkingFilesInTmp) {
    ASSERT_TRUE(WriteFileBytes(dir_.path() + "file", "no folder"));
    const std::string own = "/tmp/korim-" + std::to_string(::geteuid()) + "/korim";
    // Below a file no one can make the home; beside the test's files, the
    // superuser could.
    for (const std::string& missing :
         {dir_.path() + "file/nonexistent", dir_.path() + "nonexistent"}) {
        SCOPED_TRACE(missing);
        environmentOver_ = {"HOME=" + missing};
        const Run run = RunKorim({"QR", JobFile(reports_, true)}, ReportBudget);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(FileExists(reports_ + "topic.doc")) << run.output;
        EXPECT_EQ(run.output.find(missing), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(missing));
        for (const std::string& folder : {own, own + "/tmp"}) {
            struct stat info {};
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            EXPECT_EQ(info.st_uid, ::geteuid()) << folder;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
        }
        ASSERT_TRUE(DeleteFile(reports_ + "topic.doc"));
    }
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every chart picture the service draws is served broken, one fault after the
// other: the chart cut short at the source, the PNG signature followed by
// junk, and a picture twice the size the program takes that begins with the
// signature. Both reports are kept without any of them, each says how many it
// lacks, and the status is 2. Peak resident size of korim in this run,
// measured from its /proc/<pid>/status (VmHWM): 199 MB, against 149 MB for
// the same jobs with good pictures; before the size limit, pictures of 50 MB
// took it to 1.6 GB. A bigger picture shows no more: the program stops
// reading at its limit, but the report page's browser reads every byte the
// test's service makes, and six of 50 MB a report took minutes of a loaded
// machine, past the run's budget.
TEST_F(ProgramPictureRunTest, BrokenAndOversizedPicturesAreLeftOutOfBothReports) {
    constexpr size_t Oversized = 2 * MaxPictureBytes;
    const std::string signature = "\x89PNG\r\n\x1A\n";
    std::atomic<int> charts{0};
    service.handle("/makepng/ChartTelerikXml.aspx", [&](const ServiceRequest& request) {
        const std::string picture =
            "/makepng/KorimPng/" + request.field("fvKorimID") + "/" + request.field("fvFileName");
        const std::string png = standin::DrawChartPng(standin::ChartDrawingOf(
            request.field("fvType"), request.field("fvTitleCaption"), request.field("fvXmlStr"),
            request.field("fvChartWidth"), request.field("fvChartHight"),
            request.field("fvPlotLeft"), request.field("fvPlotRight")));
        service.serveBytes(picture, png, "image/png");
        switch (charts++ % 3) {
        case 0:
            service.setFault(picture, ServiceFault::CutAnswer(png.size() / 2));
            break;
        case 1:
            service.setFault(picture,
                             ServiceFault::RawReply(signature + std::string(png.size(), 'x')));
            break;
        default:
            service.setFault(picture, ServiceFault::HugeBody(Oversized, false, signature));
        }
        ServiceReply reply;
        reply.body = picture;
        return reply;
    });

    const Run run = RunKorim({"QR", JobFile(reports_)}, ReportBudget);

    EXPECT_EQ(run.status, 2) << run.output;
    ASSERT_GT(charts.load(), 3);
    const std::string mht = ReadFileBytes(reports_ + "topic.mht").value_or("");
    const std::string doc = ReadFileBytes(reports_ + "topic.doc").value_or("");
    ASSERT_FALSE(mht.empty()) << run.output;
    ASSERT_FALSE(doc.empty()) << run.output;
    EXPECT_EQ(mht.find("Content-Type: image/"), std::string::npos);
    EXPECT_EQ(doc.find("<w:binData"), std::string::npos);
    EXPECT_LT(mht.size() + doc.size(), 8u * 1024 * 1024);
    EXPECT_NE(run.output.find(Utf8Encode("2_1 报告不完整")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("个图片或资源未能取得，未存入档案")), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("2_2 报告不完整")), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("幅图表未能生成")), std::string::npos) << run.output;
}

// A report page whose script floods alert dialogs and then never ends (a
// fragment of the service's) fails its job once it has made no progress for
// three minutes, with its reason; the dialogs take one line and one count,
// and the next job runs.
TEST_F(ProgramPageRunTest, AReportPageThatNeverLoadsFailsItsJobAndItsDialogsAreToldOnce) {
    constexpr int Dialogs = 20000;
    standin::ServeScriptedAnswers(service, "var n=0;for(;;){if(n<" + std::to_string(Dialogs) +
                                               "){n++;alert('flood');}}");
    const auto began = std::chrono::steady_clock::now();
    const Run run = RunKorim({"QR", JobFile(reports_)}, std::chrono::seconds(900));
    const auto took = std::chrono::steady_clock::now() - began;

    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("2_1 失败：报告页面3分钟没有载入进展")), std::string::npos)
        << run.output;
    EXPECT_FALSE(FileExists(reports_ + "topic.mht"));
    EXPECT_TRUE(FileExists(reports_ + "topic.doc")) << run.output;
    EXPECT_EQ(Occurrences(run.output, Utf8Encode("alert对话框已由程序应答（确定）：flood")), 1u)
        << run.output;
    EXPECT_NE(run.output.find(Utf8Encode("个对话框，均已由程序应答，不再逐一列出")),
              std::string::npos)
        << run.output;
    EXPECT_LT(Occurrences(run.output, "\n"), 300u) << run.output.size();
    EXPECT_LT(took, std::chrono::seconds(900));
}

} // namespace
} // namespace korim
