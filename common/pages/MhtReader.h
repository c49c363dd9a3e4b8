#pragma once
// Reading back the page an MHTML archive (MIME multipart/related) holds, as the
// archive writer saves it: the page's figures are read from its HTML part,
// whose text the archive carries encoded (quoted-printable, its lines broken).
#include <optional>
#include <string>
#include <string_view>

namespace korim {

// The page of an archive: its first text/html part, decoded from its transfer
// encoding (quoted-printable, base64, 7bit, 8bit or binary) and, when the
// part is declared UTF-8, converted to the program's code page (text that is
// not UTF-8 then gives ""); a page of any other character set keeps its bytes,
// as a saved HTML page does. Nothing when the bytes are no whole archive: no
// MIME header naming a multipart type and its boundary, no closing delimiter,
// no HTML part, or an HTML part that does not decode.
std::optional<std::string> MhtPageText(std::string_view archive);

// The text of a saved report page: an archive's page (MhtPageText), any other
// file as it is. Nothing when the file cannot be read.
std::optional<std::string> ReadSavedPage(const std::string& path);

} // namespace korim
