#pragma once

// What the benchmarks of the windows share: a process's memory, a cost that another program on a
// busy machine cannot inflate, prompts nobody answers, and a main that runs offscreen.
#include "screens/Prompts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

class SilentPrompts final : public Prompts {
public:
    void showMessage(const QString&, const QString&) override {}
    bool askOkCancel(const QString&, const QString&) override { return true; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

inline double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Microseconds of this thread's processor time for each of count items that addSome(n) adds: the
// median of ten stretches of a tenth each, so that a stretch spent waiting for another program of
// a busy machine, or in a cache it had emptied, does not count.
template <typename AddSome> double medianMicrosecondsEach(int count, AddSome addSome) {
    constexpr int kStretches = 10;
    std::array<double, kStretches> costs{};
    for (double& cost : costs) {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        addSome(count / kStretches);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        cost = (static_cast<double>(end.tv_sec - start.tv_sec) * 1e6 +
                static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e3) /
               (count / kStretches);
    }
    std::nth_element(costs.begin(), costs.begin() + kStretches / 2, costs.end());
    return costs[kStretches / 2];
}

// Offscreen unless a display is chosen, so the same run can be repeated under Xvfb.
inline int runWindowBenchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
