// Whole exchanges through the session against the in-process virtual register: what the tester
// and the emulator cost per request, and the article walk over a full database.
#include "EcrProtocol.h"
#include "EcrSession.h"
#include "FakeClock.h"
#include "SimulatedLink.h"

#include <benchmark/benchmark.h>

using namespace dravlin;

namespace {

// A sale line and the void of half of it, receipt after receipt: each receipt is paid before the
// register's limit of 100 lines, and every reply must be a success, so that what is measured is
// the register's work and not its refusals. The opening and the payment of each receipt are
// exchanges too and are counted with the lines.
void sellAndVoidLine(benchmark::State& state) {
    constexpr int kPairsPerReceipt = 49;      // 98 lines
    constexpr std::int32_t kKeptPrice = 4550; // each pair leaves one unit sold
    FakeClock clock;
    sim::SimulatedLink link(clock);
    link.open();
    link.setInstantTimeouts(true);
    EcrSession session(&link, clock);
    std::int64_t exchanges = 0;
    std::int64_t refused = 0;
    const auto counted = [&] {
        ++exchanges;
        refused += session.lastStatus() != 0 ? 1 : 0;
    };
    int pairs = 0;
    for (auto _ : state) {
        if (!session.receiptOpen()) {
            session.openReceipt("1", "Pera");
            counted();
        }
        session.sellLine("Hleb beli 500g", kKeptPrice, 2000, 3, 1);
        counted();
        session.voidLine("Hleb beli 500g", kKeptPrice, 1000);
        counted();
        if (++pairs == kPairsPerReceipt) {
            session.payReceipt(kKeptPrice * kPairsPerReceipt, 0, 0);
            counted();
            pairs = 0;
        }
    }
    if (refused > 0) {
        state.SkipWithError("the register refused some requests");
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.SetItemsProcessed(exchanges);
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
