// GBK text to pinyin. Input: flags, the length limit, then the text.
#include "common/expr/Pinyin.h"
#include "fuzz/FuzzInput.h"

using namespace korim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const int flags = input.Int(-1, 7);
    const int maxLength = input.Int(-1, 254);
    const std::string text = input.Rest();

    const std::string pinyin = GbkToPinyin(text, flags, maxLength);
    KORIM_FUZZ_CHECK(pinyin.size() <= static_cast<size_t>(maxLength < 0 ? 0 : maxLength));
    KORIM_FUZZ_CHECK(flags >= 0 || pinyin.empty());
    NameToPinyin(text);
    return 0;
}
