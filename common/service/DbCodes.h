#pragma once
// The service names a database three ways: by a service database name
// ("mds_qikan"), by the numeric code sent as "dbType" ("204") and by the link
// code of the report tables' search links. A format marker ("@-xml") picks the
// reply format and becomes the "fmtType" code. Unknown inputs give "" unless
// said otherwise.
#include <string>
#include <string_view>

namespace korim {

// The first key of the name table contained in the name (any letter case).
std::string DbNameToCode(std::string_view dbName);
// As DbNameToCode, after the two whole foreign names, and knowing the
// author-information database.
std::string DbNameToCodeEx(std::string_view dbName);
// Link code of a database code.
std::string DbCodeToLinkCode(std::string_view code);
std::string DbNameToLinkCode(std::string_view dbName);
// Code of a qualified Chinese/foreign database name; "204" when none matches.
std::string ChnEnDbNameToCode(std::string_view dbName);
// The "fmtType" code of a format marker.
std::string FormatMarkerToFmtType(std::string_view marker);
// Caption of a database code for status and failure lines.
std::string DbTypeCaption(std::string_view code);

} // namespace korim
