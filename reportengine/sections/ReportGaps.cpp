/*
 * Works out which asked sections got no data, and builds the completion and failure texts of a
 * report run. SectionsAsked narrows the plan to codes with a non-blank query, and
 * SectionsWithoutData narrows those to the ones the run marks missing. RefuseReportWithoutData
 * records the gaps on the run and throws when every asked section is missing. The hint builders
 * share IncompleteClause for the wording of what a report lacks.
 */
#include "reportengine/sections/ReportGaps.h"

#include "common/service/ServiceWatch.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"

#include <stdexcept>

namespace korim {

std::vector<std::string>
SectionsAsked(const SectionPlan& plan,
              const std::function<std::string(const SectionPlanRow& row)>& rowQuery) {
    std::vector<std::string> asked;
    // A row whose query is empty or only whitespace does not count as asked.
    for (const SectionPlanRow& row : plan.rows)
        if (!Trim(rowQuery(row)).empty())
            asked.emplace_back(row.code);
    return asked;
}

std::vector<std::string> SectionsWithoutData(const ReportRun& run,
                                             const std::vector<std::string>& asked) {
    std::vector<std::string> missing;
    for (const std::string& code : asked)
        if (run.SectionMissing(code))
            missing.push_back(code);
    return missing;
}

std::string NothingHadText(const ReportRunBase& run) {
    // The reason is the service's give-up text if there is one, else the last connection trouble,
    // else a generic no-usable-answer text.
    std::string reason = run.Service()->GivenUp();
    if (reason.empty())
        if (const std::string trouble = run.Service()->LastTrouble(); !trouble.empty())
            reason = "无法连接服务器：" + trouble;
    if (reason.empty())
        reason = "服务器没有给出可用的应答";
    return "报告未生成：未能取得任何数据（" + reason + "）";
}

void RefuseReportWithoutData(ReportRun& run, const std::vector<std::string>& asked) {
    // Returns when nothing was asked or at least one asked section has data. For example, 5 asked
    // with 5 missing refuses the report; 5 asked with 4 missing returns.
    if (asked.empty() || SectionsWithoutData(run, asked).size() < asked.size())
        return;
    // The codes of failed lookups are appended after the asked codes.
    std::vector<std::string> missing = asked;
    for (std::string& code : run.FailedLookupCodes())
        missing.push_back(std::move(code));
    std::string text = NothingHadText(run);
    // The gaps are recorded on the run before the throw, so they stay readable after the failure.
    run.MissingCodes.Set(std::move(missing));
    run.GapsRecorded = true;
    run.NothingHad.Set(text);
    throw std::runtime_error(text);
}

namespace {

// "但有N个部分未取得数据，有M幅图表未能生成": what an incomplete report lacks.
std::string IncompleteClause(size_t missingSections, size_t failedCharts) {
    std::string clause = "但";
    if (missingSections > 0)
        clause += "有" + IntToStr(static_cast<long long>(missingSections)) + "个部分未取得数据";
    if (missingSections > 0 && failedCharts > 0)
        clause += "，";
    if (failedCharts > 0)
        clause += "有" + IntToStr(static_cast<long long>(failedCharts)) + "幅图表未能生成";
    return clause;
}

} // namespace

std::string WordCompletionHint(const std::string& file, size_t withoutResult, size_t failed,
                               size_t failedCharts) {
    const std::string done = "报告[" + file + "]生成完毕";
    // A complete report ends in "!", followed by the count of sections without results when there
    // are any.
    if (failed == 0 && failedCharts == 0)
        return done + "!" +
               (withoutResult > 0
                    ? "（" + IntToStr(static_cast<long long>(withoutResult)) + "个部分没有结果）"
                    : std::string());
    // An incomplete report says so first; the sections the service answered
    // without records come after.
    const size_t answeredEmpty = withoutResult > failed ? withoutResult - failed : 0;
    return done + "，" + IncompleteClause(failed, failedCharts) +
           (answeredEmpty > 0
                ? "（另有" + IntToStr(static_cast<long long>(answeredEmpty)) + "个部分没有结果）"
                : std::string()) +
           "！";
}

std::string MissingPartsLine(const std::string& report, const std::vector<std::string>& missing) {
    return report + "中" + IntToStr(static_cast<long long>(missing.size())) + "个部分未取得数据：" +
           Join(missing, "，");
}

std::string FillGapsHint(size_t missingSections, size_t failedCharts) {
    // Empty when the report lacks nothing.
    if (missingSections == 0 && failedCharts == 0)
        return {};
    return "报告生成完毕，" + IncompleteClause(missingSections, failedCharts) + "！";
}

} // namespace korim
