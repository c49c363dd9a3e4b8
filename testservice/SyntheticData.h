#pragma once
// Small, deterministic data for the stand-in service's replies: the same query
// gives the same words and counts on every run and machine, so reports built
// against the service look plausible and tests can predict them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korim::synthetic {

// A u8 literal as UTF-8 bytes (program literals are compiled to GBK).
std::string Utf8(const char8_t* text);

// Vocabularies as UTF-8 bytes, the text of the service's replies.
const std::vector<std::string>& Titles();
const std::vector<std::string>& Authors();
const std::vector<std::string>& Organisations();
const std::vector<std::string>& Keywords();
// Titles of the journals papers appear in.
const std::vector<std::string>& Journals();

// 64-bit FNV-1a of the bytes.
uint64_t StableHash(std::string_view text);
// A count from low to high (both included) derived from the query.
int CountFor(std::string_view query, int low, int high);
// The index-th word for a query; indexes below words.size() give distinct words.
const std::string& Pick(const std::vector<std::string>& words, std::string_view query, int index);

} // namespace korim::synthetic
