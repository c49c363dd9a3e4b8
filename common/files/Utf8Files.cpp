/*
 * Saves program text as UTF-8 files and loads it back, adding or stripping the three-byte
 * byte-order mark. Encoding and file access go through the platform helpers.
 */
#include "common/files/Utf8Files.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <string_view>

namespace korim {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

} // namespace

bool SaveUtf8File(const std::string& fileName, const std::string& text, bool withBom) {
    // An empty text returns false and leaves the file untouched.
    if (text.empty())
        return false;
    std::string bytes = withBom ? std::string(Utf8Bom) : std::string();
    bytes += Utf8Encode(text);
    return WriteFileBytes(fileName, bytes);
}

std::string LoadUtf8File(const std::string& fileName, bool bomRequired) {
    const std::optional<std::string> bytes = ReadFileBytes(fileName);
    if (!bytes)
        return {};
    std::string_view content = *bytes;
    // substr clips to the content, so a file shorter than three bytes simply counts as having no
    // mark.
    const bool hasBom = content.substr(0, Utf8Bom.size()) == Utf8Bom;
    if (bomRequired && !hasBom)
        return {};
    // An unasked-for mark is dropped too: converted, it would put a "?" before
    // the text.
    if (hasBom)
        content.remove_prefix(Utf8Bom.size());
    return Utf8Decode(content);
}

} // namespace korim
