#pragma once
// The search log "korimLog.txt" of the program folder: one search per line,
// the report kind before the first ";", the elements after their markers, each
// up to the next ";". The client only reads it.
#include <string>
#include <string_view>
#include <vector>

namespace korim {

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
