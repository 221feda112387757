// Whole exchanges through the session against the in-process virtual register: what the tester
// and the emulator cost per request, and the article walk over a full database.
#include "EcrSession.h"
#include "FakeClock.h"
#include "SimulatedLink.h"

#include <benchmark/benchmark.h>

using namespace dravlin;

namespace {

void sellAndVoidLine(benchmark::State& state) {
    FakeClock clock;
    sim::SimulatedLink link(clock);
    link.open();
    link.setInstantTimeouts(true);
    EcrSession session(&link, clock);
    session.setReceiptDefaults("1", "Pera");
    for (auto _ : state) {
        session.sellLine("Hleb beli 500g", 4550, 2000, 3, 1);
        session.voidLine("Hleb beli 500g", 4550, 2000);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(sellAndVoidLine);

void readAllArticles(benchmark::State& state) {
    FakeClock clock;
    sim::SimulatedLink link(clock);
    link.open();
    link.setInstantTimeouts(true);
    link.model().preloadArticles(static_cast<std::size_t>(state.range(0)));
    EcrSession session(&link, clock);
    for (auto _ : state) {
        session.readAllArticles();
        benchmark::DoNotOptimize(session.articles().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(readAllArticles)->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
