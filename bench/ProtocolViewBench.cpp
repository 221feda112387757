// The protocol view through a long load test: an exchange must cost the same at the 100,000th as
// at the first (the ring is full from then on and drops its oldest rows), and memory must stay
// bounded. Filtering the full view by text must pass without a pause a user notices.
#include "Frame.h"
#include "QtBenchSupport.h"
#include "protocol/CProtocolDlg.h"
#include "protocol/ProtocolLog.h"
#include "screens/Prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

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

// A sale of a named article, a refusal now and then, and a status poll between them: the rows
// of a day at the register, each decoded differently.
void addWorkingDay(ProtocolLog& log, int exchanges) {
    static const char* const kArticles[] = {"Hleb beli", "Mleko", "Kafa mlevena", "Keks",
                                            "Sok od jabuke"};
    for (int i = 0; i < exchanges; ++i) {
        const std::int64_t ms = i * 30LL;
        std::string request;
        std::string reply;
        if (i % 2 == 0) {
            request = std::string("*l") + kArticles[(i / 2) % 5] + " " + std::to_string(i) + "\n" +
                      std::to_string(1000 + i % 9000) +
                      "\t1000\t3\x1f"
                      "1\x1f";
            reply = i % 100 == 0 ? "#Zl\n34\x1f" : "*l";
        } else {
            request = "*u";
            reply = "*U" + std::to_string(i) + "\x1f";
        }
        log.take({ms, dravlin::LineDirection::Sent, dravlin::wrapFrame(request)});
        log.take({ms + 25, dravlin::LineDirection::Received, dravlin::wrapFrame(reply)});
    }
}

// One keystroke in the search box of the full view (100,000 rows) with "hleb" typed: the rows
// are filtered again and painted. A letter and a backspace in turn, so every keystroke filters;
// Enter then asks for the filter at once, where the box would wait for the typing to pause.
void searchKeystroke(benchmark::State& state) {
    StillClock clock;
    SilentPrompts prompts;
    ProtocolLog log{clock};
    addWorkingDay(log, static_cast<int>(ExchangeModel::kRowLimit));
    CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
    view.show();
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("searchEdit"));
    QTest::keyClicks(search, QStringLiteral("hleb"));
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    const int found = log.model().rowCount();
    if (found == 0 || found == static_cast<int>(log.model().keptRows())) {
        state.SkipWithError("the filter does not pick the sales of bread");
    }
    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(search, typed ? Qt::Key_Backspace : Qt::Key_B);
        QTest::keyClick(search, Qt::Key_Return);
        typed = !typed;
        QApplication::processEvents();
        benchmark::DoNotOptimize(log.model().rowCount());
    }
    state.counters["rows"] = static_cast<double>(log.model().keptRows());
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
