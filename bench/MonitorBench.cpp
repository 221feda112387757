// The connection monitor during a load test: adding a block must cost the same at the 30,000th
// block as at the first, so the pane is filled first and then measured.
#include "CConnectionMonitorDlg.h"
#include "Prompts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

class SilentPrompts final : public Prompts {
public:
    void showMessage(const QString&, const QString&) override {}
    bool askOkCancel(const QString&, const QString&) override { return true; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

const std::string kFrame = "\x1BP#rHleb beli 500g\n4550\t3\x1F"
                           "1\x1F"
                           "A7\x1B\\";

void addCommBlockAfter(benchmark::State& state) {
    SilentPrompts prompts;
    CConnectionMonitorDlg monitor(ScreenContext({}, prompts));
    monitor.show();
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        monitor.addCommBlock(kFrame);
    }
    for (auto _ : state) {
        monitor.addCommBlock(kFrame);
    }
}
BENCHMARK(addCommBlockAfter)->Arg(0)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
