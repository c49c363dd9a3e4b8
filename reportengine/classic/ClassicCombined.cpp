/*
 * Writes the combined classic report for any mix of the five elements: organisation, person,
 * topic, fund and discipline. MakeReport turns the given elements into a bit mask and writes the
 * introductions that mask calls for. It then finds the mask's row in PassTable and runs its passes
 * in order, each with only the elements of that pass. Section and detail numbers come from
 * counters kept on the shared ReportRun, which WriteDetailTitle, PassLabelBase and
 * NextClosingNumber read or advance.
 */
#include "reportengine/classic/ClassicCombined.h"

#include "common/mainwindow/ResultTables.h"
#include "common/settings/ReportCodes.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace korim {

namespace {

// Elements as bits, in label order.
enum ElementBit : unsigned { O = 1, P = 2, T = 4, F = 8, D = 16 };

// The passes of each mix of given elements: every pass runs with exactly the
// elements of its label, the last one with the closing sections. The
// organisation alone has no closing pass of its own.
struct PassRow {
    unsigned given;
    const char* separator;
    // Zeros may only trail: MakeReport counts the non-zero entries and runs that many from the
    // front.
    std::array<unsigned, 3> passes; // 0: none
};
constexpr const char* And = " AND ";
constexpr const char* Star = "*";
// The table has thirty-one rows, one for each non-empty mix of the five bits, so a mask with any
// element set always finds its row. For O | T, the passes are O, then T, then O | T, and the last
// one's label is joined with Star.
constexpr PassRow PassTable[] = {
    {O | P | T | F | D, And, {O, T, O | P | T | F | D}},
    {O | P | T | F, And, {O, T, O | P | T | F}},
    {O | P | T | D, And, {O, T, O | P | T | D}},
    {O | P | T, And, {O, T, O | P | T}},
    {O | P | F | D, And, {O, O | P | F | D}},
    {O | P | F, And, {O, O | P | F}},
    {O | P | D, And, {O, O | P | D}},
    {O | P, And, {O, O | P}},
    {O | T | F | D, And, {O, T, O | T | F | D}},
    {O | T | F, Star, {O, T, O | T | F}},
    {O | T | D, Star, {O, T, O | T | D}},
    {O | T, Star, {O, T, O | T}},
    {O | F | D, Star, {O, O | F | D}},
    {O | F, Star, {O, O | F}},
    {O | D, Star, {O, O | D}},
    {O, "", {O}},
    {P | T | F | D, Star, {T, P | T | F | D}},
    {P | T | F, Star, {T, P | T | F}},
    {P | T | D, Star, {T, P | T | D}},
    {P | T, Star, {T, P | T}},
    {P | F | D, Star, {P | F | D}},
    {P | F, Star, {P | F}},
    {P | D, Star, {P | D}},
    {P, "", {P}},
    {T | F | D, Star, {T, T | F | D}},
    {T | F, Star, {T, T | F}},
    {T | D, Star, {T, T | D}},
    {T, "", {T}},
    {F | D, Star, {F | D}},
    {F, "", {F}},
    {D, "", {D}},
};

// Given writes the introduction whenever its element is among those given; Alone writes it only
// when that element is the only one given.
enum class IntroCondition { Given, Alone };
struct CombinedIntro {
    IntroRow row;
    unsigned element;
    IntroCondition condition;
};
// Written in this order; the discipline introduction goes through WriteDisciplineIntro and the
// others through WriteIntroSection.
constexpr CombinedIntro Introductions[] = {
    {{"机构简介", IntroExpression::OrganisationAcname, "MDS_Mibra,MDS_bonep,MDS_ruv,MDS_DaXue", 1,
      "0", false},
     O,
     IntroCondition::Given},
    {{"基金介绍", IntroExpression::FundQuoted, "MDS_Fund", 1, "@-kypj", false},
     F,
     IntroCondition::Alone},
    {{"学科介绍", IntroExpression::DisciplineZcid, "MDS_ZhongTuFenLei", 200, "@-kypj", true},
     D,
     IntroCondition::Alone},
    {{"人物介绍", IntroExpression::Person, "MDS_Experts", 1, "@-kypj", false},
     P,
     IntroCondition::Given},
};

unsigned GivenBits(const TFiveElement& e) {
    return (ElementGiven(e.OrgText) ? O : 0u) | (ElementGiven(e.PersonText) ? P : 0u) |
           (ElementGiven(e.TopicText) ? T : 0u) | (ElementGiven(e.FundText) ? F : 0u) |
           (ElementGiven(e.DisciplineText) ? D : 0u);
}

TFiveElement ElementsOf(const TFiveElement& e, unsigned bits) {
    return PassElements(e, bits & O, bits & P, bits & T, bits & F, bits & D);
}

// Joins the labels of the set bits in bit order; with bits O | T and separator Star, the result is
// the organisation label, then Star, then the topic label.
std::string PassLabel(const TFiveElement& labels, unsigned bits, const char* separator) {
    std::string label;
    for (unsigned i = 0; i < AllReportElements.size(); ++i) {
        if (!(bits & (1u << i)))
            continue;
        if (!label.empty())
            label += separator;
        label += labels[AllReportElements[i]];
    }
    return label;
}

} // namespace

TRptMainFunction::TRptMainFunction(std::shared_ptr<ReportRun> run)
    : ClassicGeneratorBase(std::move(run), ClassicGenerator::Combined) {}

void TRptMainFunction::MakeReport(TStringList& pageList, const std::string& reportFile) {
    Begin(pageList, reportFile);
    const unsigned given = GivenBits(inputs_);

    for (const CombinedIntro& intro : Introductions) {
        const bool wanted = intro.condition == IntroCondition::Given ? (given & intro.element) != 0
                                                                     : given == intro.element;
        // Once stopped, the remaining introductions are skipped, and the check below returns
        // before any analysis heading is written.
        if (!wanted || Stopped())
            continue;
        label_ = intro.row.name;
        const std::string reply = IntroductionReply(intro.row);
        if (intro.element == D)
            WriteDisciplineIntro(reply);
        else
            WriteIntroSection(label_, &reply, true);
    }
    if (Stopped())
        return;

    label_ = "科研产出分析";
    WriteIntroSection(label_, nullptr, false);
    label_ = "科研产出综合情况";
    // With ClassicSectionNo at 3, the overview heading is numbered 3.1 and detailed titles start
    // from 3.2.
    const std::string analysisNo = IntToStr(Run().ClassicSectionNo);
    overviewPrefix_ = analysisNo + ".1";
    detailedPrefix_ = analysisNo + ".2";
    Write(format_, overviewPrefix_ + label_, "", "h3");
    CreateDetailedList();
    if (format_ == FormatDetailed)
        WriteDetailedTitle(detailedPrefix_ + " 科研产出详细情况", "h3");

    const auto row = std::find_if(std::begin(PassTable), std::end(PassTable),
                                  [&](const PassRow& r) { return r.given == given; });
    // Reached only when no element is given, since every non-empty mask has a row.
    if (row == std::end(PassTable))
        return;
    const size_t passCount = static_cast<size_t>(
        std::count_if(row->passes.begin(), row->passes.end(), [](unsigned p) { return p != 0; }));
    // Only topic alone or discipline alone gives a subject, and then the result lists are reset
    // before each pass.
    const std::string subject = given == T ? "主题" : given == D ? "学科" : "";
    for (size_t i = 0; i < passCount; ++i) {
        const unsigned bits = row->passes[i];
        label_ = PassLabel(labels_, bits, row->separator);
        WriteDetailTitle();
        if (!subject.empty())
            InitResultLists();
        // The last pass closes the report, except for the organisation alone, whose single pass is
        // closed by the block after the loop.
        const bool last = i + 1 == passCount && given != O;
        // A failed pass ends the report at once, skipping later passes and the organisation tail.
        if (!RunPass(ElementsOf(inputs_, bits), subject, last, format_))
            return;
    }
    if (given == O) {
        label_ = labels_.OrgText;
        AppendDetailedList();
        if (format_ == FormatDetailed)
            AskRecommended(format_, "10", ElementsOf(inputs_, O));
    }
}

void TRptMainFunction::WriteDetailTitle() {
    if (format_ != FormatDetailed || !DetailedList())
        return;
    // Advances the run-wide counter before use, so if it stood at 0, the first detail title under
    // prefix 3.2 is 3.2.1.
    const int number = ++Run().ClassicDetailNo;
    WriteDetailedTitle(
        detailedPrefix_ + "." + IntToStr(number) + " 【" + label_ + "】科研产出详细情况", "h3");
}

// Reads the counter without advancing it, giving 3.2.1.9999 when it is 1; MergePass renumbers that
// 9999 placeholder.
std::string TRptMainFunction::PassLabelBase() {
    return detailedPrefix_ + "." + IntToStr(Run().ClassicDetailNo) + ".9999";
}

void TRptMainFunction::MergePass(ClassicPass& pass, TStringList& target) {
    // The counter starts at 1 for each merge, and the same variable goes to every database's call.
    int counter = 1;
    for (int database = 1; database <= ClassicDatabaseCount; ++database) {
        TThdSubInit::WorkerLists lists = pass.Lists.ListsOf(database);
        RenumberLabelLists(target, lists.A, lists.B, lists.C, lists.D, "9999", counter);
    }
}

// Shares ClassicSectionNo with the analysis number that MakeReport takes.
int TRptMainFunction::NextClosingNumber() {
    return ++Run().ClassicSectionNo;
}

void TRptMainFunction::WriteRecommended(const std::string& format, const std::string& code,
                                        const TFiveElement& elements) {
    RecommendedSection(Page(), format, code, elements);
}

} // namespace korim
