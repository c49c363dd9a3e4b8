#pragma once
// The self-check report: its lines, made section by section from the
// machine's facts, the service's answers and the installed client, and the
// mail that carries it to support.
#include "platform/Http.h"
#include "selfcheck/SystemFacts.h"

#include <functional>
#include <string>
#include <vector>

namespace korim {
struct TSysUserInfoRec;
} // namespace korim

namespace korim::check {

// The line between sections: 33 "=".
inline constexpr const char* CheckSeparator = "=================================";
inline constexpr const char* CheckMailSubject = "Velmora-检测报告";

// What one scan looks at.
struct CheckScanInputs {
    std::string systemRoot = "/"; // where the system files are read
    KernelName kernel;
    MemoryTotals memory;
    std::string programFolder;     // the client's folder, with a trailing "/"
    std::vector<std::string> urls; // reachability addresses, one test each
    bool proxyInUse = false;
    StopPredicate stop; // ends the scan early
};

// The machine, the settings and the two files on the service's web site.
CheckScanInputs CurrentScanInputs();

// The lines every report opens with (its widest ones among them).
std::vector<std::string> CheckReportHeading();

// The report section by section: `section` gets the lines of each one as
// soon as they are made. A failure inside a section ends the report with the
// separator and "检测过程出错！". Reachability files go to a private
// temporary folder that is removed again; nothing is written anywhere else.
using CheckSectionSink = std::function<void(const std::vector<std::string>& lines)>;
void WriteCheckReport(const CheckScanInputs& inputs, const CheckSectionSink& section);

// The HTML body of the report mail: the report's text (lines joined by CR LF)
// escaped with each CR LF made "<br>", then the account's lines.
std::string CheckMailBody(const std::string& reportText, const TSysUserInfoRec& account);

} // namespace korim::check
