#include "reportengine/HtmlReportBuilders.h"

#include "reportengine/ClassicBuilders.h"
#include "reportengine/MyFunRptMain3Key.h"
#include "reportengine/MyFunRptMain3Org.h"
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
    RegisterClassicReportBuilders();
    Register<TMyFunRptMain3Person>("TMyFunRptMain3Person");
    Register<TMyFunRptMain3PersonPng>("TMyFunRptMain3PersonPng");
}

} // namespace korim
