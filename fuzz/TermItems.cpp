// Weighted term items of cluster and record answers, summed, ranked and shown
// as a table. Input: the organisation text, then texts of items.
#include "reportmodel/TermItems.h"
#include "fuzz/FuzzInput.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string orgText = input.Text();
    const std::vector<std::string> texts = input.Texts();

    TClusterTermList list;
    for (const std::string& text : texts) {
        ReadTermItems(text);
        if (!AddClusterTerms(list, text))
            break;
    }
    if (SortClusterTerms(list))
        ClusterTableWord(list);
    for (const std::string& text : texts)
        BuildOrgCluster(text, orgText);
    return 0;
}
