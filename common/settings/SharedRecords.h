#pragma once
// Rows of the report tables that report code passes around; every cell is text.
#include <array>
#include <string>
#include <utility>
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

// The elements of a report, in the order of a report's five inputs.
enum class ReportElement { Organisation = 0, Person, Topic, Fund, Discipline };
inline constexpr int ReportElementCount = 5;
inline constexpr std::array<ReportElement, ReportElementCount> AllReportElements = {
    ReportElement::Organisation, ReportElement::Person, ReportElement::Topic, ReportElement::Fund,
    ReportElement::Discipline};

// The five report inputs, in this order. An input may hold several values
// joined by "+"; an empty one is not given.
struct TFiveElement {
    std::string OrgText;
    std::string PersonText;
    std::string TopicText;
    std::string FundText;
    std::string DisciplineText;

    std::string& operator[](ReportElement element);
    const std::string& operator[](ReportElement element) const;
    bool operator==(const TFiveElement&) const = default;
};

inline const std::string& TFiveElement::operator[](ReportElement element) const {
    switch (element) {
    case ReportElement::Organisation:
        return OrgText;
    case ReportElement::Person:
        return PersonText;
    case ReportElement::Topic:
        return TopicText;
    case ReportElement::Fund:
        return FundText;
    case ReportElement::Discipline:
        break;
    }
    return DisciplineText;
}

inline std::string& TFiveElement::operator[](ReportElement element) {
    return const_cast<std::string&>(std::as_const(*this)[element]);
}

} // namespace korim
