#include "wordreports/WordReportBuilders.h"

#include "reportengine/ReportDispatch.h"
#include "wordreports/MyFunRptMain3KeyWord.h"
#include "wordreports/MyFunRptMain3OrgWord.h"
#include "wordreports/MyFunRptMain3SubjectWord.h"

namespace korim {

namespace {

template <typename Builder> void Register(const char* className) {
    RegisterReportBuilder(className, [](const ReportBuildCall& call) {
        Builder builder(call.Run, call.WordReportFile);
        builder.MakeReport(KindCode(call.Kind), call.Format, call.Organisation, call.Person,
                           call.Topic, call.Fund, call.Discipline, call.PageList, call.OutputFile,
                           call.TabTag);
    });
}

} // namespace

void RegisterWordReportBuilders() {
    Register<TMyFunRptMain3KeyWord>("TMyFunRptMain3KeyWord");
    Register<TMyFunRptMain3OrgWord>("TMyFunRptMain3OrgWord");
    Register<TMyFunRptMain3SubjectWord>("TMyFunRptMain3SubjectWord");
}

} // namespace korim
