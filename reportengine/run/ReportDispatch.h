#pragma once
// Which builder writes a report of a kind in a format code, and the builders
// that are there to be called.
//
// The table names the builder class of every kind and format column; the
// builders plug themselves in under their class name (RegisterReportBuilder),
// so the report-run thread never needs to know their files. A builder whose
// class has not been registered is missing: the run ends as a failure.
#include "common/mainwindow/ReportRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace korim {

class ReportRun;
class TStringList;

// What a builder gets: the run it builds for, whose request says what to
// build, and the run thread's page.
struct ReportBuildCall {
    std::shared_ptr<ReportRun> Run;
    // The report page of the run thread: the classic generators write their
    // sections into it; the run saves it to the request's OutputFile when the
    // builder is done.
    TStringList* PageList = nullptr;
};
// The request of the call's run.
const ReportRequest& RequestOf(const ReportBuildCall& call);

// Runs on the run thread and returns when the report is written. An exception
// ends the run as a failure with its message.
using ReportBuilder = std::function<void(const ReportBuildCall&)>;

// The format code a run of the kind is made in. The combined and fund kinds
// have no analysis editions: a format "3", "4" or "5" left set by another
// report page becomes the detailed classic format "2".
std::string DispatchFormat(ReportKind kind, const std::string& format);

// The builder class of a kind in a format code (after DispatchFormat).
std::string DispatchedBuilderName(ReportKind kind, const std::string& format);

// Registers the builder of a class; a later registration replaces it, an
// empty builder removes it. Safe from any thread.
void RegisterReportBuilder(std::string_view className, ReportBuilder builder);
// The registered builder of a class; empty when none is.
ReportBuilder FindReportBuilder(std::string_view className);

// Registers a builder class under its class name: each call makes one on the
// run and calls its MakeReport with the file it writes: an HTML builder the
// report file; a Word builder is made with the Word file. (The classic
// generators register themselves: RegisterClassicReportBuilders.)
template <typename Builder> void RegisterBuilderClass(std::string_view className) {
    RegisterReportBuilder(className, [](const ReportBuildCall& call) {
        const ReportRequest& request = RequestOf(call);
        if constexpr (!std::is_constructible_v<Builder, std::shared_ptr<ReportRun>>) {
            Builder builder(call.Run, request.WordFile);
            builder.MakeReport();
        } else {
            Builder builder(call.Run);
            builder.MakeReport(request.OutputFile);
        }
    });
}

} // namespace korim
