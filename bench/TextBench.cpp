// Bytes per second of the conversions at the service boundary and of the
// readers of search replies, on inputs the size of a large report's answers.
#include "common/service/Replies.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Program text mixing double-byte characters and ASCII, about `bytes` long.
std::string ProgramText(size_t bytes) {
    const std::string piece = "储能材料研究 energy storage 2024；锂离子电池（正极）";
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

// The records of a search as FetchAllPages hands them on (the pages' records
// under the page wrapper, without the replies' meta head): `records` REC
// elements of 20 fields, each record with its own key in field 3.
std::string FetchedRecords(int records) {
    std::string recs;
    for (int r = 0; r < records; ++r) {
        recs += "<REC>";
        for (int f = 0; f < 20; ++f)
            recs += "<F" + std::to_string(f) + ">储能" +
                    std::to_string(f == 3 ? r : (r * 7 + f) % 97) + "</F" + std::to_string(f) + ">";
        recs += "</REC>";
    }
    return korim::RecPageWrapper(recs);
}

void Utf8EncodeProgramText(benchmark::State& state) {
    const std::string text = ProgramText(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(korim::Utf8Encode(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8EncodeProgramText)->Arg(1 << 20);

void Utf8DecodeServiceText(benchmark::State& state) {
    const std::string text = korim::Utf8Encode(ProgramText(static_cast<size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(korim::Utf8Decode(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8DecodeServiceText)->Arg(1 << 20);

void CollectFieldOfEveryRecord(benchmark::State& state) {
    const std::string reply = FetchedRecords(static_cast<int>(state.range(0)));
    if (korim::CollectRecFieldUnique(reply).empty()) {
        state.SkipWithError("the records do not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(korim::CollectRecFieldUnique(reply));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(CollectFieldOfEveryRecord)->Arg(1000)->Arg(10000);

} // namespace
