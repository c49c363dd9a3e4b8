#pragma once
// Rows of the report tables that report code passes around; every cell is text.
#include <array>
#include <string>
#include <vector>

namespace korim {

// One row of a nine-column table: one column per literature database.
using TAryNineData = std::array<std::string, 9>;
using TRecNineData = std::vector<TAryNineData>;
// A five-row block (five years) of such a table.
using TFvNineData = std::array<TAryNineData, 5>;
using TRecFvNineData = std::vector<TFvNineData>;
// One row of a type-count table.
using TAryTyData = std::array<std::string, 10>;
using TCountTyData = std::vector<TAryTyData>;
// One row of a subject-output table.
using TAryXKData = std::array<std::string, 22>;
using TRecXKData = std::vector<TAryXKData>;

// The five report inputs, in this order. An input may hold several values
// joined by "+"; an empty one is not given.
struct TFiveElement {
    std::string OrgText;
    std::string PersonText;
    std::string TopicText;
    std::string FundText;
    std::string DisciplineText;
};

} // namespace korim
