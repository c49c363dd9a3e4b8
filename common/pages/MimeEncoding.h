#pragma once
// Transfer encodings of MIME parts (RFC 2045). Lines end in CR LF and hold at
// most 76 characters.
#include <string>
#include <string_view>

namespace korim {

// Base64 in lines of 76 characters, each ended by CR LF.
std::string Base64Encode(std::string_view bytes);

// Quoted-printable that decodes back to exactly the same bytes: CR LF stays a
// line break, a lone LF or CR is written "=0A" or "=0D" (an LF followed by a
// soft line break, so the text keeps its lines), "=" and bytes outside
// printable ASCII are written "=XX", and a blank before a line end is encoded.
std::string QuotedPrintableEncode(std::string_view bytes);

} // namespace korim
