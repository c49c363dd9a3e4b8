// Runs a fuzz target without a fuzzing engine (g++ has none): every file of the
// seed corpus, then a fixed number of mutations of them drawn from a seeded
// generator, so a run is short and repeats exactly. An input that ends in a
// crash is written to the working folder first ("crash-<target>-<n>").
//
//   fuzz_<target> [--mutations N] [--seed S] [--max-len BYTES] [--dict FILE] PATH...
//
// PATH is a corpus folder or a single input file.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::string;

std::string gTargetName = "target";
const Bytes* gCurrent = nullptr;
size_t gRunNumber = 0;

[[maybe_unused]] void SaveCurrentInput() {
    if (!gCurrent)
        return;
    const std::string name = "crash-" + gTargetName + "-" + std::to_string(gRunNumber);
    std::ofstream(name, std::ios::binary).write(gCurrent->data(), gCurrent->size());
    std::fprintf(stderr, "input of the failed run written to %s\n", name.c_str());
}

void Run(const Bytes& input) {
    gCurrent = &input;
    ++gRunNumber;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    gCurrent = nullptr;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libFuzzer's dictionary format: one quoted token a line ("name=" before it
// allowed), with \\, \" and \xNN escapes; "#" starts a comment line.
std::vector<Bytes> ReadDictionary(const std::string& file) {
    std::vector<Bytes> tokens;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        Bytes token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close) {
                token += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

class Mutator {
public:
    Mutator(uint32_t seed, size_t maxLength, std::vector<Bytes> dictionary)
        : random_(seed), maxLength_(maxLength), dictionary_(std::move(dictionary)) {}

    Bytes Mutate(const std::vector<Bytes>& corpus) {
        Bytes out = corpus[Below(corpus.size())];
        const size_t steps = 1 + Below(4);
        for (size_t i = 0; i < steps; ++i)
            Step(out, corpus);
        if (out.size() > maxLength_)
            out.resize(maxLength_);
        return out;
    }

private:
    size_t Below(size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    }
    char AnyByte() { return static_cast<char>(Below(256)); }

    void Step(Bytes& out, const std::vector<Bytes>& corpus) {
        const size_t at = Below(out.size() + 1);
        switch (Below(dictionary_.empty() ? 8 : 9)) {
        case 0: // flip a bit
            if (!out.empty())
                out[Below(out.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1: // a byte of any value
            if (!out.empty())
                out[Below(out.size())] = AnyByte();
            break;
        case 2: // insert bytes
            out.insert(at, 1 + Below(8), AnyByte());
            break;
        case 3: // erase a range
            if (!out.empty())
                out.erase(Below(out.size()), 1 + Below(16));
            break;
        case 4: { // repeat a range
            if (out.empty())
                break;
            const size_t from = Below(out.size());
            const Bytes piece = out.substr(from, 1 + Below(64));
            out.insert(at, piece);
            break;
        }
        case 5: { // splice in a piece of another input
            const Bytes& other = corpus[Below(corpus.size())];
            if (other.empty())
                break;
            out.insert(at, other.substr(Below(other.size()), 1 + Below(256)));
            break;
        }
        case 6: // cut the end off
            out.resize(Below(out.size() + 1));
            break;
        case 7: { // a number that parsers meet at their edges
            static const char* const kNumbers[] = {
                "0",          "-1",          "2147483647", "2147483648", "-2147483648",
                "4294967296", "99999999999", "2000000000", "1e308",      "00"};
            out.insert(at, kNumbers[Below(std::size(kNumbers))]);
            break;
        }
        default: // a dictionary token
            out.insert(at, dictionary_[Below(dictionary_.size())]);
            break;
        }
    }

    std::mt19937 random_;
    size_t maxLength_;
    std::vector<Bytes> dictionary_;
};

// FNV-1a: the same number for a name on every machine.
uint32_t NameHash(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: %s [--mutations N] [--seed S] [--max-len BYTES] [--dict FILE] "
                 "CORPUS...\n",
                 gTargetName.c_str());
    return 2;
}

} // namespace

// A failed check or an uncaught exception aborts; the sanitizer then reports it
// like any other fault and the input is saved.
extern "C" const char* __asan_default_options() {
    return "handle_abort=1";
}

int main(int argc, char** argv) {
    gTargetName = std::filesystem::path(argv[0]).filename().string();
    if (gTargetName.rfind("fuzz_", 0) == 0)
        gTargetName.erase(0, 5);
    size_t mutations = 0;
    uint32_t seed = 1;
    size_t maxLength = 4096;
    std::string dictionaryFile;
    std::vector<std::filesystem::path> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mutations" && hasValue)
            mutations = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seed" && hasValue)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--max-len" && hasValue)
            maxLength = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--dict" && hasValue)
            dictionaryFile = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return Usage();
        else
            paths.emplace_back(arg);
    }
    if (paths.empty())
        return Usage();

    std::vector<std::filesystem::path> files;
    for (const auto& path : paths) {
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such corpus: %s\n", gTargetName.c_str(), path.c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "%s: the corpus is empty\n", gTargetName.c_str());
        return 2;
    }

#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(SaveCurrentInput);
#endif
    std::vector<Bytes> corpus;
    for (const auto& file : files) {
        corpus.push_back(ReadFile(file));
        Run(corpus.back());
    }
    // A different stream per target, the same one every run.
    Mutator mutator(seed ^ NameHash(gTargetName), maxLength,
                    dictionaryFile.empty() ? std::vector<Bytes>{} : ReadDictionary(dictionaryFile));
    for (size_t i = 0; i < mutations; ++i) {
        const Bytes input = mutator.Mutate(corpus);
        Run(input);
    }
    std::printf("%s: %zu corpus inputs and %zu mutations ran\n", gTargetName.c_str(), corpus.size(),
                mutations);
    return 0;
}
