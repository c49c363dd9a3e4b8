#pragma once
// The stand-in's answers to the requests that only the classic generators
// send, on top of the discipline sections' replies (SectionRepliesDiscipline.h)
// and through them the section-thread replies (SectionThreadReplies.h):
// - the organisation introduction (dbType "11", fmtType "0"): one REC record
//   whose children are named fields (机构名称, the organisation asked for;
//   所在地, 简介 ...), read line by line;
// - the fund introduction (dbType "13") in any display format and the class
//   explanation (dbType "14") in the display formats "@-...": list items
//   naming the query.
// The five-year searches, the media and enterprise sections and the cluster
// rankings are the ordinary search and cluster answers. Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim::standin {

// "/es/DataFactory.ashx": the answers above, everything else as
// DisciplineSectionSearchReply.
ServiceReply ClassicSearchReply(const ServiceRequest& request);

// The organisation introduction record of a query: field name and value
// pairs, in record order.
struct IntroField {
    std::string Name;
    std::string Value;
};
std::vector<IntroField> OrgIntroductionFields(std::string_view query);

// The same reply with its TotalHitRec content wrapped in a CDATA section, the
// other form the service writes its totals in.
ServiceReply WithCDataTotal(ServiceReply reply);

} // namespace korim::standin
