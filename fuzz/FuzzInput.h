#pragma once
// Taking a fuzz input apart: a few leading bytes as numbers or switches, the
// rest as texts separated by NUL bytes. Mutations that add or drop a NUL move
// bytes between the texts, so every text a function takes gets fuzzed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korim::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // The next byte as a number; 0 when the input is used up.
    uint8_t Byte() {
        if (rest_.empty())
            return 0;
        const auto value = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    // A number from `low` to `high` taken from the next byte.
    int Int(int low, int high) { return low + Byte() % (high - low + 1); }
    bool Flag() { return (Byte() & 1) != 0; }

    // The text up to the next NUL (or the end), without the NUL.
    std::string Text() {
        const size_t end = rest_.find('\0');
        std::string text(rest_.substr(0, end));
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return text;
    }
    // Every remaining text.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        while (!rest_.empty())
            texts.push_back(Text());
        return texts;
    }
    // What is left, NULs included.
    std::string Rest() {
        std::string rest(rest_);
        rest_ = {};
        return rest;
    }

private:
    std::string_view rest_;
};

// A file of that name in a folder of this process's own, made at first use and
// removed at exit. Alone in its folder, the file is found at once by the
// platform's letter-case lookup.
inline std::string ScratchFile(const std::string& name) {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "korim-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                std::abort();
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return (folder.path / name).string();
}

// A property every input must keep; a breach ends the run as a crash, so the
// fuzzer keeps the input.
#define KORIM_FUZZ_CHECK(condition)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

} // namespace korim::fuzz
