#pragma once
// The package download on a worker thread. Progress goes to the UI thread; the
// file appears under its name only once complete (a failed download leaves
// none), and a reply larger than the announced package is refused before it
// is read.
#include "platform/Thread.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korim::liveup {

class TThdIndy : public TThread {
public:
    // Create suspended (TThread::CreateSuspended), set OnTerminate and the
    // progress handlers, then Start.
    TThdIndy(std::string url, std::string target, bool useProxy, std::string server, int port,
             std::string user, std::string password, bool basicAuth, int64_t expectedSize);

    // Run on the UI thread: the download began (expected size, 0 when not
    // announced), bytes read so far.
    std::function<void(int64_t expectedSize)> OnWorkBegin;
    std::function<void(int64_t bytesRead)> OnWork;

    // After the end: whether the file was written, and why not.
    bool Succeeded() const { return succeeded_; }
    const std::string& Error() const { return error_; }
    const std::string& Target() const { return target_; }

    // The pause after a download before OnTerminate; clock time.
    static constexpr int64_t SettleMs = 3000;

protected:
    void Execute() override;

private:
    std::string url_;
    std::string target_;
    bool useProxy_;
    std::string server_;
    int port_;
    std::string user_;
    std::string password_;
    bool basicAuth_;
    int64_t expectedSize_;
    bool succeeded_ = false;
    std::string error_;
};

} // namespace korim::liveup
