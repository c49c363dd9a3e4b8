/*
 * Builds eight fixed section tables at construction, each filtered from a shared row list by an
 * edition flag, and hands them out by report kind and format through SectionTable. The single
 * instance comes from RptModelGVar, and InstallSectionTables registers a lookup that goes through
 * it. Only the current-section code changes after construction, under its own lock.
 */
#include "reportmodel/RptModelGVar.h"

#include "common/mainwindow/MainWindow.h"
#include "reportmodel/SectionTables.h"

namespace korim {

namespace {

// Keeps the rows whose editions bitmask has the flag set, in their original order; a row may
// belong to both editions.
THashedStringList LoadTable(std::span<const SectionRow> rows, unsigned flag) {
    THashedStringList table;
    for (const SectionRow& row : rows)
        if (row.editions & flag)
            table.Add(row.line);
    return table;
}

} // namespace

THashedStringList TRptModelGVar::LoadKeyWordModel() {
    return LoadTable(TopicSectionRows(), kWordEdition);
}
THashedStringList TRptModelGVar::LoadKeyHtmlModel() {
    return LoadTable(TopicSectionRows(), kHtmlEdition);
}
THashedStringList TRptModelGVar::LoadOrgWordModel() {
    return LoadTable(OrgSectionRows(), kWordEdition);
}
THashedStringList TRptModelGVar::LoadOrgHtmlModel() {
    return LoadTable(OrgSectionRows(), kHtmlEdition);
}
THashedStringList TRptModelGVar::LoadPersonWordModel() {
    return LoadTable(PersonSectionRows(), kWordEdition);
}
THashedStringList TRptModelGVar::LoadPersonHtmlModel() {
    return LoadTable(PersonSectionRows(), kHtmlEdition);
}
THashedStringList TRptModelGVar::LoadSubjectWordModel() {
    return LoadTable(SubjectSectionRows(), kWordEdition);
}
THashedStringList TRptModelGVar::LoadSubjectHtmlModel() {
    return LoadTable(SubjectSectionRows(), kHtmlEdition);
}

TRptModelGVar::TRptModelGVar()
    : KeyWordModel(LoadKeyWordModel()), KeyHtmlModel(LoadKeyHtmlModel()),
      OrgWordModel(LoadOrgWordModel()), OrgHtmlModel(LoadOrgHtmlModel()),
      PersonWordModel(LoadPersonWordModel()), PersonHtmlModel(LoadPersonHtmlModel()),
      SubjectWordModel(LoadSubjectWordModel()), SubjectHtmlModel(LoadSubjectHtmlModel()) {}

TRptModelGVar::~TRptModelGVar() = default;

const THashedStringList* TRptModelGVar::SectionTable(ReportKind kind,
                                                     std::string_view format) const {
    // Only the exact Word or HTML format code passes; any other code returns nullptr before the
    // kind is looked at.
    const bool word = format == FormatWord;
    if (!word && format != FormatHtmlFlash)
        return nullptr;
    switch (kind) {
    case ReportKind::Organisation:
        return word ? &OrgWordModel : &OrgHtmlModel;
    case ReportKind::Person:
        return word ? &PersonWordModel : &PersonHtmlModel;
    case ReportKind::Topic:
        return word ? &KeyWordModel : &KeyHtmlModel;
    case ReportKind::Discipline:
        return word ? &SubjectWordModel : &SubjectHtmlModel;
    // These kinds fall through to nullptr.
    case ReportKind::Combined:
    case ReportKind::Fund:
        break;
    }
    return nullptr;
}

void TRptModelGVar::SetCurrentSection(std::string_view code) {
    std::lock_guard<std::mutex> lock(currentLock_);
    currentSection_ = code;
}

std::string TRptModelGVar::CurrentSection() const {
    std::lock_guard<std::mutex> lock(currentLock_);
    return currentSection_;
}

TRptModelGVar& RptModelGVar() {
    // As a function-local static, it is built on the first call and initialised once, even when
    // several threads make that first call at the same time.
    static TRptModelGVar instance;
    return instance;
}

void InstallSectionTables() {
    // The lambda fetches the instance on every call, so the tables are built by the first lookup
    // if not before. The lambda returns them as TStringList pointers.
    SetSectionTableLookup([](ReportKind kind, const std::string& format) -> const TStringList* {
        return RptModelGVar().SectionTable(kind, format);
    });
}

} // namespace korim
