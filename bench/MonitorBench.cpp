// The connection monitor through long load tests: a block must cost the same at the 100,000th as
// at the first, and the memory must stay bounded, whether the event loop runs meanwhile (a load
// test lets it run every few milliseconds) or not at all (a script driving the session itself).
#include "QtBenchSupport.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/Prompts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace {

// A sale line as sent and the register's answer, as they alternate on the line.
const std::string kSent = "\x1BP*lHleb beli 500g\n4550\t2000\t3\x1F"
                          "1\x1F"
                          "5E\x1B\\";
const std::string kReceived = "\x1BP#rHleb beli 500g\n4550\t3\x1F"
                              "1\x1F"
                              "A7\x1B\\";

constexpr int kBlocks = 100000;
constexpr int kWindow = 1000;

// The monitor shown, as beside the main window; blocks alternate as the line does.
struct ShownMonitor {
    SilentPrompts prompts;
    CConnectionMonitorDlg monitor{ScreenContext({}, prompts)};
    int added = 0;

    ShownMonitor() {
        monitor.show();
        QApplication::processEvents();
    }
    // eventsEvery: blocks between two passes of the event loop, 0 for none.
    void add(int count, int eventsEvery) {
        for (int i = 0; i < count; ++i, ++added) {
            monitor.addCommBlock(added % 2 == 0 ? kSent : kReceived);
            if (eventsEvery > 0 && (added + 1) % eventsEvery == 0) {
                QApplication::processEvents();
            }
        }
    }
};

// Microseconds a block over the next kWindow blocks.
double timedWindow(ShownMonitor& shown, int eventsEvery) {
    return medianMicrosecondsEach(kWindow, [&](int count) { shown.add(count, eventsEvery); });
}

// One run of 100,000 blocks. Arg: blocks between two passes of the event loop, 0 for none. The
// counters: microseconds a block at 0, 10k, 30k blocks and over the last 1,000; the last over the
// first; how much the process grew from before the monitor was made, and the growth after it was
// first shown a line kept at the end.
void hundredThousandBlocks(benchmark::State& state) {
    const int eventsEvery = static_cast<int>(state.range(0));
    double first = 0;
    double at10k = 0;
    double at30k = 0;
    double last = 0;
    double grownMb = 0;
    double linesMb = 0;
    double linesKept = 0;
    for (auto _ : state) {
        // Freed memory of an earlier run must not hide this run's growth.
        malloc_trim(0);
        const double before = residentMegabytes();
        ShownMonitor shown;
        const double shownMb = residentMegabytes();
        first = timedWindow(shown, eventsEvery);
        shown.add(10000 - shown.added, eventsEvery);
        at10k = timedWindow(shown, eventsEvery);
        shown.add(30000 - shown.added, eventsEvery);
        at30k = timedWindow(shown, eventsEvery);
        shown.add(kBlocks - kWindow - shown.added, eventsEvery);
        last = timedWindow(shown, eventsEvery);
        QApplication::processEvents();
        grownMb = residentMegabytes() - before;
        linesMb = residentMegabytes() - shownMb;
        linesKept = static_cast<double>(shown.monitor.commText().count(QStringLiteral("\r\n")) + 1);
    }
    state.counters["us_first_1k"] = first;
    state.counters["us_at_10k"] = at10k;
    state.counters["us_at_30k"] = at30k;
    state.counters["us_last_1k"] = last;
    state.counters["last_over_first"] = last / first;
    state.counters["grown_MB"] = grownMb;
    state.counters["lines_kept"] = linesKept;
    state.counters["bytes_per_line"] = linesMb * 1e6 / linesKept;
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(hundredThousandBlocks)
    ->ArgName("events_every")
    ->Arg(100)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The steady cost of a block with the panes already holding this many blocks.
void addCommBlockAfter(benchmark::State& state) {
    ShownMonitor shown;
    shown.add(static_cast<int>(state.range(0)), 100);
    QApplication::processEvents();
    for (auto _ : state) {
        shown.add(1, 100);
    }
}
BENCHMARK(addCommBlockAfter)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(kWindow)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
