#pragma once
// The stand-in's answers that only the organisation and person sections
// read, on top of SectionReplies.h: the two profiles and the citation record
// lists. Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim::standin {

// "/es/DataFactory.ashx" as SectionSearchReply, except:
// - dbType "11" in a display format: the organisation's profile, in HTML the
//   name asked for (AskedName) inside "<font size=4>" followed by the list
//   "<ul><li>…</li></ul>",
//   in Word a "<w:p>" paragraph;
// - dbType "12" in a display format: the person's profile (or the
//   academicians of a field, ExpertTexts), one item or paragraph each, behind
//   a DbnameCount meta of "MDS_Experts" and its hit count; the Word profile of
//   the person report (fmtType "11") also holds the report-kind marker and the
//   count cells "{#t.1}".."{#t.9}", which that report fills after it; the
//   expert list of the topic report (fmtType "12") holds none: it goes into
//   the document after the cells were filled;
// - search type "2" over dbType "204": the person's papers as REC records
//   whose "中文标题" child (position 1) and "中文临时标题" child (position 2)
//   hold the title;
// - search type "2" over dbType "205": citation records (see CitationRecord).
ServiceReply OrgPersonSectionReply(const ServiceRequest& request);

std::string OrgProfileAnswer(std::string_view query, bool word);
enum class ProfileForm { Html, Word, WordWithCountCells };
std::string PersonProfileAnswer(std::string_view query, ProfileForm form);
// The texts of a person search: the profile (ProfileText); for the search of
// a field's academicians (a query with an "ACADE" term) as many persons as it
// counts, each with the first term the query names.
std::vector<std::string> ExpertTexts(std::string_view query);
// The text each profile shows for a query: the terms the query names (the
// organisation; the person and the organisation) and subject words it picks.
std::string ProfileText(std::string_view query);

// How many records a citation or paper search finds: 4 to 12 by the query.
int CitationHitCount(std::string_view query);
// Paper r is titled synthetic::Titles()[r] (modulo its size; children 1 and
// 7) and was cited PaperTimesCited(r) times (child 57).
int PaperTimesCited(int record);
std::string PaperRecordsAnswer(std::string_view query);
// Citation record r (children 0 and 3 "C" r+1) cites title r % 3 (children 4 and 17), is written by
// Authors()[r % 2] (child 18) and cited by Authors()[2 + r % 3] (child 5).
std::string CitationRecordsAnswer(std::string_view query);

} // namespace korim::standin
