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

std::string SearchLogLine(int kind, const TFiveElement& inputs, const std::string& disciplineText) {
    const auto value = [](const std::string& text) {
        std::string cleaned = ReplaceAll(Trim(text), ";", "；");
        for (char& c : cleaned)
            if (c == '\r' || c == '\n')
                c = ' ';
        return cleaned;
    };
    const std::pair<const char*, const std::string*> elements[] = {
        {"机构名称=", &inputs.OrgText},    {"人物=", &inputs.PersonText},
        {"主题=", &inputs.TopicText},      {"基金=", &inputs.FundText},
        {"学科=", &inputs.DisciplineText},
    };
    std::string line = IntToStr(kind) + ";";
    for (const auto& [marker, text] : elements)
        if (!Trim(*text).empty())
            line += marker + value(*text) + ";";
    if (!Trim(disciplineText).empty())
        line += "即学科：" + value(disciplineText) + ";";
    return line;
}

bool AppendSearchLog(const std::string& appPath, const std::string& line) {
    const std::string file = appPath + SearchLogFileName;
    std::string text = ReadFileBytes(file).value_or(std::string());
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    return WriteFileBytes(file, text + line + "\r\n");
}

std::string FailedSearchLogLine(std::string_view line) {
    const size_t end = line.find(';');
    if (end == std::string_view::npos)
        return std::string(line) + ";" + SearchLogFailedMark;
    return std::string(line.substr(0, end + 1)) + SearchLogFailedMark +
           std::string(line.substr(end + 1));
}

bool MarkSearchLogFailed(const std::string& appPath, const std::string& line) {
    const std::string file = appPath + SearchLogFileName;
    const auto bytes = ReadFileBytes(file);
    if (!bytes)
        return false;
    TStringList lines;
    lines.SetText(*bytes);
    for (int i = lines.Count() - 1; i >= 0; --i) {
        if (lines[i] != line)
            continue;
        std::string text;
        for (int k = 0; k < lines.Count(); ++k)
            text += (k == i ? FailedSearchLogLine(line) : lines[k]) + "\r\n";
        return WriteFileBytes(file, text);
    }
    return false;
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
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

void SetCurrentReportTexts(const LoggedSearch& search) {
    CurOrgQuery.Set("(" + search.organisation + ")");
    CurPersonQuery.Set("(" + search.person + ")");
    CurTopicQuery.Set("(" + search.topic + ")");
    CurFundQuery.Set("(" + search.fund + ")");
    CurDisciplineText.Set(search.disciplineText);
}

std::string SearchLogDisplayText(std::string_view line) {
    static constexpr const char* Names[] = {"综合报告", "机构报告", "人物报告",
                                            "主题报告", "基金报告", "学科报告"};
    const size_t end = line.find(';');
    if (end == std::string_view::npos)
        return std::string(line);
    std::string_view kind = line.substr(0, end);
    const size_t lastControl = kind.rfind('\x04');
    if (lastControl != std::string_view::npos)
        kind.remove_prefix(lastControl + 1);
    const int code = StrToIntDef(Trim(kind), -1);
    if (code < 0 || code >= 6)
        return std::string(line);
    std::string name = Names[code];
    std::string_view rest = line.substr(end + 1);
    if (rest.starts_with(SearchLogFailedMark)) {
        name += "（生成失败）";
        rest.remove_prefix(std::string_view(SearchLogFailedMark).size());
    }
    return name + ";" + std::string(rest);
}

int KindTabOf(int kind) {
    static constexpr int Tabs[] = {5, 0, 1, 2, 3, 4};
    return kind >= 0 && kind < 6 ? Tabs[kind] : -1;
}

} // namespace korim
