/*
 * Maps a check-list index to its service code: database codes come from the NoveltyDatabases table
 * in table order, field codes from a fixed three-entry list, and any index outside either range
 * gives an empty string.
 */
#include "client/NoveltyCodes.h"

#include "reportengine/novelty/NoveltyDatabases.h"

#include <array>

namespace korim {

std::string DatabaseIndexToCode(int index) {
    if (index < 0 || index >= static_cast<int>(NoveltyDatabases.size()))
        return {};
    return NoveltyDatabases[static_cast<std::size_t>(index)].code;
}

std::string FieldIndexToCode(int index) {
    static constexpr std::array<const char*, 3> Codes = {"200", "620", "600"};
    if (index < 0 || index >= static_cast<int>(Codes.size()))
        return {};
    return Codes[static_cast<std::size_t>(index)];
}

} // namespace korim
