#pragma once
// GBK text to Hanyu Pinyin without tone marks, for searching the foreign-language
// databases, which spell Chinese authors in Latin letters.
#include <string>
#include <string_view>

namespace korim {

// Flags of GbkToPinyin.
inline constexpr int PinyinWholeSyllables = 1; // otherwise each syllable's first letter
inline constexpr int PinyinMarkUnknown = 2;    // "?" for a character without a reading
inline constexpr int PinyinKeepOthers = 4;     // keep other single-byte and full-width ASCII

// Converts GBK bytes: syllables in lower case, ASCII letters and digits in upper
// case, blanks kept, numbered symbols as digits, Greek letters transliterated.
// The result is cut to maxLength bytes. Negative flags give "". Any byte
// sequence is accepted.
std::string GbkToPinyin(std::string_view text, int flags, int maxLength);

// A personal name in pinyin, surname and given name separated by a blank
// ("张小明" -> "zhang xiaoming", "欧阳小明" -> "ouyang xiaoming").
// TRptFunction::NameToPinyin forwards here (call it as korim::NameToPinyin).
std::string NameToPinyin(std::string_view name);

} // namespace korim
