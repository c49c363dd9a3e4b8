/*
 * Registers the HTML report builder classes with the report dispatch, each under a string equal to
 * its own type name, and registers the classic builders through RegisterClassicReportBuilders.
 */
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

// Eight builder types are registered here directly: four plain ones (key, organisation, subject,
// person) and their four Png variants, each under its exact type name.
void RegisterHtmlReportBuilders() {
    RegisterBuilderClass<TMyFunRptMain3Key>("TMyFunRptMain3Key");
    RegisterBuilderClass<TMyFunRptMain3Org>("TMyFunRptMain3Org");
    RegisterBuilderClass<TMyFunRptMain3KeyPng>("TMyFunRptMain3KeyPng");
    RegisterBuilderClass<TMyFunRptMain3OrgPng>("TMyFunRptMain3OrgPng");
    RegisterBuilderClass<TMyFunRptMain3Subject>("TMyFunRptMain3Subject");
    RegisterBuilderClass<TMyFunRptMain3SubjectPng>("TMyFunRptMain3SubjectPng");
    RegisterClassicReportBuilders();
    RegisterBuilderClass<TMyFunRptMain3Person>("TMyFunRptMain3Person");
    RegisterBuilderClass<TMyFunRptMain3PersonPng>("TMyFunRptMain3PersonPng");
}

} // namespace korim
