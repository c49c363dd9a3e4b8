#pragma once
// The discipline analysis report: 32 sections over the library classes of
// the report into "htmlmodelSubject.htm", with Flash charts (format "3") or
// with charts drawn by the chart host (format "4").
#include "reportengine/html/HtmlReportFrame.h"

namespace korim {

inline constexpr const char* DisciplineHtmlTemplate = "htmlmodelSubject.htm";
// The debug dumps (loadTrace 1) of both editions in the private trace folder.
inline constexpr const char* DisciplineRequestDump = "jpwGHListSearchSubject.text";
inline constexpr const char* DisciplineContentDump = "jpwgHListRstSubject.text";

const HtmlReportKind& DisciplineHtmlReport();
const HtmlReportKind& DisciplinePictureReport();

class TMyFunRptMain3Subject : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3Subject(std::shared_ptr<ReportRun> run);
};

class TMyFunRptMain3SubjectPng : public THtmlReportFrame {
public:
    explicit TMyFunRptMain3SubjectPng(std::shared_ptr<ReportRun> run);
};

} // namespace korim
