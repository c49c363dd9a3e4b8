/*
 * Maps the service's database names, database codes and format markers to other codes and captions
 * through fixed tables of key/code rows. Two kinds of lookup run over these tables: a substring
 * search where the first row whose key occurs in the text wins, and an exact comparison. Name
 * lookups lower-case the name first. Code lookups compare the code exactly as given. Unknown
 * inputs become "", except in ChnEnDbNameToCode, which falls back to "204".
 */
#include "common/service/DbCodes.h"

#include "platform/Text.h"

#include <span>

namespace korim {

namespace {

// One table row. FirstContained treats key as a substring to look for, and ExactMatch as the whole
// text.
struct CodeRow {
    const char* key;
    const char* code;
};

// Order matters where one key could contain another: the first hit wins.
constexpr CodeRow kNameTable[] = {
    {"mds_qikan", "204"},        {"mds_xuewei", "102"},  {"mds_huiyi", "103"},
    {"mds_vorel", "104"},        {"mds_zhuanli", "105"}, {"mds_biaozhun", "106"},
    {"mds_pesh", "107"},         {"mds_Meeting", "108"}, {"mds_enpsqk", "110"},
    {"mds_enpshy", "111"},       {"mds_rss", "112"},     {"mds_org", "10"},
    {"mds_mibra", "11"},         {"mds_experts", "12"},  {"mds_fund", "13"},
    {"mds_zhongtufenlei", "14"}, {"proc_mibra", "113"},  {"mds_dict", "16"},
};

constexpr CodeRow kWholeForeignNames[] = {
    {"mds_enps_huiyi", "111"},
    {"mds_enps_qikan", "110"},
};

constexpr CodeRow kAuthorInfo = {"mds_authinfo", "19"};

// Database code to link code. Some codes map to themselves and others do not, e.g. "204" gives
// "101" and "113" gives "11".
constexpr CodeRow kLinkTable[] = {
    {"204", "101"}, {"110", "201"}, {"111", "202"}, {"113", "11"},  {"102", "102"}, {"103", "103"},
    {"104", "104"}, {"105", "105"}, {"106", "106"}, {"107", "107"}, {"108", "108"}, {"112", "112"},
};

constexpr CodeRow kChnEnTable[] = {
    {"qz_mds_chn_qikan", "204"}, {"qz_mds_chn_xuewei", "102"},  {"qz_mds_chn_huiyi", "103"},
    {"qz_mds_chn_vorel", "104"}, {"qz_mds_chn_zhuanli", "200"}, {"qz_mds_en_zhuanli", "203"},
    {"qz_mds_en_qikan", "201"},  {"qz_mds_en_huiyi", "202"},
};

// "@-kypj2" before "@-kypj" and "@-jgext" before "@-jg": a marker holds the
// shorter key too.
constexpr CodeRow kFormatTable[] = {
    {"@-zzjg", "2"},  {"@-kypj2", "4"}, {"@-kypj", "1"}, {"@-xml", "0"},
    {"@-jgext", "7"}, {"@-jg", "3"},    {"@-kjcx", "5"},
};

// Captions by code, looked up by exact match, so "0101" or " 101" finds nothing.
constexpr CodeRow kCaptions[] = {
    {"10", "机构扩展"},         {"11", "机构信息"},
    {"12", "领域专家"},         {"13", "基金信息"},
    {"14", "中图分类信息"},     {"15", "中英文主题词"},
    {"16", "中英文主题词"},     {"17", "作者信息"},
    {"18", "专业主题词"},       {"19", "作者信息"},
    {"20", "国家重大科技项目"}, {"101", "中文期刊论文"},
    {"102", "中文学位论文"},    {"103", "中文会议论文"},
    {"104", "科技成果"},        {"105", "中外专利"},
    {"106", "中外标准"},        {"107", "国家法律法规"},
    {"108", "会议主办单位"},    {"109", "外文期刊、会议论文"},
    {"110", "外文期刊论文"},    {"111", "外文会议论文"},
    {"112", "媒体报道"},        {"113", "企业机构"},
    {"200", "中国专利"},        {"201", "外文期刊论文"},
    {"202", "外文会议论文"},    {"203", "国外专利"},
    {"204", "中文期刊论文"},    {"205", "引文"},
    {"301", "中文期刊论文"},    {"302", "中文学位论文"},
    {"303", "中文会议论文"},    {"304", "科技成果"},
    {"305", "中国专利"},        {"306", "中外标准"},
    {"310", "外文期刊论文"},    {"311", "外文会议论文"},
    {"312", "媒体报道"},        {"313", "中外专利"},
};

// Code of the first key contained in the text (ASCII case ignored); null when none.
const char* FirstContained(std::span<const CodeRow> table, std::string_view text) {
    for (const CodeRow& row : table)
        if (PosI(row.key, text) != 0)
            return row.code;
    return nullptr;
}

// Case-sensitive whole-text comparison; the first equal key wins.
const char* ExactMatch(std::span<const CodeRow> table, std::string_view text) {
    for (const CodeRow& row : table)
        if (text == row.key)
            return row.code;
    return nullptr;
}

std::string OrEmpty(const char* code) {
    return code ? std::string(code) : std::string();
}

} // namespace

std::string DbNameToCode(std::string_view dbName) {
    // e.g. "MDS_QIKAN_A" is lowered to "mds_qikan_a", which contains "mds_qikan" and gives "204".
    return OrEmpty(FirstContained(kNameTable, LowerCase(dbName)));
}

std::string DbNameToCodeEx(std::string_view dbName) {
    const std::string name = LowerCase(dbName);
    // Neither whole foreign name contains a key of the name table (for example, "mds_enps_qikan"
    // does not contain "mds_qikan"), so without this exact check they would give "".
    if (const char* code = ExactMatch(kWholeForeignNames, name))
        return code;
    if (const char* code = FirstContained(kNameTable, name))
        return code;
    // The author-information row is tried last, as a one-row table, only after the name table
    // finds nothing.
    return OrEmpty(FirstContained(std::span(&kAuthorInfo, 1), name));
}

std::string DbCodeToLinkCode(std::string_view code) {
    return OrEmpty(ExactMatch(kLinkTable, code));
}

std::string DbNameToLinkCode(std::string_view dbName) {
    // e.g. "mds_qikan" gives code "204", and that gives link code "101". A name with no code gives
    // "", which matches no link row.
    return DbCodeToLinkCode(DbNameToCode(dbName));
}

std::string ChnEnDbNameToCode(std::string_view dbName) {
    const char* code = FirstContained(kChnEnTable, LowerCase(dbName));
    return code ? code : "204";
}

std::string FormatMarkerToFmtType(std::string_view marker) {
    const std::string lower = LowerCase(marker);
    // A bare "0" holds no table key, yet it is taken as the same "0" that "@-xml" gives.
    if (lower == "0")
        return "0";
    // e.g. "@-KYPJ2" is lowered to "@-kypj2", which matches the "@-kypj2" row and gives "4" before
    // the shorter "@-kypj" row can give "1".
    return OrEmpty(FirstContained(kFormatTable, lower));
}

std::string DbTypeCaption(std::string_view code) {
    return OrEmpty(ExactMatch(kCaptions, code));
}

} // namespace korim
