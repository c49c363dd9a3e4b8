/*
 * Reads the program folder's search log and splits each line into a LoggedSearch, which
 * SetCurrentReportTexts copies into the current report texts and KindTabOf maps to a tab.
 */
#include "client/SearchLog.h"

#include "common/settings/Settings.h"
#include "common/settings/SharedRecords.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <algorithm>

namespace korim {

std::string TextAfterMarker(std::string_view marker, std::string_view line) {
    const size_t at = Pos(marker, line);
    // Pos counts from 1 and gives 0 for no match. Example: a marker at 3 of size 7 gives start 10;
    // a ";" at 12 yields the 2 characters from 10, and "marker;" yields "".
    if (at == 0)
        return std::string();
    const size_t start = at + marker.size(); // 1-based
    const size_t end = Pos(";", line, start);
    if (end == 0)
        return std::string();
    return Copy(line, static_cast<long long>(start), static_cast<long long>(end - start));
}

LoggedSearch ParseLoggedSearch(std::string_view line) {
    LoggedSearch search;
    std::string_view kind = line.substr(0, std::min(line.find(';'), line.size()));
    // Everything up to the last '\x04' is dropped, so "ab\x042" reads as kind 2.
    const size_t lastControl = kind.rfind('\x04');
    if (lastControl != std::string_view::npos)
        kind.remove_prefix(lastControl + 1);
    search.kind = StrToIntDef(kind, 0);
    search.organisation = TextAfterMarker("机构名称=", line);
    search.person = TextAfterMarker("人物=", line);
    search.fund = TextAfterMarker("基金=", line);
    search.topic = TextAfterMarker("主题=", line);
    search.discipline = TextAfterMarker("学科=", line);
    search.disciplineText = TextAfterMarker("即学科：", line);
    return search;
}

std::vector<std::string> ReadSearchLog(const std::string& appPath) {
    std::vector<std::string> lines;
    const auto bytes = ReadFileBytes(appPath + SearchLogFileName);
    if (!bytes)
        return lines;
    TStringList list;
    list.SetText(*bytes);
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    // An existing but empty file still gives one line, telling it apart from a missing file.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

void SetCurrentReportTexts(const LoggedSearch& search) {
    // Empty queries become "()"; kind and discipline are not passed on.
    CurOrgQuery.Set("(" + search.organisation + ")");
    CurPersonQuery.Set("(" + search.person + ")");
    CurTopicQuery.Set("(" + search.topic + ")");
    CurFundQuery.Set("(" + search.fund + ")");
    CurDisciplineText.Set(search.disciplineText);
}

int KindTabOf(int kind) {
    // Kinds 1..5 map to tabs 0..4; anything outside 0..5, negatives included, gives -1.
    static constexpr int Tabs[] = {5, 0, 1, 2, 3, 4};
    return kind >= 0 && kind < 6 ? Tabs[kind] : -1;
}

} // namespace korim
