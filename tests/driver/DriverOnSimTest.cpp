// The C program DriverOnSim.c, linked against libDravlin.so, sells a receipt on dravlin-sim; the
// register's paper roll must show it.
#include "DriverOnSimSales.h"
#include "RollLines.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace simtest;

namespace {

// The program needs a few seconds; a hung one is killed after this.
constexpr int kProgramLimitMs = 60 * 1000;

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a program with its standard output and error in one pipe, reading until it closes; the
// program is killed if that takes longer than limitMs.
ProgramRun runBounded(std::vector<std::string> args, int limitMs) {
    ProgramRun run;
    ChildProcess program(std::move(args), ChildProcess::Errors::WithOutput);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (char buffer[512];;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{program.output(), POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            run.output += "\n[killed after " + std::to_string(limitMs) + " ms]";
            run.status = program.reap(0);
            return run;
        }
        const ssize_t n = ::read(program.output(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    run.status = program.reap(limitMs);
    return run;
}

} // namespace

TEST(DriverOnSimTest, ACProgramSellsAReceiptAndFailsCleanlyOnceTheRegisterHangsUp) {
    const auto roll = scratchFile("driver-roll.txt");
    std::filesystem::remove(roll);
    {
        SimProcess sim(
            {"--roll", roll.string(), "--hangup-after", std::to_string(DRIVER_SALES_REPLIES)});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        const ProgramRun program = runBounded({DRIVER_ON_SIM_PATH, sim.device()}, kProgramLimitMs);
        ASSERT_TRUE(WIFEXITED(program.status)) << program.output;
        EXPECT_EQ(WEXITSTATUS(program.status), 0) << program.output;
        // It ends by itself after its last reply, the payment's.
        const int simStatus = sim.reap();
        EXPECT_TRUE(WIFEXITED(simStatus) && WEXITSTATUS(simStatus) == 0) << simStatus;
    }
    const auto lines = readLines(roll);
    std::filesystem::remove(roll);
    std::string printed;
    for (const auto& line : lines) {
        printed += line + "\n";
    }
    for (const DriverSale& sale : kDriverSales) {
        EXPECT_TRUE(
            hasLine(lines, sale.name, std::string(" ") + sale.amountText + " " + sale.rateLetter))
            << sale.name << "\n"
            << printed;
    }
    EXPECT_TRUE(hasLine(lines, "UKUPNO ", " " DRIVER_SALES_TOTAL_TEXT)) << printed;
}
