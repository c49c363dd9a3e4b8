/*
 * Maps a zero-based list index to the code string at that place in a fixed table, one table of
 * eight entries for databases and one of three for fields; an index below zero or past the table's
 * end gives an empty string.
 */
#include "app/NoveltyCodes.h"

#include <array>

namespace korim {

std::string DatabaseIndexToCode(int index) {
    static constexpr std::array<const char*, 8> Codes = {"204", "102", "103", "104",
                                                         "200", "203", "201", "202"};
    if (index < 0 || index >= static_cast<int>(Codes.size()))
        return {};
    return Codes[static_cast<std::size_t>(index)];
}

std::string FieldIndexToCode(int index) {
    static constexpr std::array<const char*, 3> Codes = {"200", "620", "600"};
    if (index < 0 || index >= static_cast<int>(Codes.size()))
        return {};
    return Codes[static_cast<std::size_t>(index)];
}

} // namespace korim
