#pragma once
// The stand-in's answers that only the discipline sections read, on top of
// the section threads' answers (SectionThreadReplies.h): the introduction of
// the library classes a search over dbType "14" names, as one list item
// behind the meta head. Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>

namespace korim::standin {

// "/es/DataFactory.ashx": the introduction above, everything else as
// SectionThreadSearchReply.
ServiceReply DisciplineSectionSearchReply(const ServiceRequest& request);

std::string DisciplineProfileAnswer(std::string_view query);
// The text the introduction shows for a query: the class codes it names
// (CID:"..." terms, "、"-joined) and a few words picked by the query.
std::string DisciplineProfileText(std::string_view query);

} // namespace korim::standin
