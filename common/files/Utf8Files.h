#pragma once
// Program text kept in files as UTF-8: section documents, Word reports and
// templates.
#include <string>

namespace korim {

// When the text is not empty: writes it converted to UTF-8, behind the
// byte-order mark EF BB BF when withBom is set, replacing the file (readers see
// the old or the new content, never a part). An empty text writes nothing and
// leaves the file as it is. True when the file was written.
bool SaveUtf8File(const std::string& fileName, const std::string& text, bool withBom);

// The file's UTF-8 text converted to program text; "" when the file is missing
// or, with bomRequired, does not begin with the byte-order mark. A leading mark
// is never part of the text.
std::string LoadUtf8File(const std::string& fileName, bool bomRequired);

} // namespace korim
