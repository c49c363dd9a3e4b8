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

// A search reply with `records` REC records of 20 fields each.
std::string SearchReply(int records) {
    std::string reply =
        "<meta name=\"TotalHitRec\" content=\"" + std::to_string(records) +
        "\"><meta name=\"DbnameCount\" content=\"mds_qikan=" + std::to_string(records) + ",\">";
    for (int r = 0; r < records; ++r) {
        reply += "<REC>";
        for (int f = 0; f < 20; ++f)
            reply += "<F" + std::to_string(f) + ">储能" + std::to_string((r * 7 + f) % 97) + "</F" +
                     std::to_string(f) + ">";
        reply += "</REC>";
    }
    return reply;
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
    const std::string reply = korim::RecPageWrapper(SearchReply(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(korim::CollectRecFieldUnique(reply));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(CollectFieldOfEveryRecord)->Arg(1000)->Arg(10000);

} // namespace
