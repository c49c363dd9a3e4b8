/*
 * Tests how the novelty form is gathered and checked. GatherNoveltyForm turns the raw form state
 * into the report inputs, and CheckNoveltyForm refuses the first missing or wrong input, giving
 * its message and the control to focus. FilledForm gives a form that passes, and each case changes
 * part of it. The file also covers the picker texts built from ticks and the year lists.
 */
#include "client/NoveltyFormChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using Target = NoveltyFormTarget;

// A form that passes: both names, key points, a strategy, two databases
// (中文期刊, 中国专利) and two fields (标题, 摘要).
NoveltyFormState FilledForm() {
    NoveltyFormState state;
    state.TitleCN = " 锂电池隔膜 ";
    state.TitleEN = "Lithium separator";
    state.KeyPoints = "涂层工艺";
    state.Strategy = " 锂电池*隔膜 ";
    state.StartYear = "2015";
    state.EndYear = "2024";
    // Database ticks at 0 and 4 are the codes 204 and 200; field ticks at 0 and 2 are 200 and 600.
    state.DatabaseTicks = {true, false, false, false, true, false, false, false};
    state.FieldTicks = {true, false, true};
    return state;
}

TEST(NoveltyFormChecksTest, TheFormGivesTheReportCodesCaptionsAndTrimmedTexts) {
    const NoveltyHtmlInputs inputs = GatherNoveltyForm(FilledForm());
    // The names and the strategy come out trimmed of the spaces FilledForm put around them.
    EXPECT_EQ(inputs.TitleCN, "锂电池隔膜");
    EXPECT_EQ(inputs.TitleEN, "Lithium separator");
    EXPECT_EQ(inputs.KeyPoints, "涂层工艺");
    EXPECT_EQ(inputs.Strategy, "锂电池*隔膜");
    // Database codes and captions are joined with +, field codes with a comma.
    EXPECT_EQ(inputs.DatabaseCodes, "204+200");
    EXPECT_EQ(inputs.DatabaseCaptions, "中文期刊+中国专利");
    EXPECT_EQ(inputs.FieldCodes, "200,600");
    EXPECT_EQ(inputs.StartYear, "2015");
    EXPECT_EQ(inputs.EndYear, "2024");
}

TEST(NoveltyFormChecksTest, ChecksStopAtTheFirstMissingInputInTheirOrder) {
    const struct {
        const char* what;
        void (*change)(NoveltyFormState&);
        const char* message;
        Target target;
    } cases[] = {
        {"passes", [](NoveltyFormState&) {}, "", Target::None},
        {"names missing comes first, whatever else is missing",
         [](NoveltyFormState& s) { s = NoveltyFormState{}; }, "请填写项目名称！", Target::TitleCN},
        {"names showing their prompts are missing",
         [](NoveltyFormState& s) {
             // A field that still holds its prompt text counts as empty.
             s.TitleCN = "请填写要查新项目中文名称";
             s.TitleEN = "请填写要查新项目英文名称";
         },
         "请填写项目名称！", Target::TitleCN},
        {"the English name alone is a name",
         [](NoveltyFormState& s) {
             // With only the English name left the name check passes, so the key points prompt is
             // the first failure.
             s.TitleCN.clear();
             s.KeyPoints = "请填写查新项目的查新要点";
         },
         "请填写查新要点！", Target::KeyPoints},
        {"blank key points are missing", [](NoveltyFormState& s) { s.KeyPoints = " \r\n "; },
         "请填写查新要点！", Target::KeyPoints},
        {"strategy showing its prompt, years the wrong way round",
         [](NoveltyFormState& s) {
             s.Strategy = "请填写检索策略，或关系用‘OR’，与关系用‘AND’，非关系用‘NOT’，"
                          "可使用括号‘()’改变优先级";
             // The strategy check comes before the year check, so the reversed years are not the
             // refusal here.
             s.StartYear = "2024";
             s.EndYear = "2015";
         },
         "请填写检索策略！", Target::Strategy},
        {"years before fields and databases",
         [](NoveltyFormState& s) {
             // Reversed years are refused before the field and database checks, and no control is
             // given focus.
             s.StartYear = "2021";
             s.EndYear = "2020";
             s.FieldTicks.assign(3, false);
             s.DatabaseTicks.assign(8, false);
         },
         "检索年限起始年代不能大于结束年代！", Target::None},
        {"one year is a range",
         [](NoveltyFormState& s) {
             // A start equal to the end passes the year check.
             s.StartYear = "2020";
             s.EndYear = "2020";
             s.FieldTicks.assign(3, false);
         },
         "请选择检索限定字段！", Target::FieldPicker},
        {"no field before no database",
         [](NoveltyFormState& s) {
             s.FieldTicks.assign(3, false);
             s.DatabaseTicks.assign(8, false);
         },
         "请选择检索限定字段！", Target::FieldPicker},
        {"no database", [](NoveltyFormState& s) { s.DatabaseTicks.assign(8, false); },
         "请选择检索范围！", Target::DatabasePicker},
    };
    for (const auto& c : cases) {
        NoveltyFormState state = FilledForm();
        c.change(state);
        // Each case goes through GatherNoveltyForm first, so trimming and prompt handling apply
        // before the checks.
        const NoveltyFormRefusal refusal = CheckNoveltyForm(GatherNoveltyForm(state));
        EXPECT_EQ(refusal.Message, c.message) << c.what;
        EXPECT_EQ(refusal.Target, c.target) << c.what;
    }
}

TEST(NoveltyFormChecksTest, PickerTextsOnlyAddTicksAndJoinTheTickedCaptions) {
    const std::vector<std::string> captions = NoveltyDatabaseItems();
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(captions[0], "中文期刊");
    EXPECT_EQ(captions[7], "外文会议");
    std::vector<bool> ticks(8, false);
    ticks[2] = true;
    // Names in the +-separated text are ticked, while the unknown name and the trailing + are
    // ignored. The tick already at index 2 stays.
    TickNamedItems("学位论文+外文会议+不存在的库+", captions, ticks);
    EXPECT_EQ(ticks, (std::vector<bool>{false, true, true, false, false, false, false, true}));
    // The ticked captions are joined in list order, not in the order they were named.
    EXPECT_EQ(TickedItemsText(captions, ticks), "学位论文+会议论文+外文会议");
    EXPECT_EQ(TickedItemsText(NoveltyFieldItems(), {true, true, true}), "标题+关键词+摘要");
    // An empty tick vector gives an empty text.
    EXPECT_EQ(TickedItemsText(captions, {}), "");
}

TEST(NoveltyFormChecksTest, YearListsHoldFiftyOneYearsNewestFirst) {
    // With 2024 as the newest year the list runs down to 1974, and the default indexes pick 2024
    // as the end and 2015 as the start.
    const std::vector<std::string> years = NoveltyYearItems(2024);
    ASSERT_EQ(years.size(), 51u);
    EXPECT_EQ(years[KjcxEndYearIndex], "2024");
    EXPECT_EQ(years[KjcxStartYearIndex], "2015");
    EXPECT_EQ(years.back(), "1974");
}

} // namespace
} // namespace korim
