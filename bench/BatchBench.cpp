// One topic report made by korim in batch mode against the stand-in service,
// which answers every request of the report service after a set latency. The
// figure is the job's wall time (from its start line to its saved line on
// korim's standard error) divided by the floor: the pauses and polls the
// report code waits for whatever the service does, computed from the
// constants the code waits by.
//
// And a job file of 2 000 jobs that are skipped or refused: the time of the
// run, the rate of its first and last quarter of jobs (flat when a job costs
// the same however many came before it) and korim's peak resident size.
#include "common/mainwindow/MainWindow.h"
#include "common/service/ServicePoster.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestService.h"
#include "wordreports/WordReportFrame.h"
#include "wordreports/WordReportTables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <poll.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int RequestLatencyMs = 20;
// A job that has not ended by then is taken as hung.
constexpr auto JobLimit = std::chrono::minutes(10);

// Batch format 1 is the picture-chart web page, 2 the Word document.
std::string RptFormatOf(int batchFormat) {
    return batchFormat == 1 ? korim::FormatHtmlPictures : korim::FormatWord;
}

// The waits a topic report of the batch format cannot do without.
int64_t FloorMs(int batchFormat) {
    const std::string format = RptFormatOf(batchFormat);
    // The run shows its first page and its finished report after a pause each.
    int64_t ms =
        static_cast<int64_t>(korim::MainWindow::RefreshWaitMs(korim::RunStartPercent, format) +
                             korim::MainWindow::RefreshWaitMs(korim::RunEndPercent, format));
    if (batchFormat == 1) {
        const auto sections = static_cast<int64_t>(korim::TopicPictureReport().plan.rows.size());
        // The last section starts as the launch ends and needs at least one
        // request's time, so the wait for the first wave polls at least once.
        ms += sections * korim::SectionStartPauseMs +
              korim::FinishedWaitFor(static_cast<int>(sections)).pollMs;
    } else {
        const korim::WordReportKind& kind = korim::TopicWordReport();
        const auto sections = static_cast<int64_t>(kind.plan.rows.size());
        // Rows that may start no thread still pause; each full batch of
        // started threads is polled at least once, its last thread being new.
        const int64_t threads = sections - static_cast<int64_t>(kind.startOnlyWithQuery.size());
        ms += sections * korim::SectionStartPauseMs +
              threads / std::max(1, korim::ThreadBatchSize.load()) * korim::WordBatchPollMs;
    }
    return ms;
}

// The system.ini of the bench's program folder: every host at the stand-in.
std::string SystemIni(const std::string& host) {
    std::string ini = "[IsShow]\r\nautoLogin=2\r\n[Service]\r\n";
    for (const char* key : {"ServiceHost", "SecondServiceHost", "ChartHost", "PictureHost",
                            "NetworkHost", "SiteHost", "ConfigServer", "UpdateServer"})
        ini += std::string(key) + "=" + host + "\r\n";
    return ini;
}

std::string JobFile(const std::string& saveFolder, int batchFormat, const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs><Savepath>" + saveFolder +
           "</Savepath><Report><ReportFName>" + name + "</ReportFName><ReportFormat>" +
           std::to_string(batchFormat) +
           "</ReportFormat><ReportClass>2</ReportClass><ZT>储能</ZT><JJ></JJ><XK></XK><RW></RW>"
           "<JG></JG></Report></Jobs>";
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "korim-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The build's program folder without what it holds of earlier runs on this
// machine (settings pointed at some service, the update folder, working
// pages and saved reports), as make demo copies it.
void CopyProgramFolder(const fs::path& from, const fs::path& to, std::error_code& error) {
    static const std::set<std::string> leftOut = {"system.ini", "updatetemp", "projtemp", "Report"};
    fs::create_directories(to, error);
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        if (leftOut.count(it->path().filename().string()) == 0)
            fs::copy(it->path(), to / it->path().filename(),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    }
}

struct KorimRun {
    std::string failure; // "" : korim ended by itself
    long peakKb = 0;     // korim's peak resident size
};

// Runs korim on the job file; each line it writes on standard error goes to
// `onLine` as it comes, with the time it came, while korim (`child`) runs.
KorimRun RunKorim(const fs::path& program, const fs::path& jobFile, const fs::path& home,
                  const std::function<void(const std::string&, Clock::time_point)>& onLine,
                  pid_t* child = nullptr, Clock::duration limit = JobLimit) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {"no pipe"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
            !entry.starts_with("XDG_CACHE_HOME="))
            env.push_back(entry);
    }
    // A folder of its own for the instance lock and the temporary reports.
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + home.string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    if (::geteuid() == 0)
        env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string(), qr = "QR", jobs = jobFile.string();
    char* argv[] = {path.data(), qr.data(), jobs.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t spawnedChild = 0;
    if (!child)
        child = &spawnedChild;
    const int spawned = ::posix_spawn(child, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return {"korim did not start"};
    }

    std::string pending, failure;
    const Clock::time_point deadline = Clock::now() + limit;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            failure = "korim did not end in time";
            ::kill(*child, SIGTERM);
            break;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        const Clock::time_point now = Clock::now();
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            onLine(korim::Utf8Decode(pending.substr(0, end)), now);
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(*child, &status, 0, &usage);
    return {failure, usage.ru_maxrss};
}

struct JobTiming {
    std::optional<double> seconds; // from the job's start line to its saved line
    std::string failure;
};

// Times the first job by the lines korim writes as they come.
JobTiming TimeFirstJob(const fs::path& program, const fs::path& jobFile, const fs::path& home) {
    const std::string startLine = "批量执行：1_1";
    const std::string savedLine = startLine + " 已保存：";
    std::optional<Clock::time_point> started, saved;
    std::string failure;
    const KorimRun run =
        RunKorim(program, jobFile, home, [&](const std::string& line, Clock::time_point now) {
            if (line == startLine && !started)
                started = now;
            else if (line.starts_with(savedLine) && !saved)
                saved = now;
            else if (line.starts_with("! ") && failure.empty())
                failure = korim::Utf8Encode(line);
        });
    if (!run.failure.empty())
        return {std::nullopt, run.failure};
    if (!started || !saved)
        return {std::nullopt, failure.empty() ? "the job did not save its report" : failure};
    return {std::chrono::duration<double>(*saved - *started).count(), {}};
}

// Starts the stand-in for a benchmark that has its temporary folder; false
// (the benchmark skipped) when it has none.
bool StartStandIn(benchmark::State& state, const TempFolder& home, korim::TestService& service) {
    if (home.path().empty()) {
        state.SkipWithError("no temporary folder");
        return false;
    }
    korim::RegisterAllEndpoints(service);
    service.start();
    return true;
}

// A program folder as make demo sets one up (the programs and their files),
// pointed at the service, and a job file beside it; false when it could not
// be made.
bool SetUpProgramFolder(const fs::path& home, const korim::TestService& service,
                        const std::string& jobText) {
    std::error_code error;
    fs::create_directories(home / "reports", error);
    if (!error)
        CopyProgramFolder(KORIM_PROGRAM_DIR, home / "program", error);
    if (!error && !fs::exists(home / "program" / "korim"))
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    return !error &&
           korim::WriteFileBytes((home / "program" / "system.ini").string(),
                                 SystemIni(service.hostAndPort())) &&
           korim::WriteFileBytes((home / "jobs.xml").string(), jobText);
}

void BatchTopicReport(benchmark::State& state) {
    const int batchFormat = static_cast<int>(state.range(0));
    TempFolder home;
    korim::TestService service;
    if (!StartStandIn(state, home, service))
        return;
    for (int serviceNo = 1; const korim::ServiceEndpoint* e = korim::FindServiceEndpoint(serviceNo);
         ++serviceNo)
        service.setFault(e->Path, korim::ServiceFault::Delay(RequestLatencyMs));

    const fs::path reports = home.path() / "reports";
    const std::string name = batchFormat == 1 ? "topic.mht" : "topic.doc";
    if (!SetUpProgramFolder(home.path(), service,
                            JobFile(reports.string() + "/", batchFormat, name))) {
        state.SkipWithError("the program folder could not be set up");
        return;
    }

    const double floor = static_cast<double>(FloorMs(batchFormat)) / 1000;
    double wall = 0;
    for (auto _ : state) {
        const JobTiming timing =
            TimeFirstJob(home.path() / "program" / "korim", home.path() / "jobs.xml", home.path());
        if (!timing.seconds || !fs::exists(reports / name)) {
            state.SkipWithError(timing.failure.c_str());
            break;
        }
        wall = *timing.seconds;
        state.SetIterationTime(wall);
    }
    state.counters["floor_s"] = floor;
    state.counters["wall/floor"] = wall / floor;
    state.counters["latency_ms"] = RequestLatencyMs;
}
BENCHMARK(BatchTopicReport)
    ->ArgName("format")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The stand-in and a program folder with the job file the function makes
// for a save folder; false (the benchmark skipped) when they could not be had.
bool StartJobFileRun(benchmark::State& state, const TempFolder& home, korim::TestService& service,
                     std::string (*jobFile)(const std::string& saveFolder)) {
    if (!StartStandIn(state, home, service))
        return false;
    if (!SetUpProgramFolder(home.path(), service,
                            jobFile((home.path() / "reports").string() + "/"))) {
        state.SkipWithError("the program folder could not be set up");
        return false;
    }
    return true;
}

constexpr int ManyJobs = 2000;

// Jobs that never make a report: every other one skipped (a format batch
// mode does not make), the others refused (a name that leaves the folder).
std::string ManyJobsFile(const std::string& saveFolder) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs><Savepath>" + saveFolder + "</Savepath>";
    for (int i = 0; i < ManyJobs; ++i)
        text += "<Report><ReportFName>" +
                (i % 2 ? "../out" + std::to_string(i) + ".doc" : "r" + std::to_string(i) + ".doc") +
                "</ReportFName><ReportFormat>" + (i % 2 ? "2" : "3") +
                "</ReportFormat><ReportClass>2</ReportClass><ZT>储能</ZT></Report>";
    return text + "</Jobs>";
}

// Jobs a second in a stretch of jobs, by the times their start lines came.
double JobsPerSecond(const std::vector<Clock::time_point>& starts, size_t from, size_t to) {
    const double seconds = std::chrono::duration<double>(starts[to] - starts[from]).count();
    return seconds > 0 ? static_cast<double>(to - from) / seconds : 0;
}

void BatchManyJobs(benchmark::State& state) {
    TempFolder home;
    korim::TestService service;
    if (!StartJobFileRun(state, home, service, ManyJobsFile))
        return;
    const std::string total = "批量执行：" + std::to_string(ManyJobs);
    KorimRun run;
    std::vector<Clock::time_point> starts;
    std::optional<Clock::time_point> first, last;
    for (auto _ : state) {
        starts.clear();
        first.reset();
        last.reset();
        run = RunKorim(home.path() / "program" / "korim", home.path() / "jobs.xml", home.path(),
                       [&](const std::string& line, Clock::time_point now) {
                           if (line == total)
                               first = now;
                           else if (line == "结束批量执行")
                               last = now;
                           else if (line.starts_with(total + "_") &&
                                    line.find(' ') == std::string::npos)
                               starts.push_back(now);
                       });
        if (!run.failure.empty() || !first || !last || starts.size() != ManyJobs) {
            state.SkipWithError(run.failure.empty() ? "not every job was told"
                                                    : run.failure.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*last - *first).count());
    }
    const size_t quarter = ManyJobs / 4;
    state.counters["jobs"] = ManyJobs;
    state.counters["first_quarter_jobs/s"] = JobsPerSecond(starts, 0, quarter - 1);
    state.counters["last_quarter_jobs/s"] = JobsPerSecond(starts, ManyJobs - quarter, ManyJobs - 1);
    state.counters["peak_rss_MB"] = static_cast<double>(run.peakKb) / 1024;
}
BENCHMARK(BatchManyJobs)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A real job takes half a minute of the report code's own pauses, so the
// smoke run of `make test` (KORIM_BENCH_SMOKE set) makes only a few.
int MemoryJobs() {
    return std::getenv("KORIM_BENCH_SMOKE") ? 2 : 20;
}
// The first jobs fill what a process sets up once (fonts, the browser's
// profile, caches of the report code): the growth is measured after them.
int WarmUpJobs() {
    return MemoryJobs() / 5 + 1;
}

// Real topic reports, the web page (archived) and the Word document in turn.
std::string MemoryJobsFile(const std::string& saveFolder) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Jobs><Savepath>" + saveFolder + "</Savepath>";
    for (int i = 0; i < MemoryJobs(); ++i)
        text += "<Report><ReportFName>r" + std::to_string(i) + (i % 2 ? ".doc" : ".mht") +
                "</ReportFName><ReportFormat>" + (i % 2 ? "2" : "1") +
                "</ReportFormat><ReportClass>2</ReportClass><ZT>储能</ZT><JJ></JJ><XK></XK>"
                "<RW></RW><JG></JG></Report>";
    return text + "</Jobs>";
}

// The resident size of a running process in kB; 0 when it cannot be read.
long ResidentKb(pid_t pid) {
    const auto status = korim::ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
    if (!status)
        return 0;
    const size_t at = status->find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status->c_str() + at + 6);
}

// The slope of a least-squares line through the points (job, kB).
double SlopePerJob(const std::vector<std::pair<double, double>>& points) {
    const auto n = static_cast<double>(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

// korim's resident size as each real job is saved, and how much it grows
// per job once the first jobs are done: what a finished job leaves behind.
// (The browser's own processes are not counted.)
void BatchMemoryPerJob(benchmark::State& state) {
    TempFolder home;
    korim::TestService service;
    if (!StartJobFileRun(state, home, service, MemoryJobsFile))
        return;
    const std::string saved = " 已保存：";
    std::vector<std::pair<double, double>> points;
    long firstKb = 0, lastKb = 0;
    for (auto _ : state) {
        points.clear();
        pid_t child = 0;
        int jobs = 0;
        const Clock::time_point began = Clock::now();
        const KorimRun run = RunKorim(
            home.path() / "program" / "korim", home.path() / "jobs.xml", home.path(),
            [&](const std::string& line, Clock::time_point) {
                if (line.find(saved) == std::string::npos)
                    return;
                const long kb = ResidentKb(child);
                if (++jobs == WarmUpJobs())
                    firstKb = kb;
                if (jobs >= WarmUpJobs())
                    points.emplace_back(jobs, static_cast<double>(kb));
                lastKb = kb;
            },
            &child, MemoryJobs() * std::chrono::minutes(2));
        if (!run.failure.empty() || jobs != MemoryJobs()) {
            state.SkipWithError(run.failure.empty() ? "not every job saved its report"
                                                    : run.failure.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    }
    state.counters["jobs"] = MemoryJobs();
    state.counters["rss_after_warmup_MB"] = static_cast<double>(firstKb) / 1024;
    state.counters["rss_last_MB"] = static_cast<double>(lastKb) / 1024;
    state.counters["rss_growth_MB/job"] = SlopePerJob(points) / 1024;
}
BENCHMARK(BatchMemoryPerJob)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
