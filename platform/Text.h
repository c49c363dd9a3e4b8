#pragma once
// Program text is std::string holding CP936 (GBK) bytes. UTF-8 appears only at
// the boundaries (service requests and replies, documents, file names).
#include <string>
#include <string_view>

namespace korim {

// CP936 -> UTF-8. Characters that cannot be converted become "?".
std::string Utf8Encode(std::string_view gbk);
// UTF-8 -> CP936. Strict: text that is not valid UTF-8 gives ""; characters
// CP936 lacks become "?".
std::string Utf8Decode(std::string_view utf8);

} // namespace korim
