// The article list screen with the register's memory filled by the load test: programming the
// 14,999 articles and walking them all back into the list, against the register in the same
// process, so what is measured is the tester's own cost an article (session, monitor, progress
// window, list), the part a faster line cannot take away.
// Before any Qt header: the virtual register's headers.
#include "QtBenchSupport.h"
#include "SimShell.h"

#include "articles/CPLUListDialog.h"
#include "monitor/CConnectionMonitorDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kGenerated = CPLUListDialog::kLastGenerated - CPLUListDialog::kFirstGenerated + 1;

// A logged-on shell on an empty register with the list screen open.
struct ListOnRegister : SimShell {
    std::unique_ptr<CPLUListDialog> screen;

    ListOnRegister() {
        window->session()->deleteAllArticles();
        screen = std::make_unique<CPLUListDialog>(window->screenContext(), window.get());
        screen->show();
    }
    void press(const char* button) const { screen->findChild<QPushButton*>(button)->click(); }
    bool failed() const { return !prompts.prompts.empty() || !window->isConnected(); }
};

// Lets the windows settle: a monitor just shown paints its panes (fonts, glyphs) before a run
// starts, as it has long done by the time a user starts a load test.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// What the monitor adds to a load test: runs in a row on one shell with the monitor closed and
// shown in turn (closed, shown, shown, closed, ...), so that both see the same process and the
// same drift of a busy machine; processor time of the process a run. The counters: the median
// run closed and shown and their ratio; the blocks the monitor took over all runs and how much
// the process grew meanwhile.
void monitorShare(benchmark::State& state) {
    constexpr int kRuns = 12;
    ListOnRegister shell;
    // Full panes, as after a long session: every run then costs the same.
    CConnectionMonitorDlg& monitor = shell.window->monitor();
    for (std::size_t line = 0; line < CConnectionMonitorDlg::kPaneLineLimit; line += 2) {
        monitor.addCommBlock("\x1BP#c\x1B\\");
        monitor.addDebugLine(QStringLiteral("Operacija je uspesna"));
        monitor.addDebugLine(QStringLiteral("Operacija je uspesna"));
    }
    const std::size_t mark = shell.mark();
    settle();
    malloc_trim(0);
    const double before = residentMegabytes();
    std::vector<double> hidden;
    std::vector<double> shown;
    for (auto _ : state) {
        std::chrono::duration<double> running{0};
        for (int run = 0; run < kRuns; ++run) {
            const bool visible = run % 4 == 1 || run % 4 == 2;
            monitor.setVisible(visible);
            settle();
            const auto startedAt = std::chrono::steady_clock::now();
            const double start = cpuMilliseconds();
            shell.window->session()->deleteAllArticles();
            shell.press("generateButton");
            (visible ? shown : hidden).push_back(cpuMilliseconds() - start);
            running += std::chrono::steady_clock::now() - startedAt;
        }
        // The runs alone, without the filling and settling between them.
        state.SetIterationTime(running.count());
    }
    QApplication::processEvents();
    state.counters["grown_MB"] = residentMegabytes() - before;
    // Each request and each reply is a block.
    state.counters["blocks"] = 2.0 * static_cast<double>(shell.requestsSince(mark).size());
    state.counters["closed_ms"] = median(hidden);
    state.counters["shown_ms"] = median(shown);
    state.counters["shown_over_closed"] = median(shown) / median(hidden);
    if (shell.failed() || shell.model().articles().size() != std::size_t{kGenerated}) {
        state.SkipWithError("the load test did not program every article");
    }
    state.SetItemsProcessed(state.iterations() * kRuns * kGenerated);
}
// Benchmarks with counters come first: the CSV report takes its columns from the first one.
BENCHMARK(monitorShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One iteration a run: each is some 15,000 exchanges, and the register must start empty. Arg: 1
// with the monitor shown, 0 closed.
void loadTest(benchmark::State& state) {
    ListOnRegister shell;
    shell.window->monitor().setVisible(state.range(0) != 0);
    settle();
    for (auto _ : state) {
        shell.press("generateButton");
    }
    if (shell.failed() || shell.model().articles().size() != std::size_t{kGenerated}) {
        state.SkipWithError("the load test did not program every article");
    }
    state.SetItemsProcessed(state.iterations() * kGenerated);
}
BENCHMARK(loadTest)
    ->ArgName("monitor_shown")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void readAllBack(benchmark::State& state) {
    ListOnRegister shell;
    shell.press("generateButton");
    for (auto _ : state) {
        shell.press("readButton");
    }
    if (shell.failed() || shell.screen->listModel().rowCount() != kGenerated) {
        state.SkipWithError("the walk did not list every article");
    }
    state.SetItemsProcessed(state.iterations() * kGenerated);
}
BENCHMARK(readAllBack)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
