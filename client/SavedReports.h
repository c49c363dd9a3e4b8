#pragma once
// Saving a finished report file under the user's name, and the report history
// of system.ini [FileLog]. No window here: the save handler and the home page
// grid show what these functions answer.
#include <string>
#include <vector>

namespace korim {

// The page with the chart movie re-pointed to the saved file's own folder
// "<saved name>_files/KorimChart.swf". When the page refers to the source's
// folder the source path is replaced, otherwise every "KorimChart.swf". Names
// are matched literally.
std::string RewriteMoviePath(const std::string& page, const std::string& sourceName,
                             const std::string& savedName);

struct SaveOutcome {
    bool ok = false;
    std::string error; // what the user is told when not ok
};

// Copies the report file to the target (an HTML save). With Flash charts the
// movie, when there is one, goes into the target's "_files" folder (copied
// once) and the saved page points at it. Every step is checked.
SaveOutcome SaveHtmlReport(const std::string& source, const std::string& target, bool flashCharts,
                           const std::string& moviePath);

// Copies a file over another; an error text when the source is missing or the
// copy fails.
SaveOutcome CopyReportFile(const std::string& source, const std::string& target);

// True when the file does not exist yet or the user agrees (Yes) to the
// question box with this title and text.
bool MayOverwrite(const std::string& file, const std::string& title, const std::string& text);

// The report history is a ring of this many [FileLog] slots; AllCount tells
// which one was written last.
inline constexpr int HistorySlots = 10;
// Entries the home page lists before the full list is asked for.
inline constexpr int HistoryShortList = 4;

struct HistoryEntry {
    int number = 0; // running number of the listed entries, from 1
    int key = 0;    // k of "file" + k
    std::string path;
    std::string created; // "yyyy-mm-dd HH:MM:SS"
};

// The non-empty [FileLog] entries, the newest first: the slot AllCount names
// as written last, then the ones before it around the ring (without a count,
// from "file10" down). Four of them, or all ten for the full list.
std::vector<HistoryEntry> ReadReportHistory(const std::string& systemIniFile, bool fullList);

// The file's creation (or, where the file system keeps none, change) time as
// local time; the current time for a missing file or one dated before 2000.
std::string GetFileCreationText(const std::string& file);

// Only an existing report file (.htm, .html, .mht, .doc, .xlsx) may be opened
// from the history.
bool IsOpenableHistoryFile(const std::string& path);

// Empties the first [FileLog] key that holds the path; false when none does.
bool ForgetHistoryFile(const std::string& systemIniFile, const std::string& path);

} // namespace korim
