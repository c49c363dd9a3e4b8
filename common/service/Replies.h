#pragma once
// Readers of the search service's replies and the page wrapper that joins the
// REC records of several pages.
//
// A search reply starts with meta elements (TotalHitRec, TotalPage,
// DbnameCount, in this order), followed by REC records whose fields are their
// child elements, addressed by 0-based position. Every reader answers a reply
// that misses what it needs with its empty or zero result; none throws.
//
// A "%"-joined list: texts joined by "%" in document order; while the list is
// still empty a text joins without "%", so empty texts at the start vanish
// and later ones leave "%%". A returned list is new and belongs to the caller.
#include "platform/StringList.h"

#include <string>
#include <string_view>

namespace korim {

// --- meta head ---

// The hit count: the TotalHitRec meta has to come before the first `">` of the
// reply, otherwise (or when it is no number) 0.
int ParseTotalHitRec(std::string_view answer);
// The DbnameCount meta's content ("name=count," per database); "" when the
// meta or its closing `">` is missing.
std::string DbnameCountContent(std::string_view answer);
// The first database name of the DbnameCount content, "=" and the sum of all
// counts ("mds_qikan=12,mds_xuewei=3," gives "mds_qikan=15"). A content
// without "=" comes back as it is; a reply without the meta gives "".
std::string DbnameCountTotal(std::string_view answer);

// --- REC pages ---

// The client's wrapper around the REC records of all pages, declared gb2312
// because the records are program text by then.
std::string RecPageWrapper(std::string_view records);
// Where readers find the records inside the wrapper.
inline constexpr const char* RecPagePath = "Quillorbent/Searchset/REC";

// One line per child (at most the first 15) of the first element with the tag
// name: child name, ":", its text with the marks made commas, "%" made ";",
// then "<br>".
TStringList GetXmlTagPairs(std::string_view xmlText, std::string_view tagName);

// REC readers: a field compares trimmed and with "--" collapsed; collected
// fields are trimmed. Each gives a "%"-joined list.
// Field 18 of every REC whose field 4 is in the list.
std::string CollectRecFieldByList(std::string_view xmlText, const TStringList& list);
// Field 5 of every REC whose field 17 is not blank; the list is not consulted.
std::string CollectRecFieldNonEmpty(std::string_view xmlText, const TStringList& list);
// Field 5 of the first REC of each field-3 value, when its field 18 is not blank.
std::string CollectRecFieldUnique(std::string_view xmlText, std::string_view unused = {});
// Field 17 (as compared) of every REC whose field 17 is in the list.
std::string FilterRecFieldByList(std::string_view xmlText, const TStringList& list);

// --- CDATA lists of the guidance replies ---
// Pieces of a section's content are split at "%". After the first "%" only the
// next 1000 bytes of the content count; a piece cut by that window is dropped.

// Every "<![CDATA[" ... "]]>" content's pieces: not blank, not yet listed,
// added untrimmed.
TStringList CDataValues(std::string_view text);
// As CDataValues over "<单位名称><![CDATA[" ... "]]></单位名称>", but the last
// piece of a section is a "@"-joined name list ("@@" standing for "@"): its
// non-blank names are added trimmed.
TStringList UnitNameValues(std::string_view text);
// Every "CDATA[" ... "]]" content, trimmed. Without a second separator: split
// at "%", trimmed non-blank pieces not yet listed. With one: split at it
// instead, every piece not yet listed, untrimmed, blank ones too.
TStringList SplitSections(std::string_view text, std::string_view secondSeparator = {});

} // namespace korim
