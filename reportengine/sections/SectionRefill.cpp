/*
 * Reads and judges the gap filler's section groups and restarts their empty members. RunRefillPlan
 * reads every group through the caller's read and only then restarts anything. It checks the lead
 * group, waits, then restarts follower members whose lead member is now filled, waits, and applies
 * the group rule to the follower and the other groups. Restarts, stores and waits go through
 * RefillActions. SectionMeasureValue is how a member's stored content becomes the number these
 * checks compare.
 */
#include "reportengine/sections/SectionRefill.h"

#include "platform/Text.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>

namespace korim {

namespace {

// Values come back in member order, so values[i] always belongs to group[i]; the index-paired
// loops below depend on that.
std::vector<int> ReadGroup(const RefillGroup& group, const RefillActions& actions) {
    std::vector<int> values;
    values.reserve(group.size());
    for (const RefillMember& member : group)
        values.push_back(actions.read(member));
    return values;
}

// The total of a filled record list of the group; 0 when it has none.
int FilledRecordTotal(const RefillGroup& group, const std::vector<int>& values) {
    // The first RecordTotal member that reads 1 or more gives the total; the other members are not
    // looked at.
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i].measure == SectionMeasure::RecordTotal && values[i] >= 1)
            return values[i];
    return 0;
}

void RestartEmptyBesideFilled(const RefillGroup& group, const std::vector<int>& values,
                              const RefillActions& actions, std::vector<std::string>& restarted) {
    // Without store, records stays 0, so every empty member is restarted. Example: Count, TenYear
    // and RecordTotal values {0, 5, 120} give index 0, which is a Count, so it is stored as 120
    // rather than asked again.
    const int records = actions.store ? FilledRecordTotal(group, values) : 0;
    for (size_t i : EmptyBesideFilled(values)) {
        if (records >= 1 && group[i].measure == SectionMeasure::Count) {
            actions.store(group[i].code, records);
            continue;
        }
        actions.restart(group[i].code);
        restarted.emplace_back(group[i].code);
    }
}

} // namespace

int TenYearTableValue(std::string_view content) {
    // A table cell of the HTML edition holds a count, a total or a growth such
    // as "12%" (no number); the year cells carry a class and are not read.
    return std::max(FirstPositiveBetween(content, "<![CDATA[", "]]>"),
                    FirstPositiveBetween(content, "<td>", "</td>"));
}

// A count is read as the stored number; every other measure parses the stored content or chart
// data, and any value below 1 means the section is empty.
int SectionMeasureValue(const TRptAnalyseGVar& state, const RefillMember& member) {
    switch (member.measure) {
    case SectionMeasure::Count:
        return state.GetSectionInt(member.code);
    case SectionMeasure::TenYear:
        return TenYearTableValue(state.Content(member.code));
    case SectionMeasure::ChartData:
        return state.GetMyDataNum(member.code);
    case SectionMeasure::SubjectClasses:
        return state.GetTPCDataNum(member.code);
    case SectionMeasure::TermCounts:
        return state.GetCDataNum(member.code);
    case SectionMeasure::RecordTotal:
        return state.GetTotalHitRec(member.code);
    }
    // A measure outside the switch reads 0 and so counts as empty.
    return 0;
}

// Example: {0, 3, 0} gives {0, 2}. {0, 0} gives nothing, because with no filled member there is
// nothing to agree with.
std::vector<size_t> EmptyBesideFilled(const std::vector<int>& values) {
    std::vector<size_t> empty;
    if (std::none_of(values.begin(), values.end(), [](int v) { return v >= 1; }))
        return empty;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] < 1)
            empty.push_back(i);
    return empty;
}

std::vector<std::string> RunRefillPlan(const RefillPlan& plan, const RefillActions& actions) {
    std::vector<std::string> restarted;
    // All start values are read before any restart. The other groups are later judged on these
    // values, not on values read after the waits.
    const std::vector<int> leadAtStart = ReadGroup(plan.lead, actions);
    const std::vector<int> followerAtStart = ReadGroup(plan.follower, actions);
    std::vector<std::vector<int>> othersAtStart;
    for (const RefillGroup& group : plan.others)
        othersAtStart.push_back(ReadGroup(group, actions));

    RestartEmptyBesideFilled(plan.lead, leadAtStart, actions, restarted);
    // A stopped run ends the plan here, returning only what was restarted so far.
    if (!actions.wait())
        return restarted;

    const std::vector<int> leadNow = ReadGroup(plan.lead, actions);
    // Members are paired by index up to the shorter group. The current lead value is compared with
    // the follower's start value, so a follower that was already filled is left alone.
    for (size_t i = 0; i < leadNow.size() && i < plan.follower.size(); ++i) {
        if (leadNow[i] >= 1 && followerAtStart[i] < 1) {
            actions.restart(plan.follower[i].code);
            restarted.emplace_back(plan.follower[i].code);
        }
    }
    if (!actions.wait())
        return restarted;

    // The follower is read again, after the second wait, so members refilled by the step above are
    // not restarted.
    RestartEmptyBesideFilled(plan.follower, ReadGroup(plan.follower, actions), actions, restarted);
    for (size_t g = 0; g < plan.others.size(); ++g)
        RestartEmptyBesideFilled(plan.others[g], othersAtStart[g], actions, restarted);
    // Whether this last wait was stopped does not change the result.
    actions.wait();
    return restarted;
}

void StoreCountAnswer(ReportRun& run, const std::string& code, int value) {
    run.State().AppendContent(code, IntToStr(value));
    // The section is marked answered before the redraw, so the documents drawn again draw it as
    // had.
    run.MarkSectionAnswered(code);
    RedrawDocumentsDrawingFrom(run, code);
}

} // namespace korim
