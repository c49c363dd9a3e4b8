#pragma once
// The novelty form page without a window: its scope lists, the inputs it hands
// the HTML novelty report, and the checks "生成报告" makes before it starts.
#include "reportengine/novelty/NoveltyHtmlReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim {

// Placeholder tags of the page's inputs.
inline constexpr int KjcxTitleCNTag = 9;
inline constexpr int KjcxTitleENTag = 10;
inline constexpr int KjcxKeyPointsTag = 11;
inline constexpr int KjcxStrategyTag = 12;
inline constexpr int KjcxAutoKeyTag = 13;

// Captions of the database list (DatabaseIndexToCode order) and of the field
// list (FieldIndexToCode order).
std::vector<std::string> NoveltyDatabaseItems();
std::vector<std::string> NoveltyFieldItems();

// The year choices: the current year and the 50 before it, newest first.
std::vector<std::string> NoveltyYearItems(int currentYear);
// Where the two year lists start: ten years back, and the current year.
inline constexpr int KjcxStartYearIndex = 9;
inline constexpr int KjcxEndYearIndex = 0;

// --- scope pickers ---
// Ticks every item whose caption is one of the "+"-separated parts of text;
// a tick is never taken away here.
void TickNamedItems(std::string_view text, const std::vector<std::string>& captions,
                    std::vector<bool>& ticks);
// The captions of the ticked items joined with "+".
std::string TickedItemsText(const std::vector<std::string>& captions,
                            const std::vector<bool>& ticks);

// --- "生成报告" ---
// The page's controls as they stand.
struct NoveltyFormState {
    std::string TitleCN; // control texts; a prompt counts as empty
    std::string TitleEN;
    std::string KeyPoints;
    std::string Strategy;
    std::string StartYear;
    std::string EndYear;
    std::vector<bool> DatabaseTicks; // per item of NoveltyDatabaseItems
    std::vector<bool> FieldTicks;    // per item of NoveltyFieldItems
};
// The report's inputs: trimmed texts, the ticked databases' codes and captions
// joined with "+", the ticked fields' codes joined with ",".
NoveltyHtmlInputs GatherNoveltyForm(const NoveltyFormState& state);

// The control a refusal sends the user to.
enum class NoveltyFormTarget { None, TitleCN, KeyPoints, Strategy, FieldPicker, DatabasePicker };
struct NoveltyFormRefusal {
    std::string Message; // "" : the inputs pass
    NoveltyFormTarget Target = NoveltyFormTarget::None;
};
// The first check the inputs fail, in the order the user is asked for them.
NoveltyFormRefusal CheckNoveltyForm(const NoveltyHtmlInputs& inputs);

} // namespace korim
