#pragma once
// The trace on disk. While [IsShow] loadTrace is 1, every Trace and Failure
// line of the status sink is appended to a file of the private trace folder,
// which only this user can enter; with any other value nothing is written.
// The programs install it at start-up; the setting may change while they run.
#include "platform/StatusSink.h"

#include <string>
#include <string_view>

namespace korim {

// Installs the trace file of a program ("korim", "korimliveup", "korimcheck")
// until the token dies. The lines go to folder + program + "-yyyymmdd.log"
// (today's date), in UTF-8, each behind the time of day; failure lines are
// marked. An empty folder is CacheTraceFolder() (Files.h); the folder is made
// on the first line with mode 0700. A folder that is not a plain folder of
// this user is never written to (the first such line reports a Failure).
[[nodiscard]] StatusSinkToken InstallTraceFile(std::string_view program, std::string folder = {});

// The file that a line of now goes to.
std::string TraceFileName(std::string_view program, const std::string& folder);

// A debug dump (loadTrace = 1) written whole into the private trace folder
// (empty: CacheTraceFolder()) under fileName, replacing an earlier one. False
// when the folder is not this user's private folder or the file cannot be
// written.
bool WriteTraceDump(std::string_view fileName, std::string_view bytes, std::string folder = {});

} // namespace korim
