#pragma once
// The person analysis report in its two HTML editions: Flash charts (format
// "3", TMyFunRptMain3Person) and pictures drawn by the chart host (format "4",
// TMyFunRptMain3PersonPng). Both start 28 sections, fill "htmlmodelperson.htm"
// and tell in the completion hint how many blocks stayed empty.
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

inline constexpr const char* PersonHtmlTemplate = "htmlmodelperson.htm";
// The picture edition's debug dumps (loadTrace 1) in the trace folder.
inline constexpr const char* PersonPictureRequestDump = "jpwGHListSearchPerson.text";
inline constexpr const char* PersonPictureContentDump = "jpwgHListRstPerson.text";

const HtmlReportKind& PersonHtmlReport();
const HtmlReportKind& PersonPictureReport();

// The launcher first gives the expression builder the person as its foreign
// person, so the English searches look for the same person.
class TMyFunRptMain3Person : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3Person(std::shared_ptr<ReportRun> run);
    void MakeReport(const std::string& outputFile);

protected:
    TMyFunRptMain3Person(std::shared_ptr<ReportRun> run, const HtmlReportKind& kind);

private:
    const std::shared_ptr<ReportRun> run_;
};

class TMyFunRptMain3PersonPng : public TMyFunRptMain3Person {
public:
    explicit TMyFunRptMain3PersonPng(std::shared_ptr<ReportRun> run);
};

} // namespace korim
