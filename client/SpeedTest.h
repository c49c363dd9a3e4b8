#pragma once
// The network speed test: once per run the client downloads a probe file from
// the configuration server, in a thread of its own, and reports the rate with
// the account's ids to the service web site. The user sees nothing of it; a
// test that failed sends nothing and leaves a line in the trace.
#include "platform/SettingsRegistry.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korim {

inline constexpr const char* SpeedProbeName = "korimt.cab";
// The timer's interval from the window's creation, and again after a failed start.
inline constexpr int SpeedTestIntervalMs = 1000000;
// Counted into the measured time, as the probe's numbers were made with it.
inline constexpr int SpeedProbePauseMs = 1000;
// The rate is this figure over the seconds measured.
inline constexpr double SpeedProbeFigure = 2208.0;

// Longest wait without a byte of the probe arriving, ms; settable for tests.
extern AtomicSetting<int> SpeedProbeReadTimeout; // 600000

// The probe's address by [IsShow] loadType: "korimt" and ".htm", ".cab" or
// ".ini" in the configuration folder; "" for any other load type.
std::string SpeedProbeAddress(std::string_view loadType, std::string_view configServer,
                              std::string_view baseName = "korimt");
// 2208 / seconds. A download measured at 0 ms took less than the clock's
// millisecond: it counts as one.
double SpeedRate(uint64_t elapsedMs);
// "%.2f".
std::string SpeedRateText(double rate);
// The report address on the service web site.
std::string SpeedReportAddress(std::string_view siteHost, long long registrationId,
                               long long userId, std::string_view rateText);

// The download thread. It frees itself after its end handler ran.
class TThdIndy : public TThread {
public:
    bool Succeeded() const { return succeeded_.load(); }
    const std::string& Failure() const { return failure_; } // "" when it worked

protected:
    void Execute() override;

private:
    TThdIndy(std::string url, std::string targetFile, bool useProxy, std::string proxyServer,
             int proxyPort, std::string proxyUser, std::string proxyPassword, bool basicAuth);
    friend class TThread;
    friend class SpeedTest;

    const std::string url_;
    const std::string targetFile_;
    const bool useProxy_;
    const std::string proxyServer_;
    const int proxyPort_;
    const std::string proxyUser_;
    const std::string proxyPassword_;
    const bool basicAuth_;
    std::atomic<bool> succeeded_{false};
    std::string failure_; // written by Execute, read by the end handler
};

// One test of the main window: the start time, the rate and the thread.
class SpeedTest {
public:
    // The outcome reaches the end handler on the UI thread, after the report.
    using DoneHandler = std::function<void(const SpeedTest& test)>;

    SpeedTest() = default;
    // A download still running is asked to end; its end handler then finds
    // no test to report to.
    ~SpeedTest();
    SpeedTest(const SpeedTest&) = delete;
    SpeedTest& operator=(const SpeedTest&) = delete;

    // Starts the test for a probe file name of the program folder. False when
    // it cannot start (a probe file that cannot be deleted, or a test already
    // running): the caller tries again later.
    bool StartSpeedTest(const std::string& name);
    bool Running() const { return running_; }

    // Set after a test ended.
    bool Succeeded() const { return succeeded_; }
    double Rate() const { return rate_; }
    const std::string& RateText() const { return rateText_; }
    const std::string& ProbeFile() const { return probeFile_; }
    const std::string& Failure() const { return failure_; }

    DoneHandler OnDone;

private:
    void SpeedTestDone(TThdIndy& thread);

    uint64_t startTick_ = 0;
    uint64_t endTick_ = 0;
    double rate_ = 0;
    std::string rateText_;
    std::string probeFile_;
    std::string failure_;
    bool succeeded_ = false;
    bool running_ = false;
    std::shared_ptr<TThdIndy> thread_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace korim
