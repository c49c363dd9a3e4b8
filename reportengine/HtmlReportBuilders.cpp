#include "reportengine/HtmlReportBuilders.h"

#include "reportengine/ClassicBuilders.h"
#include "reportengine/DisciplineReports.h"
#include "reportengine/MyFunRptMain3Key.h"
#include "reportengine/MyFunRptMain3KeyPng.h"
#include "reportengine/MyFunRptMain3Org.h"
#include "reportengine/MyFunRptMain3OrgPng.h"
#include "reportengine/MyFunRptMain3Person.h"
#include "reportengine/ReportDispatch.h"

namespace korim {

namespace {

template <typename Builder> void Register(const char* className) {
    RegisterReportBuilder(className, [](const ReportBuildCall& call) {
        Builder builder(call.Run);
        builder.MakeReport(KindCode(call.Kind), call.Format, call.Organisation, call.Person,
                           call.Topic, call.Fund, call.Discipline, call.PageList, call.OutputFile,
                           call.TabTag);
    });
}

} // namespace

void RegisterHtmlReportBuilders() {
    Register<TMyFunRptMain3Key>("TMyFunRptMain3Key");
    Register<TMyFunRptMain3Org>("TMyFunRptMain3Org");
    Register<TMyFunRptMain3KeyPng>("TMyFunRptMain3KeyPng");
    Register<TMyFunRptMain3OrgPng>("TMyFunRptMain3OrgPng");
    Register<TMyFunRptMain3Subject>("TMyFunRptMain3Subject");
    Register<TMyFunRptMain3SubjectPng>("TMyFunRptMain3SubjectPng");
    RegisterClassicReportBuilders();
    Register<TMyFunRptMain3Person>("TMyFunRptMain3Person");
    Register<TMyFunRptMain3PersonPng>("TMyFunRptMain3PersonPng");
}

} // namespace korim
