#pragma once
// What the two classic generators share: the run's page, the element texts of
// the labels, introductions, one pass over the nine databases with its
// overview, the recommendation tables, the people-network frame and the
// detailed list. TRptMainFunction (combined report) and TRptMainFunOrg
// (single-element reports) differ in their numbering and their passes.
#include "common/settings/SharedRecords.h"
#include "platform/StringList.h"
#include "reportengine/classic/ClassicHelpers.h"
#include "reportengine/classic/ClassicWorkers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim {

class ReportRun;
class RequestFailureTally;

// How an introduction's expression is made from the report's inputs.
enum class IntroExpression {
    OrganisationAcname, // QualifyTerms of the organisation, field "ACNAME"
    OrganisationTitle,  // field "TITLE"
    FundQuoted,         // (NAME:"fund") OR (INFO:"fund") as group text
    FundPlain,          // (NAME:fund) OR (INFO:fund)
    DisciplineZcid,     // ZCID:discipline* as group text
    DisciplineCid,      // QualifyTerms of the discipline, field "CID"
    Person,             // field "NAME", within the organisation when given
};

struct IntroRow {
    const char* name;
    IntroExpression expression;
    const char* databases;
    int pageSize;
    const char* formatMarker;
    bool showUp;
};

class ClassicGeneratorBase {
public:
    virtual ~ClassicGeneratorBase();
    ClassicGeneratorBase(const ClassicGeneratorBase&) = delete;
    ClassicGeneratorBase& operator=(const ClassicGeneratorBase&) = delete;

    // The passes run so far, in order.
    const std::vector<std::shared_ptr<ClassicPass>>& Passes() const { return passes_; }
    const std::shared_ptr<TRptFunctionRec>& ResultLists() const { return results_; }

    // The parts the run asked for: the nine databases, once a pass ran.
    std::vector<std::string> AskedParts() const;
    // Whether the run had none of what it asked for: no database's total in
    // any pass and no search of its own (an introduction, an extra section)
    // answered. False when nothing was asked or the run was stopped.
    bool GotNoData() const;

protected:
    ClassicGeneratorBase(std::shared_ptr<ReportRun> run, ClassicGenerator generator);

    // Counters to 0, the page (saved into the report file and shown in the
    // run's tab), the label texts.
    void Begin(TStringList& pageList, const std::string& reportFile);
    bool Stopped() const;
    ReportRun& Run() const { return *run_; }
    const ClassicPage& Page() const { return *page_; }
    void Write(const std::string& format, const std::string& title, const std::string& content,
               const std::string& kind, const std::string& note = {}) const;

    // --- introductions ---
    std::string IntroductionReply(const IntroRow& row);
    // The next section number, an h2 of the name; with content, the reply as
    // one block, or (lineByLine) its first record's fields one block each.
    void WriteIntroSection(const std::string& name, const std::string* content, bool lineByLine);
    void WriteDisciplineIntro(const std::string& reply);

    // --- passes ---
    // One pass: workers of the format's variant, merge, overview; when it is
    // the last pass, the detailed list into the page and the closing
    // sections. False when the run was stopped.
    bool RunPass(const TFiveElement& elements, const std::string& subject, bool append,
                 const std::string& format);
    // The detailed list into the page; the list is gone afterwards.
    void AppendDetailedList();
    TStringList* DetailedList() { return detailed_ ? &*detailed_ : nullptr; }
    void CreateDetailedList() { detailed_.emplace(); }
    void WriteDetailedTitle(const std::string& title, const std::string& kind);
    // The run's result lists created, or emptied, before a subject pass.
    void InitResultLists();
    // WriteRecommended, whose search answered is data the run had.
    void AskRecommended(const std::string& format, const std::string& code,
                        const TFiveElement& elements);

    // --- what the generators do their own way ---
    virtual std::string PassLabelBase() = 0;
    virtual void MergePass(ClassicPass& pass, TStringList& target) = 0;
    virtual std::string OverviewPrefix() const = 0;
    // The pass label as the overview headings show it.
    virtual std::string OverviewLabel(const std::string& passLabel) const = 0;
    // The number of the next closing section.
    virtual int NextClosingNumber() = 0;
    virtual void WriteRecommended(const std::string& format, const std::string& code,
                                  const TFiveElement& elements) = 0;

    // The run request's format code and inputs.
    const std::string& format_;
    const TFiveElement& inputs_;
    // The element texts the labels show: the run request's current-report
    // expressions of the given inputs (the inputs in brackets where it has
    // none); empty for an input not given.
    TFiveElement labels_;
    std::string label_;

private:
    void WriteOutputOverview(const ClassicPass& pass, const std::string& format);
    void WriteRecommendedTables(const std::string& subject, const TFiveElement& elements,
                                const std::string& format);
    void WritePeopleNetwork(const TFiveElement& elements, const std::string& format);
    // A search of the generator's own ended: one that none of its requests
    // failed was answered (with records or without).
    void NoteOwnSearch(const RequestFailureTally& failures);

    const std::shared_ptr<ReportRun> run_;
    const ClassicGenerator generator_;
    std::optional<ClassicPage> page_;
    std::optional<TStringList> detailed_;
    std::shared_ptr<TRptFunctionRec> results_;
    std::vector<std::shared_ptr<ClassicPass>> passes_;
    bool ownSearchAnswered_ = false;
};

// The element of a pass: only the given ones of the named inputs.
TFiveElement PassElements(const TFiveElement& inputs, bool organisation, bool person, bool topic,
                          bool fund, bool discipline);

} // namespace korim
