// What a saved page needs besides its text: references found in HTML and CSS
// and addresses resolved against a base. Input: the base address, a reference,
// then the page.
#include "common/pages/PageResources.h"
#include "fuzz/FuzzInput.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string base = input.Text();
    const std::string reference = input.Text();
    const std::string page = input.Rest();

    const std::string resolved = ResolveUrl(base, reference);
    for (const unsigned char c : resolved)
        KORIM_FUZZ_CHECK(c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>');
    for (const PageReference& found : FindHtmlReferences(page, base))
        KORIM_FUZZ_CHECK(!found.url.empty());
    FindCssReferences(page, base);
    HtmlDeclaredCharset(page);
    return 0;
}
