#pragma once
// The organisation report's section documents (codes "o..."): which stored
// code renders which documents under which file title (the trigger table) and
// what each document holds in the Word format ("5") and the HTML format
// ("3") (the content table).
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionTriggerRow> OrgSectionTriggers();
std::span<const SectionContentRow> OrgSectionContents();

// The organisation kind's part for the drivers (installed as kind 1): its
// builders save one document (file name without folder) of an organisation
// code; a code without a content row saves nothing. Errors throw (see
// SectionDocuments.h).
SectionKindDocuments OrgSectionDocuments();
// The organisation kind's builders of the Word ("5") and HTML ("3") documents.
void BuildOrgSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);
void BuildOrgSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);

} // namespace korim
