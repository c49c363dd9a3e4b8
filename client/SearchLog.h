#pragma once
// The search log "korimLog.txt" of the program folder, read back: one search
// per line, the report kind before the first ";", the elements after their
// markers, each up to the next ";".
#include <string>
#include <string_view>
#include <vector>

namespace korim {

struct TFiveElement;

inline constexpr const char* SearchLogFileName = "korimLog.txt";

// The text after the first marker up to the next ";"; "" when the marker is
// missing or no ";" follows.
std::string TextAfterMarker(std::string_view marker, std::string_view line);

struct LoggedSearch {
    int kind = 0; // report kind code; 0 when not a number
    std::string organisation;
    std::string person;
    std::string fund;
    std::string topic;
    std::string discipline;
    std::string disciplineText; // after "即学科："
    bool operator==(const LoggedSearch&) const = default;
};
LoggedSearch ParseLoggedSearch(std::string_view line);

// The log line of a report made of these inputs (as typed), in the form
// ParseLoggedSearch reads: the kind code, then each element after its marker
// and the discipline's display text after "即学科：", each ended by ";". A
// ";" or line break inside a value would end it early and becomes "；" or a
// blank.
std::string SearchLogLine(int kind, const TFiveElement& inputs, const std::string& disciplineText);
// Appends the line to the log in the folder; false when it could not be
// written.
bool AppendSearchLog(const std::string& appPath, const std::string& line);
// What a logged line of a run that failed holds after its kind; the
// elements are read as before.
inline constexpr const char* SearchLogFailedMark = "结果=生成失败;";
// The line as logged for a run that failed.
std::string FailedSearchLogLine(std::string_view line);
// Marks the last line of the log equal to `line` as a failed run's; false
// when no such line is there or the log could not be written.
bool MarkSearchLogFailed(const std::string& appPath, const std::string& line);

// A logged line as the search list shows it: the kind's name ("主题报告")
// in place of its code, followed by "（生成失败）" for a failed run, the
// elements as logged. A line without a known kind shows as it is.
std::string SearchLogDisplayText(std::string_view line);

// The lines of the log in the folder; an empty file gives one empty line, a
// missing one none.
std::vector<std::string> ReadSearchLog(const std::string& appPath);

// Puts the logged inputs into the current report texts (each query in
// parentheses) as a search started from them would. Besides the launch's
// PublishRunQueries this is the only writer: the next report starts from
// these values for the elements it leaves empty.
void SetCurrentReportTexts(const LoggedSearch& search);

// The report-kind tab of a kind (0 comprehensive is tab 5); -1 for no kind.
int KindTabOf(int kind);

} // namespace korim
