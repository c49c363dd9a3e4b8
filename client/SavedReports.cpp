/*
 * Saves finished report files under a chosen name and reads the report history of system.ini
 * [FileLog]. An HTML save with Flash charts also places the chart movie in the saved page's
 * "_files" folder and rewrites the saved copy to point there. The history is a ring of ten "fileN"
 * keys; ForgetHistoryFile empties a slot without touching AllCount, so ReadReportHistory simply
 * skips it.
 */
#include "client/SavedReports.h"

#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace korim {
namespace {

constexpr const char* MovieName = "KorimChart.swf";

// Folder and extension dropped, e.g. "D:/out/rep.htm" gives "rep".
std::string BaseName(const std::string& path) {
    return ChangeFileExt(ExtractFileName(path), "");
}

std::string Lower(std::string text) {
    // Bytes go through unsigned char, so bytes of multibyte names never reach tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string HistoryKey(int k) {
    return "file" + std::to_string(k);
}

} // namespace

// Example: source "tmp", saved "rep" turns "tmp_files/KorimChart.swf" into
// "rep_files/KorimChart.swf"; a page naming only "KorimChart.swf" gets the same target.
std::string RewriteMoviePath(const std::string& page, const std::string& sourceName,
                             const std::string& savedName) {
    const std::string sourcePath = sourceName + "_files/" + MovieName;
    const std::string target = savedName + "_files/" + MovieName;
    if (!sourceName.empty() && page.find(sourcePath) != std::string::npos)
        return ReplaceAll(page, sourcePath, target);
    return ReplaceAll(page, MovieName, target);
}

SaveOutcome CopyReportFile(const std::string& source, const std::string& target) {
    // The whole file is read before anything is written; an unreadable source gives the
    // missing-file message.
    const auto bytes = ReadFileBytes(source);
    if (!bytes)
        return {false, "报告文件不存在：" + source};
    if (!WriteFileBytes(target, *bytes))
        return {false, "无法写入文件：" + target};
    return {true, {}};
}

SaveOutcome SaveHtmlReport(const std::string& source, const std::string& target, bool flashCharts,
                           const std::string& moviePath) {
    SaveOutcome copied = CopyReportFile(source, target);
    // Without a movie of its own (the client ships none) there is nothing to
    // put beside the page.
    if (!copied.ok || !flashCharts || !FileExists(moviePath))
        return copied;
    // For "D:/out/rep.htm" this is "D:/out/rep_files/".
    const std::string folder = ExtractFilePath(target) + BaseName(target) + "_files/";
    if (!ForceDirectories(folder))
        return {false, "无法创建文件夹：" + folder};
    // A movie already there is kept, not copied again.
    if (!FileExists(folder + MovieName)) {
        const SaveOutcome movie = CopyReportFile(moviePath, folder + MovieName);
        if (!movie.ok)
            return movie;
    }
    // The copy just written is read back and rewritten, so the source page is never changed.
    const auto page = ReadFileBytes(target);
    if (!page ||
        !WriteFileBytes(target, RewriteMoviePath(*page, BaseName(source), BaseName(target))))
        return {false, "无法写入文件：" + target};
    return {true, {}};
}

bool MayOverwrite(const std::string& file, const std::string& title, const std::string& text) {
    if (!FileExists(file))
        return true;
    MessagePrompt question;
    question.Icon = PromptIcon::Question;
    question.Buttons = PromptButtons::YesNo;
    question.Title = title;
    question.Text = text;
    return ShowMessage(question) == PromptAnswer::Yes;
}

std::vector<HistoryEntry> ReadReportHistory(const std::string& systemIniFile, bool fullList) {
    std::vector<HistoryEntry> entries;
    const TIniFile ini(systemIniFile);
    const int count = StrToIntDef(Trim(ini.ReadString("FileLog", "AllCount", "")), 0);
    // AllCount counts writes around the ring: 13 gives newest slot 3; zero, negative, missing or
    // non-number gives slot 10.
    const int newest = count > 0 ? (count - 1) % HistorySlots + 1 : HistorySlots;
    const size_t shown = fullList ? HistorySlots : HistoryShortList;
    for (int i = 0; i < HistorySlots && entries.size() < shown; ++i) {
        // From newest 3 the slots go 3, 2, 1, 10, 9, and so on; adding HistorySlots keeps the %
        // operand non-negative.
        const int k = (newest - 1 - i + HistorySlots) % HistorySlots + 1;
        const std::string path = ini.ReadString("FileLog", HistoryKey(k), "");
        if (path.empty())
            continue;
        // The running number counts listed entries only, so it differs from key once slots were
        // skipped.
        entries.push_back(
            {static_cast<int>(entries.size()) + 1, k, path, GetFileCreationText(path)});
    }
    return entries;
}

std::string GetFileCreationText(const std::string& file) {
    struct stat info {};
    // A failed stat falls back to the current time, like a date before 2000.
    if (::stat(ToSystemPath(file).c_str(), &info) == 0) {
        const auto t = std::chrono::system_clock::from_time_t(info.st_ctime);
        const DateTime local = ToDateTime(t);
        if (local.Year >= 2000)
            return DateTimeToStr(local);
    }
    return DateTimeToStr(Now());
}

bool IsOpenableHistoryFile(const std::string& path) {
    static const char* const kinds[] = {".htm", ".html", ".mht", ".doc", ".xlsx"};
    // Lower-casing lets ".HTM" or ".Doc" pass.
    const std::string ext = Lower(ExtractFileExt(path));
    return FileExists(path) &&
           std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

bool ForgetHistoryFile(const std::string& systemIniFile, const std::string& path) {
    TIniFile ini(systemIniFile);
    // Only exact path text matches; the first matching slot is emptied and the write's result
    // returned.
    for (int k = 1; k <= 10; ++k)
        if (ini.ReadString("FileLog", HistoryKey(k), "") == path)
            return ini.WriteString("FileLog", HistoryKey(k), "");
    return false;
}

} // namespace korim
