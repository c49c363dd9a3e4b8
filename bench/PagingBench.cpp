// All pages of a large search fetched from the stand-in service on this
// machine: paging, HTTP, UTF-8 decoding of each page and the joining of the
// pages, with the stand-in's own making of the records in the measure too.
#include "common/service/SearchPaging.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "testservice/SearchReplies.h"
#include "testservice/TestService.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void FetchAllPagesOfASearch(benchmark::State& state) {
    const int hits = static_cast<int>(state.range(0));
    korim::TestService service;
    service.handle(korim::FindServiceEndpoint(1)->Path, [hits](const korim::ServiceRequest& r) {
        return korim::standin::DataFactoryReplyWithHits(r, hits);
    });
    service.start();
    const std::string savedHost = korim::ServiceHost.Get();
    korim::ServiceHost.Set(service.hostAndPort());
    korim::ProxyEnabled = false;

    size_t bytes = 0;
    for (auto _ : state) {
        const korim::FetchedPages fetched =
            korim::FetchAllPages("mds_qikan", "(\"储能\")", "@-xml", false);
        if (!fetched.Complete) {
            state.SkipWithError(("incomplete fetch: " + fetched.Failure).c_str());
            break;
        }
        bytes += fetched.Records.size();
        benchmark::DoNotOptimize(fetched.Records.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * hits);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    korim::ServiceHost.Set(savedHost);
}
BENCHMARK(FetchAllPagesOfASearch)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
