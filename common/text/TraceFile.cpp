/*
 * Appends status lines to a per-program, per-day log file, and separately writes whole dump files
 * into the same private folder. InstallTraceFile builds one shared TraceFileState and registers a
 * sink lambda that captures it. For each line, WriteLine filters by kind and LoadTrace and
 * prefixes the time of day. Then, under the state's mutex, it names the file, makes the folder and
 * appends. Only the first failed write of an installation is reported, and that report comes after
 * WriteLine has returned and released the lock.
 */
#include "common/text/TraceFile.h"

#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace korim {

namespace {

// Shared by every call of one installed sink; once failureReported is set it stays set, so later
// write failures stay silent.
struct TraceFileState {
    std::mutex mutex;
    std::string program;
    std::string folder;
    bool failureReported = false;
};

// For example, 9:05:03 and 7 ms give "09:05:03.007": 12 characters plus the NUL fit in the 16
// bytes.
std::string TimeOfDay(const DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.Hour, t.Minute, t.Second,
                  t.Millisecond);
    return text;
}

bool AppendToFile(const std::string& file, const std::string& bytes) {
    const std::string target = ToSystemPath(file);
    // O_NOFOLLOW makes open fail when the last path component is a symbolic link, O_APPEND puts
    // every write at the end, and a new file gets mode 0600.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop resumes at `done`; EINTR retries, while
    // an error or a zero-byte write ends with failure.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The descriptor is closed even after a failed write, and an error from close also counts as
    // failure.
    return ::close(fd) == 0 && ok;
}

// True when the line was written, or was not to be written.
bool WriteLine(TraceFileState& state, const StatusLine& line, std::string& failedFile) {
    // Skipped lines return true, so they never trigger the failure report.
    if (line.kind == StatusKind::Info || line.kind == StatusKind::Expression ||
        LoadTrace.load() != 1)
        return true;
    const DateTime now = Now();
    std::string text = TimeOfDay(now) + " ";
    if (line.kind == StatusKind::Failure)
        text += "[failure] ";
    text += Utf8Encode(line.text) + "\n";

    std::lock_guard lock(state.mutex);
    // The date in the name is taken at each line, so a run that crosses midnight moves on to the
    // next day's file.
    const std::string file = TraceFileName(state.program, state.folder);
    if (MakePrivateFolder(state.folder) && AppendToFile(file, text))
        return true;
    // Later failures return true, so the report is not repeated for every line.
    if (state.failureReported)
        return true;
    state.failureReported = true;
    failedFile = file;
    return false;
}

} // namespace

std::string TraceFileName(std::string_view program, const std::string& folder) {
    return IncludeTrailingPathDelimiter(folder) + std::string(program) + "-" + DateDigits(Now()) +
           ".log";
}

bool WriteTraceDump(std::string_view fileName, std::string_view bytes, std::string folder) {
    if (folder.empty())
        folder = CacheTraceFolder();
    return MakePrivateFolder(folder) &&
           WritePrivateFileBytes(IncludeTrailingPathDelimiter(folder) + std::string(fileName),
                                 bytes);
}

StatusSinkToken InstallTraceFile(std::string_view program, std::string folder) {
    auto state = std::make_shared<TraceFileState>();
    state->program = std::string(program);
    state->folder = folder.empty() ? CacheTraceFolder() : std::move(folder);
    // The lambda owns a shared_ptr to the state, which keeps the state alive for as long as the
    // sink holds the lambda.
    return AddStatusSink([state](const StatusLine& line) {
        std::string failedFile;
        // Reported outside the lock: this sink hears the failure line too.
        if (!WriteLine(*state, line, failedFile))
            ReportFailure("跟踪文件无法写入：" + failedFile);
    });
}

} // namespace korim
