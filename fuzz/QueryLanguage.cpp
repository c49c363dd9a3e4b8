// The user's inputs turned into the service's expression language. Input: the
// search mode, a number of items, then the field, the text and more items.
#include "common/expr/QueryLanguage.h"
#include "common/settings/Settings.h"
#include "fuzz/FuzzInput.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    SearchMode = input.Int(-1, 6);
    const int k = input.Int(0, 9);
    const std::string field = input.Text();
    const std::string text = input.Text();
    std::vector<std::string> items = input.Texts();
    // Combinations grow as items choose k; the client builds them from a handful of words.
    if (items.size() > 10)
        items.resize(10);

    IsOperatorWord(text);
    QualifyTerms(text, field);
    FieldQuoteTerms(field, text);
    FieldQuoteTermsOr(field, text);
    QualifyGroups(text, field);
    RemoveStopWords(text);
    KeywordCombinations(items, k);
    RewriteFieldTerm(text);
    return 0;
}
