/*
 * Turns section plans into started section threads and waits for them to finish. EditionPlan
 * copies a shared row list, applies an edition's edits by code and resolves the plan's steps to
 * row counts. TSectionLauncher builds each PlanQuery's query once, resolves a row's placeholder
 * page fields and hands the row to its starter in plan order. It stores the database queries and
 * calls the watch when the step row counts are reached. FinishedWaitFor,
 * FinishedWaitSinceLastStart and WaitFinishedSections decide how long to wait for the last running
 * sections before giving up on them.
 */
#include "reportengine/sections/SectionPlan.h"

#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <algorithm>
#include <stdexcept>

namespace korim {

// Returns the first row whose code matches without regard to case, or nullptr. With duplicate
// codes, later rows are never found.
const SectionPlanRow* FindPlanRow(const SectionPlan& plan, std::string_view code) {
    for (const SectionPlanRow& row : plan.rows)
        if (SameText(row.code, code))
            return &row;
    return nullptr;
}

namespace {

// Turns a step's row code into the number of rows started once that row has started (index + 1): a
// match at index 9 gives 10.
size_t RowsThrough(const std::vector<SectionPlanRow>& rows, const char* code) {
    // A null code gives 0. LaunchAll's started counts begin at 1, so such a step never fires.
    if (!code)
        return 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (SameText(rows[i].code, code))
            return i + 1;
    // A step naming an absent code is a plan error, reported at construction rather than left as a
    // step that never fires.
    throw std::logic_error(std::string("section plan step after a missing row: ") + code);
}

} // namespace

// Each shared row is copied in order, then the edits whose code matches it either replace it in
// place or are appended right after it, in edit order. An edit applies to every shared row with
// its code. Edits are matched only against shared rows, so a row an edit inserts is never edited
// itself. When several replacing edits share a code, the last one wins.
EditionPlan::EditionPlan(std::vector<SectionPlanRow> shared, std::span<const PlanEdit> edits,
                         PlanSteps steps) {
    std::vector<bool> applied(edits.size(), false);
    for (const SectionPlanRow& row : shared) {
        const size_t at = rows_.size();
        rows_.push_back(row);
        for (size_t i = 0; i < edits.size(); ++i) {
            if (!SameText(edits[i].code, row.code))
                continue;
            applied[i] = true;
            if (edits[i].replaces)
                rows_[at] = edits[i].row;
            else
                rows_.push_back(edits[i].row);
        }
    }
    // Every edit must have matched at least one shared row; a stale edit throws here instead of
    // being silently dropped.
    for (size_t i = 0; i < edits.size(); ++i)
        if (!applied[i])
            throw std::logic_error(std::string("section plan edit of a missing row: ") +
                                   edits[i].code);
    // Steps are resolved against the edited rows, so a step may name a row an edit inserted.
    plan_ = {rows_, steps.searchPageNo, RowsThrough(rows_, steps.dbQueriesAfter),
             RowsThrough(rows_, steps.watchAfter)};
}

// Only TopicText is used for the thesaurus, trend, expert, journal-topic, enterprise-product and
// card-term queries. The profile queries qualify a single input.
std::string BuildPlanQuery(TRptFunction& f, const TFiveElement& in, PlanQuery query) {
    const std::string_view org = in.OrgText, person = in.PersonText, topic = in.TopicText,
                           fund = in.FundText, discipline = in.DisciplineText;
    switch (query) {
    case PlanQuery::Journal:
        return f.JournalExpr(org, person, topic, fund, discipline);
    case PlanQuery::Thesis:
        return f.ThesisExpr(org, person, topic, fund, discipline);
    case PlanQuery::Conference:
        return f.ConferenceExpr(org, person, topic, fund, discipline);
    case PlanQuery::Achievement:
        return f.AchievementExpr(org, person, topic, fund, discipline);
    case PlanQuery::Patent:
        return f.PatentExpr(org, person, topic, fund, discipline);
    case PlanQuery::Standard:
        return f.StandardExpr(org, person, topic, fund, discipline);
    case PlanQuery::Law:
        return f.LawExpr(org, person, topic, fund, discipline);
    case PlanQuery::ForeignJournal:
        return f.ForeignJournalExpr(org, person, topic, fund, discipline);
    case PlanQuery::ForeignConference:
        return f.ForeignConferenceExpr(org, person, topic, fund, discipline);
    case PlanQuery::Media:
        return f.MediaExpr(org, person, topic, fund, discipline);
    case PlanQuery::InvalidPatent:
        return f.InvalidPatentExpr(org, person, topic, fund, discipline);
    case PlanQuery::EnterpriseProduct:
        return f.EnterpriseProductExpr(topic);
    case PlanQuery::ThesaurusTerm:
        return f.ThesaurusTermExpr(topic);
    case PlanQuery::TopicTrend:
        return f.TopicTrendExpr(topic);
    case PlanQuery::TopicExpert:
        return f.TopicExpertExpr(topic);
    case PlanQuery::JournalTopic:
        return f.JournalTopicExpr(topic);
    case PlanQuery::OrgProfile:
        return f.QualifyTerms(org, "/(2000)");
    case PlanQuery::FundJournal:
        return f.FundJournalExpr(org, person, topic, fund, discipline);
    case PlanQuery::ConferenceOrganizer:
        return f.ConferenceOrganizerExpr(org, person, topic, fund, discipline);
    case PlanQuery::NationalProject:
        return f.NationalProjectExpr(org, person, topic);
    case PlanQuery::DisciplineProfile:
        return f.QualifyTerms(discipline, "CID");
    case PlanQuery::AuthorInfo:
        return f.AuthorInfoExpr(org, person);
    case PlanQuery::PersonProfile:
        // With an organisation given, the person terms are joined to the organisation terms by
        // "*"; without one, only the person terms are qualified.
        return org.empty()
                   ? f.QualifyTerms(person, "/(2000)")
                   : f.QualifyTerms(person, "/(2000)") + "*" + f.QualifyTerms(org, "/(80,90)");
    case PlanQuery::FirstAuthorJournal:
        return f.FirstAuthorJournalExpr(org, person, topic, fund, discipline);
    // The topic text is prefixed with "CN:" as it stands, without qualification.
    case PlanQuery::ThesaurusCardTerm:
        return "CN:" + std::string(topic);
    }
    // Reached only for a value outside the enumerators handled above, which gives a blank query.
    return {};
}

// Tick count followed directly by a random number below 1000000, with no separator.
std::string NewRequestId() {
    return std::to_string(GetTickCount()) + IntToStr(Random(1000000));
}

TSectionLauncher::TSectionLauncher(const SectionPlan& plan, TRptFunction& function,
                                   const TFiveElement& inputs, SectionStarter starter)
    : plan_(plan), function_(function), inputs_(inputs), starter_(std::move(starter)) {}

// Cached per PlanQuery for the launcher's lifetime, so later changes to the inputs do not reach
// queries already built.
std::string TSectionLauncher::Query(PlanQuery query) {
    const auto known = queries_.find(query);
    if (known != queries_.end())
        return known->second;
    return queries_[query] = BuildPlanQuery(function_, inputs_, query);
}

// Works on a copy, so resolving PlanPageNo and PlanDisplayNum never changes the plan. DisplayNum
// is read again on every start, Restart included.
std::shared_ptr<TThread> TSectionLauncher::Start(const SectionPlanRow& planRow) {
    SectionPlanRow row = planRow;
    if (row.pageno == PlanPageNo)
        row.pageno = plan_.searchPageNo;
    if (row.pagerecno == PlanDisplayNum)
        row.pagerecno = DisplayNum.load();
    const std::string query = Query(row.query);
    return starter_(row, query, NewRequestId());
}

// Checks stopped() before each start. After the row at dbQueriesAfter starts, it stores the
// queries of the first DatabaseQueryCount PlanQuery values, taken in enum order, so reordering
// that enum changes which queries fill the database slots. After the row at watchAfter starts, it
// calls watch if one was given.
bool TSectionLauncher::LaunchAll(TRptAnalyseGVar& state, const std::function<void()>& watch,
                                 const std::function<bool()>& stopped) {
    for (size_t i = 0; i < plan_.rows.size(); ++i) {
        if (stopped())
            return false;
        Start(plan_.rows[i]);
        const size_t started = i + 1;
        if (started == plan_.dbQueriesAfter)
            for (int slot = 0; slot < DatabaseQueryCount; ++slot)
                state.SetDbQuery(slot, Query(static_cast<PlanQuery>(slot)));
        if (started == plan_.watchAfter && watch)
            watch();
    }
    // false when stopped before any row or after the last row started.
    return !stopped();
}

// Uses the same start path as LaunchAll, placeholder resolution included. An unknown code starts
// nothing and returns nullptr.
std::shared_ptr<TThread> TSectionLauncher::Restart(std::string_view code) {
    const SectionPlanRow* row = FindPlanRow(plan_, code);
    return row ? Start(*row) : nullptr;
}

// The longest wait, in milliseconds, for the last sections of a report.
AtomicSetting<int64_t> LastSectionsWaitMs{300000};

// With 20 sections, 500 ms polls and the default 300000 ms: countedAbove is 17, maxCountedPolls is
// 600 and manyRunningBoundMs is 300000. A wait shorter than one poll still allows one counted
// poll, and a negative wait gives a bound of 0.
FinishedWaitRule FinishedWaitFor(int sections, int64_t pollMs) {
    FinishedWaitRule rule;
    rule.sections = sections;
    rule.countedAbove = sections - 3;
    rule.pollMs = pollMs;
    const int64_t waitMs = LastSectionsWaitMs.load();
    rule.maxCountedPolls = static_cast<int>(std::max<int64_t>(waitMs / pollMs, 1));
    rule.manyRunningBoundMs = std::max<int64_t>(waitMs, 0);
    return rule;
}

// Takes the time already spent since the last section started off the bound, never going below 0:
// 300000 minus 120000 gives 180000. A negative sinceMs counts as 0, and a negative bound, meaning
// no bound, is kept.
FinishedWaitRule FinishedWaitSinceLastStart(FinishedWaitRule rule, int64_t sinceMs) {
    if (rule.manyRunningBoundMs >= 0)
        rule.manyRunningBoundMs =
            std::max<int64_t>(rule.manyRunningBoundMs - std::max<int64_t>(sinceMs, 0), 0);
    return rule;
}

// Returns true once every section has finished or the wait has given up on the rest, and false
// only when pause reports a stop. Polls while more than countedAbove sections have finished are
// counted against maxCountedPolls. While fewer have finished, the total time paused, counted polls
// included, is capped at manyRunningBoundMs. The last pause is shortened so the cap is met
// exactly.
bool WaitFinishedSections(const FinishedWaitRule& rule, const std::function<int()>& finished,
                          const std::function<bool(int64_t ms)>& pause) {
    int countedPolls = 0;
    int64_t pausedMs = 0;
    for (;;) {
        const int f = finished();
        if (f >= rule.sections || countedPolls >= rule.maxCountedPolls)
            return true;
        int64_t ms = rule.pollMs;
        if (f > rule.countedAbove) {
            ++countedPolls;
        } else if (rule.manyRunningBoundMs >= 0) {
            if (pausedMs >= rule.manyRunningBoundMs)
                return true;
            ms = std::min(ms, rule.manyRunningBoundMs - pausedMs);
        }
        pausedMs += ms;
        if (!pause(ms))
            return false;
    }
}

} // namespace korim
