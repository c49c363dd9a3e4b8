#pragma once
// Which builder writes a report of a kind in a format code, and the builders
// that are there to be called.
//
// The table names the builder class of every kind and format column; the
// builders plug themselves in under their class name (RegisterReportBuilder),
// so the report-run thread never needs to know their files. A builder whose
// class has not been registered is missing: the run ends as a failure.
#include "common/settings/ReportCodes.h"
#include "common/settings/SharedRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace korim {

class ReportRun;
class TStringList;

// What a builder gets: the run it builds for and the arguments of MakeReport.
struct ReportBuildCall {
    std::shared_ptr<ReportRun> Run;
    ReportKind Kind = ReportKind::Combined;
    std::string Format; // the run's format code
    TFiveElement Inputs;
    // The report page of the run thread: the classic generators write their
    // sections into it; the run saves it to OutputFile when the builder is done.
    TStringList* PageList = nullptr;
    std::string OutputFile; // the tab's report file; the HTML builders write it
    std::string TabTag;
    std::string WordReportFile; // the Word builders write it
};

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
// run (a Word builder also gets the run's Word file) and calls its MakeReport.
template <typename Builder> void RegisterBuilderClass(std::string_view className) {
    RegisterReportBuilder(className, [](const ReportBuildCall& call) {
        const auto make = [&call](Builder& builder) {
            builder.MakeReport(KindCode(call.Kind), call.Format, call.Inputs, call.PageList,
                               call.OutputFile, call.TabTag);
        };
        if constexpr (std::is_constructible_v<Builder, std::shared_ptr<ReportRun>>) {
            Builder builder(call.Run);
            make(builder);
        } else {
            Builder builder(call.Run, call.WordReportFile);
            make(builder);
        }
    });
}

} // namespace korim
