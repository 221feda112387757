// The protocol view through a long load test: an exchange must cost the same at the 100,000th as
// at the first (the ring is full from then on and drops its oldest rows), and memory must stay
// bounded.
#include "Frame.h"
#include "QtBenchSupport.h"
#include "protocol/CProtocolDlg.h"
#include "protocol/ProtocolLog.h"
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

// The load test's exchange: an article written and the register's answer.
const std::string kSent = dravlin::wrapFrame("#rArtikal12345\n1234500\t3\x1f"
                                             "2\x1f");
const std::string kReceived = dravlin::wrapFrame("#r");

class StillClock final : public dravlin::SessionClock {
public:
    std::int64_t nowMs() override { return 0; }
    void pause(int) override {}
};

constexpr int kExchanges = 150000;
constexpr int kWindow = 1000;

struct ShownView {
    StillClock clock;
    SilentPrompts prompts;
    ProtocolLog log{clock};
    CProtocolDlg view{ScreenContext({}, prompts), log, [] { return QString(); }};
    int added = 0;

    ShownView() {
        view.show();
        QApplication::processEvents();
    }
    // The event loop runs every hundred exchanges, as the long-operation helper lets it.
    void add(int count) {
        for (int i = 0; i < count; ++i, ++added) {
            const std::int64_t ms = added * 30LL;
            log.take({ms, dravlin::LineDirection::Sent, kSent});
            log.take({ms + 25, dravlin::LineDirection::Received, kReceived});
            if ((added + 1) % 100 == 0) {
                QApplication::processEvents();
            }
        }
    }
};

// Microseconds an exchange over the next kWindow.
double timedWindow(ShownView& shown) {
    return medianMicrosecondsEach(kWindow, [&](int count) { shown.add(count); });
}

// 150,000 exchanges, the last 50,000 of them with the ring full. Counters: microseconds an
// exchange over the first and the last 1,000, their ratio, the rows kept and the growth.
void hundredFiftyThousandExchanges(benchmark::State& state) {
    double first = 0;
    double last = 0;
    double grownMb = 0;
    double kept = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMegabytes();
        ShownView shown;
        first = timedWindow(shown);
        shown.add(kExchanges - kWindow - shown.added);
        last = timedWindow(shown);
        QApplication::processEvents();
        grownMb = residentMegabytes() - before;
        kept = static_cast<double>(shown.log.model().keptRows());
    }
    state.counters["us_first_1k"] = first;
    state.counters["us_last_1k"] = last;
    state.counters["last_over_first"] = last / first;
    state.counters["rows_kept"] = kept;
    state.counters["grown_MB"] = grownMb;
    state.SetItemsProcessed(state.iterations() * kExchanges);
}
BENCHMARK(hundredFiftyThousandExchanges)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
