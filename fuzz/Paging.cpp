// The pages of a paged search as the client joins them: each page's hit count
// and DbnameCount head read, the head cut off, the records of all pages put
// under the page wrapper and read back as XML. Input: NUL-separated pages.
#include "common/service/Replies.h"
#include "common/text/TextHelpers.h"
#include "fuzz/FuzzInput.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    std::string records;
    for (const std::string& page : input.Texts()) {
        ParseTotalHitRec(page);
        if (!DbnameCountContent(page).empty())
            DbnameCountTotal(page);
        records += Trim(StripDbnameCountMeta(page));
    }
    const std::string wrapped = RecPageWrapper(records);
    XmlDocument doc;
    if (doc.LoadXml(wrapped)) {
        for (const XmlNode& rec : doc.SelectNodes(RecPagePath))
            for (size_t i = 0; i < rec.ChildCount() && i < 20; ++i)
                rec.Child(i).Text();
    }
    TStringList list;
    list.Add(records.substr(0, 16));
    CollectRecFieldByList(wrapped, list);
    CollectRecFieldNonEmpty(wrapped, list);
    CollectRecFieldUnique(wrapped);
    FilterRecFieldByList(wrapped, list);
    GetXmlTagValues(wrapped, "REC");
    return 0;
}
