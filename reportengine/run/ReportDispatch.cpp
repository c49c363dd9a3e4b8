/*
 * Maps a report kind and format code to a builder class name through a fixed table, and keeps a
 * process-wide registry of builders keyed by class name. A caller normalises the format with
 * DispatchFormat, looks up the class with DispatchedBuilderName, then fetches the callable with
 * FindReportBuilder. Registration and lookup both go through the same Guarded map's Update.
 */
#include "reportengine/run/ReportDispatch.h"

#include "platform/Guarded.h"
#include "reportmodel/ReportRun.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace korim {

namespace {

// One row per kind, with the builder class for each format column; the Combined and Fund rows name
// one class in every column.
struct DispatchRow {
    ReportKind kind;
    const char* htmlFlash;    // format "3"
    const char* htmlPictures; // format "4"
    const char* word;         // format "5"
    const char* classic;      // any other format
};

// The classic single-element generator reads the kind and the format code of
// its run; the analysis builders need neither.
constexpr DispatchRow DispatchTable[] = {
    {ReportKind::Combined, "TRptMainFunction", "TRptMainFunction", "TRptMainFunction",
     "TRptMainFunction"},
    {ReportKind::Organisation, "TMyFunRptMain3Org", "TMyFunRptMain3OrgPng", "TMyFunRptMain3OrgWord",
     "TRptMainFunOrg"},
    {ReportKind::Person, "TMyFunRptMain3Person", "TMyFunRptMain3PersonPng",
     "TMyFunRptMain3PersonWord", "TRptMainFunOrg"},
    {ReportKind::Topic, "TMyFunRptMain3Key", "TMyFunRptMain3KeyPng", "TMyFunRptMain3KeyWord",
     "TRptMainFunOrg"},
    {ReportKind::Fund, "TRptMainFunOrg", "TRptMainFunOrg", "TRptMainFunOrg", "TRptMainFunOrg"},
    {ReportKind::Discipline, "TMyFunRptMain3Subject", "TMyFunRptMain3SubjectPng",
     "TMyFunRptMain3SubjectWord", "TRptMainFunOrg"},
};

// Only the three analysis codes; every other code selects the classic column.
bool IsAnalysisFormat(const std::string& format) {
    return format == FormatHtmlFlash || format == FormatHtmlPictures || format == FormatWord;
}

// A function-local static exists before the first registration, whatever the order of static
// initialisation. std::less<> lets find take a string_view without building a std::string.
Guarded<std::map<std::string, ReportBuilder, std::less<>>>& Builders() {
    static Guarded<std::map<std::string, ReportBuilder, std::less<>>> builders;
    return builders;
}

} // namespace

// Example: (Fund, "4") gives FormatDetailed, (Topic, "4") stays "4", and (Fund, "1") stays "1".
std::string DispatchFormat(ReportKind kind, const std::string& format) {
    const bool classicOnly = kind == ReportKind::Combined || kind == ReportKind::Fund;
    return classicOnly && IsAnalysisFormat(format) ? FormatDetailed : format;
}

std::string DispatchedBuilderName(ReportKind kind, const std::string& format) {
    const auto row = std::find_if(std::begin(DispatchTable), std::end(DispatchTable),
                                  [&](const DispatchRow& r) { return r.kind == kind; });
    // A kind with no row gives an empty class name.
    if (row == std::end(DispatchTable))
        return {};
    if (format == FormatHtmlFlash)
        return row->htmlFlash;
    if (format == FormatHtmlPictures)
        return row->htmlPictures;
    if (format == FormatWord)
        return row->word;
    // Every other code, FormatDetailed included, selects the classic column.
    return row->classic;
}

const ReportRequest& RequestOf(const ReportBuildCall& call) {
    return call.Run->Request;
}

void RegisterReportBuilder(std::string_view className, ReportBuilder builder) {
    // An empty builder erases the entry, so FindReportBuilder then returns an empty function
    // rather than the old one.
    Builders().Update([&](auto& builders) {
        if (builder)
            builders[std::string(className)] = std::move(builder);
        else if (const auto it = builders.find(className); it != builders.end())
            builders.erase(it);
    });
}

ReportBuilder FindReportBuilder(std::string_view className) {
    ReportBuilder found;
    // The builder is copied out inside the guard, so the caller runs its own copy outside Update,
    // and a later re-registration does not change it.
    Builders().Update([&](auto& builders) {
        if (const auto it = builders.find(className); it != builders.end())
            found = it->second;
    });
    return found;
}

} // namespace korim
