#pragma once
// What the organisation and person section tests share on top of the render
// harness: the stand-in's profile and citation answers, the nine stored
// document-type counts.
#include "tests/reportmodel/SectionRenderHarness.h"
#include "testservice/SectionRepliesOrgPerson.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim::test {

class OrgPersonSectionsTest : public SectionRenderTest {
protected:
    void SetUp() override {
        SectionRenderTest::SetUp();
        service.handle("/es/DataFactory.ashx", standin::OrgPersonSectionReply);
    }

    // The nine document-type counts ("o2.1.1".."o2.1.9" for prefix "o") and
    // queries of a run, and what the document-type section shows of them.
    void StoreDocTypeCounts(const std::string& prefix, const std::string& query) {
        const char* countDbs[] = {"204", "102", "103", "104", "105", "106", "107", "110", "111"};
        for (int i = 0; i < 9; ++i) {
            const std::string reply =
                TMyFunIISBase().SearchData("1", countDbs[i], "0", query, 0, 1, false);
            Store(prefix + "2.1." + IntToStr(i + 1), IntToStr(TotalHitRecValue(reply) + 1), "");
            Run().SetDbQuery(i, query);
        }
        const std::string code = prefix + "2.1.9";
        if (Word()) {
            Probe(code, "wordml://" + IntToStr(RenderUserId) + prefix + "2.1.b");
        } else {
            Probe(code, "<div name=\"" + prefix + "2.1.a\">");
            Probe(code, "<div name=\"" + prefix + "2.1.b\" class=");
        }
    }
};

} // namespace korim::test
