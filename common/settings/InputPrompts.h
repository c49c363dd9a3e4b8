#pragma once
// Grey placeholder prompts of the main window's input boxes, by the box's Tag.
#include <array>
#include <string_view>

namespace korim {

// Indexed by Tag (1..20); InputPrompts[0] is empty.
extern const std::array<const char*, 21> InputPrompts;
// The prompt of a Tag; "" outside 1..20.
std::string_view InputPrompt(int tag);

} // namespace korim
