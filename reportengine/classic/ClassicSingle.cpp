/*
 * Builds the single-element classic report: the element's introduction from a per-kind table, an
 * analysis heading, then one or two worker passes. MakeReport sets overviewNumber_ and
 * sectionNumber_ from the run's ClassicSectionNo before RunKindPasses. Each detailed title and
 * closing section then raises sectionNumber_ by one, so those numbers follow the order of the
 * calls. When other elements are given, a brief pass over the element alone comes before the
 * joined pass.
 */
#include "reportengine/classic/ClassicSingle.h"

#include "common/mainwindow/ResultTables.h"
#include "common/settings/ReportCodes.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"

namespace korim {

namespace {

// The introduction of each kind's own element; the topic has none.
struct KindIntro {
    int kind;
    IntroRow row;
};
// Kind 3, the topic, has no row, so a topic report opens with the analysis heading.
constexpr KindIntro Introductions[] = {
    {1,
     {"机构简介", IntroExpression::OrganisationTitle, "MDS_Mibra,MDS_bonep,MDS_ruv,MDS_DaXue", 1,
      "@-kypj", false}},
    {2, {"人物介绍", IntroExpression::Person, "MDS_Experts", 1, "@-kypj", false}},
    {4, {"基金介绍", IntroExpression::FundPlain, "MDS_Fund", 1, "@-kypj", false}},
    {5, {"学科介绍", IntroExpression::DisciplineCid, "MDS_ZhongTuFenLei", 200, "@-kypj", true}},
};

constexpr int OrganisationKind = 1;
constexpr int TopicKind = 3;
constexpr int DisciplineKind = 5;

// The element of a kind among the five (index 0 organisation ... 4 discipline).
const std::string& ElementOfKind(const TFiveElement& e, int kind) {
    // Kinds 1 to 5 map to indices 0 to 4; the callers here pass only those kinds.
    return e[static_cast<ReportElement>(kind - 1)];
}

TFiveElement OwnElementOnly(const TFiveElement& inputs, int kind) {
    return PassElements(inputs, kind == 1, kind == 2, kind == 3, kind == 4, kind == 5);
}

} // namespace

TRptMainFunOrg::TRptMainFunOrg(std::shared_ptr<ReportRun> run)
    : ClassicGeneratorBase(std::move(run), ClassicGenerator::SingleElement) {}

void TRptMainFunOrg::MakeReport(TStringList& pageList, const std::string& reportFile) {
    Begin(pageList, reportFile);
    const int kind = KindCode(Run().Request.Kind);
    const bool knownKind = kind >= OrganisationKind && kind <= DisciplineKind;
    // Only the row of the request's kind is written, and only when its element is given.
    for (const KindIntro& intro : Introductions) {
        if (intro.kind != kind || !ElementGiven(ElementOfKind(inputs_, kind)))
            continue;
        label_ = intro.row.name;
        const std::string reply = IntroductionReply(intro.row);
        if (kind == DisciplineKind)
            WriteDisciplineIntro(reply);
        else
            WriteIntroSection(label_, &reply, false);
    }
    if (Stopped())
        return;
    label_ = KindCaption(kind) + "科研产出分析";
    WriteIntroSection(label_, nullptr, false);
    // Both numbers start at the run's section number; with ClassicSectionNo 3 the detailed title
    // reads "4." and its blocks "4.1".
    overviewNumber_ = IntToStr(Run().ClassicSectionNo);
    sectionNumber_ = Run().ClassicSectionNo;
    CreateDetailedList();
    if (knownKind)
        RunKindPasses(kind);
}

void TRptMainFunOrg::RunKindPasses(int kind) {
    const std::string own = ElementOfKind(labels_, kind);
    label_ = own;
    const std::string joined = JoinElements(labels_.OrgText, labels_.PersonText, labels_.TopicText,
                                            labels_.FundText, labels_.DisciplineText);
    // The two differ when any other element is given: organisation "(A)" with topic "(B)" joins to
    // "(A)*(B)".
    if (joined != own) {
        // The element alone first, briefly: the detailed report shows the
        // details of the joined pass only.
        const std::string firstFormat = format_ == FormatDetailed ? FormatSimple : format_;
        // A false return leaves out the joined pass.
        if (!RunPass(OwnElementOnly(inputs_, kind), "", false, firstFormat))
            return;
        label_ = joined;
        WriteOrgDetailTitle();
        RunPass(inputs_, "", true, format_);
        return;
    }
    WriteOrgDetailTitle();
    // Only a pass over the topic or discipline alone gets a subject; workers ask for rankings only
    // with a subject, so the joined pass has none.
    const std::string subject = kind == TopicKind ? "主题" : kind == DisciplineKind ? "学科" : "";
    if (!subject.empty())
        InitResultLists();
    RunPass(OwnElementOnly(inputs_, kind), subject, true, format_);
}

void TRptMainFunOrg::WriteOrgDetailTitle() {
    if (format_ != FormatDetailed || !DetailedList())
        return;
    // Raised only when the title is written, so the prefix that PassLabelBase and MergePass use
    // matches the title.
    ++sectionNumber_;
    WriteDetailedTitle(IntToStr(sectionNumber_) + ". 【" + label_ + "】科研产出详细情况", "h2");
}

std::string TRptMainFunOrg::PassLabelBase() {
    return IntToStr(sectionNumber_) + ".1";
}

void TRptMainFunOrg::MergePass(ClassicPass& pass, TStringList& target) {
    // One counter runs across all nine databases, so block numbers continue from one database to
    // the next.
    int counter = 1;
    const std::string prefix = IntToStr(sectionNumber_);
    for (int database = 1; database <= ClassicDatabaseCount; ++database) {
        TThdSubInit::WorkerLists lists = pass.Lists.ListsOf(database);
        RenumberSectionLists(target, lists.A, lists.B, lists.C, lists.D, prefix, counter);
    }
}

std::string TRptMainFunOrg::OverviewLabel(const std::string& passLabel) const {
    // "(A)*(B)" shows as "(A) AND (B)".
    return ReplaceAll(ReplaceAll(ReplaceAll(passLabel, "*", " AND "), "+", " OR "), "^", " NOT ");
}

int TRptMainFunOrg::NextClosingNumber() {
    // Continues from the detailed title's number.
    return ++sectionNumber_;
}

void TRptMainFunOrg::WriteRecommended(const std::string& format, const std::string& code,
                                      const TFiveElement& elements) {
    RecommendedSectionOrg(Page(), format, code, elements, [this] { return NextClosingNumber(); });
}

} // namespace korim
