// What the engine costs per frame, to hold against what the line can carry: at 19200 baud a
// byte takes about 0.52 ms, so even a short frame spends milliseconds on the wire.
#include "EcrSession.h"
#include "Frame.h"
#include "ScriptedLink.h"
#include "Text.h"

#include <benchmark/benchmark.h>

using namespace dravlin;

namespace {

const std::string kSaleLine = buildRequest("*l", {{"Hleb beli 500g", ParamKind::LineTerminated},
                                                  {"4550", ParamKind::TabTerminated},
                                                  {"2000", ParamKind::TabTerminated},
                                                  {"3", ParamKind::UnitTerminated},
                                                  {"1", ParamKind::UnitTerminated}});

void wrapAndUnwrap(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(unwrapFrame(wrapFrame(kSaleLine)));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSaleLine.size()));
}
BENCHMARK(wrapAndUnwrap);

void memoryChunkDigits(benchmark::State& state) {
    const std::string reply = "0\x1F"
                              "128\t" +
                              std::string(256, 'A');
    for (auto _ : state) {
        std::string data = reply;
        popField(data, ctl::US);
        popField(data, ctl::TAB);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(memoryChunkDigits);

// A whole exchange through the session on an in-memory line: drain, frame, read byte by byte,
// unframe, echo check, status report.
void executeExchange(benchmark::State& state) {
    FakeClock clock;
    ScriptedLink link(&clock);
    link.open();
    const std::string reply = wrapFrame("*l");
    link.onWrite = [&reply](const std::string& written, ScriptedLink& l) {
        if (written.size() > 1) {
            l.feed(reply);
        }
    };
    EcrSession session(&link, clock);
    const ParamList params = {{"Hleb beli 500g", ParamKind::LineTerminated},
                              {"4550", ParamKind::TabTerminated},
                              {"2000", ParamKind::TabTerminated},
                              {"3", ParamKind::UnitTerminated},
                              {"1", ParamKind::UnitTerminated}};
    for (auto _ : state) {
        link.writes.clear();
        link.reads.clear();
        link.timeouts.clear();
        benchmark::DoNotOptimize(session.execute("*l", params));
    }
}
BENCHMARK(executeExchange);

} // namespace

BENCHMARK_MAIN();
