// The readers of one search or guidance reply: the meta head, the CDATA lists
// and the tag pairs. Input: the reply, then NUL-separated list items.
#include "common/service/Replies.h"
#include "fuzz/FuzzInput.h"
#include "platform/StringList.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string secondSeparator = input.Text();
    const std::string reply = input.Text();
    TStringList list;
    for (const std::string& item : input.Texts())
        list.Add(item);

    const int hits = ParseTotalHitRec(reply);
    KORIM_FUZZ_CHECK(hits >= 0 || reply.find('-') != std::string::npos);
    DbnameCountContent(reply);
    DbnameCountTotal(reply);
    CDataValues(reply);
    UnitNameValues(reply);
    SplitSections(reply);
    SplitSections(reply, secondSeparator);
    GetXmlTagPairs(reply, secondSeparator);
    KORIM_FUZZ_CHECK(GetXmlTagPairs(reply, "REC").Count() <= 15);

    const std::string wrapped = RecPageWrapper(reply);
    CollectRecFieldByList(wrapped, list);
    CollectRecFieldNonEmpty(wrapped, list);
    CollectRecFieldUnique(wrapped);
    FilterRecFieldByList(wrapped, list);
    return 0;
}
