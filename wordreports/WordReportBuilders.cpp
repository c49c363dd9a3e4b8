/*
 * Registers the four Word analysis builder classes with the report-run dispatch, each under a
 * string equal to its own class name, so that name can select its builder.
 */
#include "wordreports/WordReportBuilders.h"

#include "reportengine/run/ReportDispatch.h"
#include "wordreports/MyFunRptMain3KeyWord.h"
#include "wordreports/MyFunRptMain3OrgWord.h"
#include "wordreports/MyFunRptMain3PersonWord.h"
#include "wordreports/MyFunRptMain3SubjectWord.h"

namespace korim {

void RegisterWordReportBuilders() {
    // Each string must match its template argument, or the dispatch would file a builder under
    // another class's name.
    RegisterBuilderClass<TMyFunRptMain3KeyWord>("TMyFunRptMain3KeyWord");
    RegisterBuilderClass<TMyFunRptMain3OrgWord>("TMyFunRptMain3OrgWord");
    RegisterBuilderClass<TMyFunRptMain3SubjectWord>("TMyFunRptMain3SubjectWord");
    RegisterBuilderClass<TMyFunRptMain3PersonWord>("TMyFunRptMain3PersonWord");
}

} // namespace korim
