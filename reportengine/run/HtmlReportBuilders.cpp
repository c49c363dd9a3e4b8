/*
 * Registers each HTML analysis builder class, in its plain and Png forms, under its own class name
 * so the run's dispatch can find it by that name. The classic builders are added through
 * RegisterClassicReportBuilders, so this one call fills the dispatch table for every format.
 */
#include "reportengine/run/HtmlReportBuilders.h"

#include "reportengine/html/DisciplineReports.h"
#include "reportengine/html/MyFunRptMain3Key.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/html/MyFunRptMain3Org.h"
#include "reportengine/html/MyFunRptMain3OrgPng.h"
#include "reportengine/html/MyFunRptMain3Person.h"
#include "reportengine/run/ClassicBuilders.h"
#include "reportengine/run/ReportDispatch.h"

namespace korim {

void RegisterHtmlReportBuilders() {
    RegisterBuilderClass<TMyFunRptMain3Key>("TMyFunRptMain3Key");
    RegisterBuilderClass<TMyFunRptMain3Org>("TMyFunRptMain3Org");
    RegisterBuilderClass<TMyFunRptMain3KeyPng>("TMyFunRptMain3KeyPng");
    RegisterBuilderClass<TMyFunRptMain3OrgPng>("TMyFunRptMain3OrgPng");
    RegisterBuilderClass<TMyFunRptMain3Subject>("TMyFunRptMain3Subject");
    RegisterBuilderClass<TMyFunRptMain3SubjectPng>("TMyFunRptMain3SubjectPng");
    // The name each builder is found by is the string given here, not the type itself.
    RegisterClassicReportBuilders();
    RegisterBuilderClass<TMyFunRptMain3Person>("TMyFunRptMain3Person");
    RegisterBuilderClass<TMyFunRptMain3PersonPng>("TMyFunRptMain3PersonPng");
}

} // namespace korim
