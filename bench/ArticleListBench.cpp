// The article list screen with the register's memory filled by the load test: programming the
// 14,999 articles and walking them all back into the list, against the register in the same
// process, so what is measured is the tester's own cost an article (session, monitor, progress
// window, list), the part a faster line cannot take away.
// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "articles/CPLUListDialog.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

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

// One iteration a run: each is some 15,000 exchanges, and the register must start empty.
void loadTest(benchmark::State& state) {
    ListOnRegister shell;
    for (auto _ : state) {
        shell.press("generateButton");
    }
    if (shell.failed() || shell.model().articles().size() != std::size_t{kGenerated}) {
        state.SkipWithError("the load test did not program every article");
    }
    state.SetItemsProcessed(state.iterations() * kGenerated);
}
BENCHMARK(loadTest)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
