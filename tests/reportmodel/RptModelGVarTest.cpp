/*
 * Tests the fixed section tables of TRptModelGVar. SectionTable picks a table by report kind and
 * format code and returns the member itself. Each table is a hashed list of "code=number title"
 * lines in grid order, and lookups by code ignore case. CurrentSection holds the last code set.
 */
#include "reportmodel/RptModelGVar.h"

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

// The kind is a plain int, cast to ReportKind where it is used. The field is a member pointer, so
// the test can check that the table returned is that very member.
struct TableCase {
    int kind;
    const char* format;
    const THashedStringList TRptModelGVar::*field;
    // The expected line count of the table.
    int rows;
    // A few rows: index and the whole line.
    std::vector<std::pair<int, std::string>> samples;
};

TEST(SectionTables, EveryTableHasItsRowsInGridOrder) {
    const TRptModelGVar model;
    // Kinds 3, 1, 2 and 5 each have a Word table ("5") and an HTML table ("3"). A row's printed
    // section number can differ from its code, as in "o11.2=9.2", and trailing spaces belong to
    // the line.
    const std::vector<TableCase> cases = {
        {3,
         "5",
         &TRptModelGVar::KeyWordModel,
         52,
         {{0, "k1.1=1 主题简介"},
          {8, "k3.1.6=3.1.6 中文期刊论文 最近相关中文期刊论文"},
          {47, "k9.1=9.1 主题研究领域创新实体 相关院士(排名不分先后)"},
          {50, "k10.1=10.1 媒体相关报道 "},
          {51, "k10.2=10.2 媒体相关报道 "}}},
        {3,
         "3",
         &TRptModelGVar::KeyHtmlModel,
         47,
         {{8, "k3.2.1=3.2.1 学位论文 近十年学位论文年代分布列表"},
          {45, "k10.1=10.1 媒体相关报道 近五年媒体关注度"},
          {46, "k10.2=10.2 媒体相关报道 最新媒体报道"}}},
        {1,
         "5",
         &TRptModelGVar::OrgWordModel,
         49,
         {{1, "o2.1.9=2.1 机构相关科研产出总体分析 文献类型产出总量表/图"},
          {9, "o3.1.7=3.1.7 中文期刊论文 最近发表中文期刊论文的情况"},
          {48, "o11.2=9.2 媒体报道 最新媒体报道"}}},
        {1,
         "3",
         &TRptModelGVar::OrgHtmlModel,
         44,
         {{9, "o3.2.1=3.2.1 学位论文 近十年学位论文年代分布列表"},
          {42, "o11.1=9.1 媒体报道 近五年媒体关注度"}}},
        {2,
         "5",
         &TRptModelGVar::PersonWordModel,
         26,
         {{7, "p3.2.2=3.2.2 学位论文 所导硕博论文数量饼状图 "},
          {17, "t5.1_J=5.1 学术网络 学术引用指标"},
          {25, "p10.2=9.2 媒体相关报道 近3年媒体报道情况"}}},
        {2,
         "3",
         &TRptModelGVar::PersonHtmlModel,
         21,
         {{14, "p4.1.1=4.1.1 人物相关专利及科技成果产出情况 所获得专利"},
          {16, "p6.1=6 人物科研合作关系"}}},
        {5,
         "5",
         &TRptModelGVar::SubjectWordModel,
         33,
         {{0, "s1.1=1.1 学科简介"}, {32, "s10.2=7.2 学科研究领域创新实体 研究领域推荐人物"}}},
        {5,
         "3",
         &TRptModelGVar::SubjectHtmlModel,
         33,
         {{16, "s4.1=4.1 学科相关科技成果产出分析 近十年科技成果情况"}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + c.format);
        const THashedStringList* table =
            model.SectionTable(static_cast<ReportKind>(c.kind), c.format);
        // If the wrong table comes back, the case stops here, so its count and samples are never
        // read from it.
        ASSERT_EQ(table, &(model.*c.field));
        EXPECT_EQ(table->Count(), c.rows);
        for (const auto& [index, line] : c.samples)
            EXPECT_EQ(table->Get(index), line) << index;
    }
}

TEST(SectionTables, KindsAndEditionsWithoutATable) {
    const TRptModelGVar model;
    // Codes beyond the kinds come from outside (a job file, a settings file).
    for (const int kind : {0, 4, 6, -1})
        EXPECT_EQ(model.SectionTable(static_cast<ReportKind>(kind), "5"), nullptr) << kind;
    // Only "5" and "3" name an edition, so "35", which holds both digits, still gives null.
    for (const char* format : {"4", "1", "", "35"})
        EXPECT_EQ(model.SectionTable(ReportKind::Topic, format), nullptr) << format;
}

TEST(SectionTables, CodesIgnoreCaseAndHtmlTablesLackWordOnlyRows) {
    const TRptModelGVar model;
    // "K1.1" finds row 0 despite its case.
    EXPECT_EQ(model.KeyHtmlModel.IndexOfName("K1.1"), 0);
    // k3.1.6 and t5.1_J exist only in the Word editions. ValueFromIndex returns the text after '='
    // with its trailing space.
    EXPECT_EQ(model.KeyHtmlModel.IndexOfName("k3.1.6"), -1);
    EXPECT_EQ(model.KeyWordModel.IndexOfName("k3.1.6"), 8);
    EXPECT_EQ(model.PersonHtmlModel.IndexOfName("t5.1_J"), -1);
    EXPECT_EQ(model.PersonWordModel.IndexOfName("T5.1_j"), 17);
    EXPECT_EQ(model.KeyWordModel.ValueFromIndex(model.KeyWordModel.IndexOfName("k10.1")),
              "10.1 媒体相关报道 ");
}

TEST(SectionTables, SubjectEditionsHoldTheSameRows) {
    const TRptModelGVar model;
    // Both subject editions hold the same 33 lines in the same order.
    EXPECT_EQ(model.SubjectWordModel.Lines(), model.SubjectHtmlModel.Lines());
}

// The current section starts empty, and each SetCurrentSection replaces it.
TEST(SectionTables, CurrentSectionKeepsTheLastCode) {
    TRptModelGVar model;
    EXPECT_EQ(model.CurrentSection(), "");
    model.SetCurrentSection("o3.1.1");
    model.SetCurrentSection("o3.1.2");
    EXPECT_EQ(model.CurrentSection(), "o3.1.2");
}

} // namespace
} // namespace korim
