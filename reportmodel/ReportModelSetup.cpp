#include "reportmodel/ReportModelSetup.h"

#include "reportmodel/DisciplineSections.h"
#include "reportmodel/OrgSections.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/TopicSections.h"

namespace korim {

void InstallReportModel() {
    InstallSectionTables();
    InstallOrgSectionDocuments();
    InstallPersonSectionDocuments();
    InstallTopicSectionDocuments();
    InstallDisciplineSectionDocuments();
}

} // namespace korim
