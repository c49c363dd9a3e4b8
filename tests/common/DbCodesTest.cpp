#include "common/service/DbCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

struct LookupCase {
    std::string input, expected;
};

void ExpectAll(std::string (*lookup)(std::string_view), const std::vector<LookupCase>& cases,
               const char* name) {
    for (const LookupCase& c : cases)
        EXPECT_EQ(lookup(c.input), c.expected) << name << "(\"" << c.input << "\")";
}

TEST(DbCodesTest, NameToCodeFindsTheFirstKeyInsideTheNameInAnyCase) {
    ExpectAll(DbNameToCode,
              {
                  {"MDS_qikan", "204"},
                  {"xx_mds_QIKAN_2011", "204"},
                  {"MDS_XueWei", "102"},
                  {"MDS_HuiYi", "103"},
                  {"mds_vorel", "104"},
                  {"mds_zhuanli", "105"},
                  {"mds_biaozhun", "106"},
                  {"mds_pesh", "107"},
                  {"MDS_MEETING", "108"},
                  {"mds_meeting_x", "108"},
                  {"mds_enpsqk", "110"},
                  {"mds_enpshy", "111"},
                  {"mds_rss", "112"},
                  {"mds_org", "10"},
                  {"mds_mibra", "11"},
                  {"mds_experts", "12"},
                  {"mds_fund", "13"},
                  {"mds_zhongtufenlei", "14"},
                  {"proc_mibra", "113"},
                  {"mds_dict", "16"},
                  // Several keys in one name: the table's order decides.
                  {"mds_org+mds_qikan", "204"},
                  {"mds_authinfo", ""},
                  {"mds_enps_qikan", ""},
                  {"", ""},
              },
              "DbNameToCode");
}

TEST(DbCodesTest, NameToCodeExKnowsTheWholeForeignNamesAndAuthorInfo) {
    ExpectAll(DbNameToCodeEx,
              {
                  {"MDS_ENPS_QIKAN", "110"},
                  {"MDS_ENPS_HUIYI", "111"},
                  {"mds_authinfo", "19"},
                  {"MDS_AuthInfo_2", "19"},
                  {"mds_enps_qikan_x", ""}, // only the whole name counts
                  {"MDS_qikan,MDS_XueWei", "204"},
                  {"mds_org", "10"},
                  {"unknown", ""},
              },
              "DbNameToCodeEx");
}

TEST(DbCodesTest, LinkCodes) {
    ExpectAll(DbCodeToLinkCode,
              {
                  {"204", "101"},
                  {"110", "201"},
                  {"111", "202"},
                  {"113", "11"},
                  {"102", "102"},
                  {"103", "103"},
                  {"104", "104"},
                  {"105", "105"},
                  {"106", "106"},
                  {"107", "107"},
                  {"108", "108"},
                  {"112", "112"},
                  {"12", ""},
                  {"2040", ""},
                  {"", ""},
              },
              "DbCodeToLinkCode");
    ExpectAll(DbNameToLinkCode, {{"MDS_QiKan", "101"}, {"mds_experts", ""}, {"proc_mibra", "11"}},
              "DbNameToLinkCode");
}

TEST(DbCodesTest, ChnEnNamesFallBackToTheJournalCode) {
    ExpectAll(ChnEnDbNameToCode,
              {
                  {"QZ_MDS_CHN_QIKAN", "204"},
                  {"qz_mds_chn_xuewei", "102"},
                  {"qz_mds_chn_huiyi", "103"},
                  {"qz_mds_chn_vorel", "104"},
                  {"qz_mds_chn_zhuanli", "200"},
                  {"qz_mds_en_zhuanli", "203"},
                  {"qz_mds_en_qikan", "201"},
                  {"qz_mds_en_huiyi", "202"},
                  {"mds_qikan", "204"},
                  {"", "204"},
              },
              "ChnEnDbNameToCode");
}

TEST(DbCodesTest, FormatMarkersTestLongerKeysFirst) {
    ExpectAll(FormatMarkerToFmtType,
              {
                  {"0", "0"},
                  {"@-ZZJG", "2"},
                  {"@-KYPJ2", "4"},
                  {"@-kypj", "1"},
                  {"@-xml", "0"},
                  {"@-JGEXT", "7"},
                  {"@-JG", "3"},
                  {"@-kjcx", "5"},
                  {"x@-kjcx", "5"},
                  {"", ""},
                  {"00", ""},
                  {"@-other", ""},
              },
              "FormatMarkerToFmtType");
}

TEST(DbCodesTest, Captions) {
    ExpectAll(DbTypeCaption,
              {
                  {"204", "中文期刊论文"},
                  {"15", "中英文主题词"},
                  {"16", "中英文主题词"},
                  {"109", "外文期刊、会议论文"},
                  {"313", "中外专利"},
                  {"300", ""},
                  {"", ""},
              },
              "DbTypeCaption");
}

} // namespace
} // namespace korim
