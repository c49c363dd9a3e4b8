// Service fragments made safe for a WordML document: whatever the service
// sends, what comes out stands in the document as well-formed XML of the
// templates' namespaces. Input: the fragment (program text).
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"
#include "platform/XmlCheck.h"
#include "reportmodel/SafeWordFragment.h"

#include <cstdio>
#include <cstdlib>

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::string safe = SafeWordFragment(input.Text());
    const std::string document =
        "<w:wordDocument xmlns:w=\"http://schemas.microsoft.com/office/word/2003/wordml\" "
        "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        "xmlns:w10=\"urn:schemas-microsoft-com:office:word\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:wx=\"http://schemas.microsoft.com/office/word/2003/auxHint\"><w:body>" +
        safe + "</w:body></w:wordDocument>";
    const std::string fault = XmlWellFormedError(Utf8Encode(document));
    if (!fault.empty()) {
        std::fprintf(stderr, "not well-formed: %s\n%s\n", fault.c_str(), safe.c_str());
        std::abort();
    }
    // Safe already: a second pass changes nothing.
    if (SafeWordFragment(safe) != safe)
        std::abort();
    return 0;
}
