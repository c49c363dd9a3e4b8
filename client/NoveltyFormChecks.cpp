/*
 * Turns the novelty form page's controls into report inputs and vets them. The database captions
 * are built by asking DatabaseIndexToCode for indexes 0, 1, 2 and so on until it returns empty, so
 * the list follows the codes table. The field captions share FieldIndexToCode's order.
 * GatherNoveltyForm reads the controls into NoveltyHtmlInputs, and CheckNoveltyForm then inspects
 * that result, so the two run in that order.
 */
#include "client/NoveltyFormChecks.h"

#include "client/NoveltyCodes.h"
#include "common/mainwindow/ReportInputs.h"
#include "platform/Text.h"

#include <array>

namespace korim {

namespace {

constexpr std::array<const char*, 3> FieldCaptions = {"标题", "关键词", "摘要"};
constexpr int YearChoices = 51;

// A tick vector shorter than the item list counts its missing items as unticked, so one not yet
// sized to the list is accepted.
bool Ticked(const std::vector<bool>& ticks, size_t i) {
    return i < ticks.size() && ticks[i];
}

// The codes of the ticked items, joined; codeOf maps an item index to its code.
std::string TickedCodes(const std::vector<bool>& ticks, size_t items, std::string (*codeOf)(int),
                        const char* separator) {
    std::string joined;
    for (size_t i = 0; i < items; ++i) {
        if (!Ticked(ticks, i))
            continue;
        // The separator goes only between codes, so a single ticked item yields its bare code.
        if (!joined.empty())
            joined += separator;
        joined += codeOf(static_cast<int>(i));
    }
    return joined;
}

} // namespace

std::vector<std::string> NoveltyDatabaseItems() {
    std::vector<std::string> captions;
    // The loop stops at the first index whose code is empty, so a table entry with an empty code
    // would end the list there.
    for (int i = 0;; ++i) {
        const std::string code = DatabaseIndexToCode(i);
        if (code.empty())
            return captions;
        captions.push_back(NoveltyDatabaseCaption(code));
    }
}

std::vector<std::string> NoveltyFieldItems() {
    return {FieldCaptions.begin(), FieldCaptions.end()};
}

std::vector<std::string> NoveltyYearItems(int currentYear) {
    std::vector<std::string> years;
    // With currentYear N the list runs N, N-1, … down to N-50, so KjcxStartYearIndex 9 selects
    // N-9.
    for (int i = 0; i < YearChoices; ++i)
        years.push_back(IntToStr(currentYear - i));
    return years;
}

void TickNamedItems(std::string_view text, const std::vector<std::string>& captions,
                    std::vector<bool>& ticks) {
    // resize keeps the existing ticks, adds unticked ones for new captions and drops any beyond
    // the caption count.
    ticks.resize(captions.size(), false);
    // A part that equals no caption exactly is ignored, and duplicates only tick the same item
    // again.
    for (const std::string& part : Split(text, "+"))
        for (size_t i = 0; i < captions.size(); ++i)
            if (captions[i] == part)
                ticks[i] = true;
}

std::string TickedItemsText(const std::vector<std::string>& captions,
                            const std::vector<bool>& ticks) {
    std::string joined;
    for (size_t i = 0; i < captions.size(); ++i) {
        if (!Ticked(ticks, i))
            continue;
        if (!joined.empty())
            joined += "+";
        joined += captions[i];
    }
    return joined;
}

NoveltyHtmlInputs GatherNoveltyForm(const NoveltyFormState& state) {
    const std::vector<std::string> databases = NoveltyDatabaseItems();
    NoveltyHtmlInputs inputs;
    inputs.TitleCN = EffectiveText(state.TitleCN, KjcxTitleCNTag);
    inputs.TitleEN = EffectiveText(state.TitleEN, KjcxTitleENTag);
    inputs.KeyPoints = EffectiveText(state.KeyPoints, KjcxKeyPointsTag);
    // Field codes are joined with "," while database codes use "+". Ticking 标题 and 摘要 gives
    // "200,600".
    inputs.FieldCodes = TickedCodes(state.FieldTicks, FieldCaptions.size(), FieldIndexToCode, ",");
    inputs.DatabaseCodes =
        TickedCodes(state.DatabaseTicks, databases.size(), DatabaseIndexToCode, "+");
    // The same ticks also give the captions text, so codes and captions always name the same
    // databases.
    inputs.DatabaseCaptions = TickedItemsText(databases, state.DatabaseTicks);
    inputs.StartYear = Trim(state.StartYear);
    inputs.EndYear = Trim(state.EndYear);
    inputs.Strategy = EffectiveText(state.Strategy, KjcxStrategyTag);
    return inputs;
}

NoveltyFormRefusal CheckNoveltyForm(const NoveltyHtmlInputs& inputs) {
    using Target = NoveltyFormTarget;
    if (inputs.TitleCN.empty() && inputs.TitleEN.empty())
        return {"请填写项目名称！", Target::TitleCN};
    if (inputs.KeyPoints.empty())
        return {"请填写查新要点！", Target::KeyPoints};
    if (inputs.Strategy.empty())
        return {"请填写检索策略！", Target::Strategy};
    // A year text that is not a number counts as 0. An empty start never exceeds the end, but a
    // set start with an empty end compares start > 0 and is refused.
    if (StrToIntDef(inputs.StartYear, 0) > StrToIntDef(inputs.EndYear, 0))
        return {"检索年限起始年代不能大于结束年代！", Target::None};
    // The pickers are checked after the texts and years, so the user is sent to them only once
    // everything typed passes.
    if (inputs.FieldCodes.empty())
        return {"请选择检索限定字段！", Target::FieldPicker};
    if (inputs.DatabaseCodes.empty())
        return {"请选择检索范围！", Target::DatabasePicker};
    return {};
}

} // namespace korim
