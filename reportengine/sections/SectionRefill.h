#pragma once
// The gap filler of the analysis reports: sections of one database that must
// agree (its count, its ten-year trend, its subject spread) are compared once
// the first wave of sections has ended, and the empty ones of a group where
// another one has a result are started again.
//
// The order of the checks is data (RefillPlan); reading a section's value,
// restarting a section and waiting for the restarted ones are the caller's,
// so the rules can be checked without threads.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRun;
class TRptAnalyseGVar;

// How a section's stored content reads as a number; below 1 means empty.
enum class SectionMeasure {
    Count,          // the content as a whole number
    TenYear,        // the ten-year trend table: a count or total in it
    ChartData,      // the first positive myData value of a chart's XML
    SubjectClasses, // the first positive number between "<TP><![CDATA[" and "]]>"
    TermCounts,     // a stored cluster answer: the first positive CDATA value
    RecordTotal,    // a stored record list: the total of its TotalHitRec head
};

struct RefillMember {
    const char* code;
    SectionMeasure measure;
};
// The sections of one database that must agree, in the same order in every
// group of a plan (count, ten-year, subject).
using RefillGroup = std::vector<RefillMember>;

struct RefillPlan {
    // Checked first and waited for; its results then decide about the
    // follower, member by member.
    RefillGroup lead;
    RefillGroup follower;
    // Checked with the values read at the start.
    std::vector<RefillGroup> others;
};

// A ten-year table holds its counts as CDATA values in some editions and as
// plain table cells in the HTML one; either way a filled table reads positive.
int TenYearTableValue(std::string_view content);
// The value of a section's content by its measure.
int SectionMeasureValue(const TRptAnalyseGVar& state, const RefillMember& member);

// The group rule: when at least one value is 1 or more, the indices of those
// below 1, in order; otherwise none. For a pair: the empty one of an empty and
// a filled section; for a triple: every empty one beside a filled one. With
// RefillActions::store, an empty count beside a filled record list is stored
// rather than restarted.
std::vector<size_t> EmptyBesideFilled(const std::vector<int>& values);

struct RefillActions {
    std::function<int(const RefillMember&)> read;
    // Starts a section again with its plan row's inputs.
    std::function<void(const std::string& code)> restart;
    // Waits for the sections restarted so far; false when the run was stopped
    // meanwhile, which ends the gap filler.
    std::function<bool()> wait;
    // When set, an empty count beside a filled record list of its group takes
    // the list's total as its value instead of being asked again.
    std::function<void(const std::string& code, int value)> store = nullptr;
};

// Runs the plan:
//  1. reads every member;
//  2. restarts by the group rule in the lead group, waits;
//  3. reads the lead again: a lead member now filled restarts the follower's
//     member of the same place when that was empty at the start; waits;
//  4. reads the follower again and restarts by the group rule;
//  5. restarts by the group rule in every other group, on the values of 1;
//  6. waits.
// Returns the codes restarted, in order; a code may come twice.
std::vector<std::string> RunRefillPlan(const RefillPlan& plan, const RefillActions& actions);

// A count taken from another section's answer is that section's answer: it is
// stored, the section counts as had, and the documents drawn from it (the
// document-type pie and totals) are drawn again with it.
void StoreCountAnswer(ReportRun& run, const std::string& code, int value);

} // namespace korim
