#pragma once
// The eight databases a novelty check searches, in the order of the scope
// lists: the form page, the wizard's scope step, the HTML report and the Word
// report all read this one table.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

struct NoveltyDatabase {
    const char* code;        // the service's database code
    const char* caption;     // the item of the scope lists
    const char* longCaption; // the line of the Word report's database list
    const char* firstYear;   // the year its records start
};

inline constexpr std::array<NoveltyDatabase, 8> NoveltyDatabases = {{
    {"204", "中文期刊", "中文期刊论文数据库", "1915"},
    {"102", "学位论文", "中文学位论文数据库", "1977"},
    {"103", "会议论文", "中文会议论文数据库", "1979"},
    {"104", "科技成果", "科技成果数据库", "1964"},
    {"200", "中国专利", "中国专利数据库", "1978"},
    {"203", "外国专利", "国外八大专利数据库", "1975"},
    {"201", "外文期刊", "外文期刊论文数据库", "1930"},
    {"202", "外文会议", "外文会议论文数据库", "1971"},
}};

// The row of a novelty database code; nullptr for any other code.
inline const NoveltyDatabase* FindNoveltyDatabase(std::string_view code) {
    for (const NoveltyDatabase& database : NoveltyDatabases)
        if (code == database.code)
            return &database;
    return nullptr;
}

// The eight novelty database codes in report order ("204" first).
std::vector<std::string> NoveltyDatabaseCodes();
// Caption of a novelty database code ("204" 中文期刊 ...); "" for any other.
std::string NoveltyDatabaseCaption(std::string_view code);

} // namespace korim
