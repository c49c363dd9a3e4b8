#pragma once
// The section tables, one per report kind and format, which define the
// sections of each report and the rows of the process grid. They never change
// after creation, so any thread may read them.
#include "common/settings/ReportCodes.h"
#include "platform/StringList.h"

#include <mutex>
#include <string>
#include <string_view>

namespace korim {

class TRptModelGVar {
public:
    TRptModelGVar();
    virtual ~TRptModelGVar();
    TRptModelGVar(const TRptModelGVar&) = delete;
    TRptModelGVar& operator=(const TRptModelGVar&) = delete;

    const THashedStringList KeyWordModel;     // topic, format "5"
    const THashedStringList KeyHtmlModel;     // topic, format "3"
    const THashedStringList OrgWordModel;     // organisation, format "5"
    const THashedStringList OrgHtmlModel;     // organisation, format "3"
    const THashedStringList PersonWordModel;  // person, format "5"
    const THashedStringList PersonHtmlModel;  // person, format "3"
    const THashedStringList SubjectWordModel; // discipline, format "5"
    const THashedStringList SubjectHtmlModel; // discipline, format "3"

    // The organisation, person, topic and discipline kinds have tables in the
    // format codes "5" (Word) and "3" (HTML); any other kind or format code has
    // none (nullptr).
    const THashedStringList* SectionTable(ReportKind kind, std::string_view format) const;

    // The code most recently rendered by a section-document builder. Nothing
    // decides by it; the code travels with the calls.
    void SetCurrentSection(std::string_view code);
    std::string CurrentSection() const;

private:
    // Each table's rows in grid order, for the constructor.
    static THashedStringList LoadKeyWordModel();
    static THashedStringList LoadKeyHtmlModel();
    static THashedStringList LoadOrgWordModel();
    static THashedStringList LoadOrgHtmlModel();
    static THashedStringList LoadPersonWordModel();
    static THashedStringList LoadPersonHtmlModel();
    static THashedStringList LoadSubjectWordModel();
    static THashedStringList LoadSubjectHtmlModel();

    mutable std::mutex currentLock_;
    std::string currentSection_;
};

// The process's one instance, created on first use.
TRptModelGVar& RptModelGVar();

// Lets the main window fill the process grid from these tables. Called once
// by the program (and by tests) before a report can run.
void InstallSectionTables();

} // namespace korim
