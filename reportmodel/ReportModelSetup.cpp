/*
 * Installs the section tables first, then the section-document builders of the organisation,
 * person, topic and discipline report kinds, each taken from that kind's own module.
 */
#include "reportmodel/ReportModelSetup.h"

#include "reportmodel/DisciplineSections.h"
#include "reportmodel/OrgSections.h"
#include "reportmodel/PersonSections.h"
#include "reportmodel/RptModelGVar.h"
#include "reportmodel/TopicSections.h"

namespace korim {

void InstallReportModel() {
    InstallSectionTables();
    InstallSectionDocuments(ReportKind::Organisation, OrgSectionDocuments());
    InstallSectionDocuments(ReportKind::Person, PersonSectionDocuments());
    InstallSectionDocuments(ReportKind::Topic, TopicSectionDocuments());
    InstallSectionDocuments(ReportKind::Discipline, DisciplineSectionDocuments());
}

} // namespace korim
