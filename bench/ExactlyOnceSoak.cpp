// The long run of the randomized point of sale (tests/support/RollOracleRun.h): thousands of
// sales, voids, split payments, raw receipt commands, reconnects and power cycles through the
// library against dravlin-sim, each call's report set against the paper roll. One row per fault
// kind, each on every 20th reply (5 %), and one for the random mix of all of them at 5 %:
// calls, false successes, false failures, unknowns. A false report prints its seed and call.
//
//   exactly_once_soak [--calls=N] [--seed=S] [--kind=NAME|mix|kinds|all] [--rate=P]
//
// --calls: calls per row (default 2000 for the mix, a tenth of it per kind); --kind: one row
// (a fault's name as dravlin-sim's option has it, or "mix"), every kind ("kinds") or all rows
// (default); --rate: the mix's fault rate in percent (default 5). The exit status is 1 when any
// call was reported falsely.
#include "RollOracleRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kPort = 14;

// Each fault kind as dravlin-sim names its option, on every 20th reply (the lost request: every
// 20th request).
const std::pair<const char*, const char*> kKinds[] = {
    {"checksum", "--checksum-fault"},
    {"drop", "--drop"},
    {"noise", "--noise"},
    {"xonxoff", "--xonxoff"},
    {"bad-echo", "--bad-echo"},
    {"late-tail", "--late-tail"},
    {"endless", "--endless"},
    {"cut", "--cut"},
    {"one-byte", "--one-byte"},
    {"tail-only", "--tail-only"},
    {"short-frame", "--short-frame"},
    {"double-bit", "--double-bit"},
    {"power-cycle", "--power-cycle"},
    {"lose-request", "--lose-request"},
};

std::string optionValue(int argc, char** argv, std::string_view name, std::string fallback) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
            arg[name.size()] == '=') {
            return std::string(arg.substr(name.size() + 1));
        }
    }
    return fallback;
}

bool runRow(const std::string& name, std::vector<std::string> options, int seed, int calls,
            simtest::OracleTally& total) {
    const auto started = std::chrono::steady_clock::now();
    simtest::RollOracleRun run(kPort, seed, std::move(options),
                               std::filesystem::temp_directory_path() /
                                   ("exactly-once-soak-" + std::to_string(getpid()) + ".txt"));
    std::string error;
    if (!run.run(calls, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    const simtest::OracleTally& t = run.tally();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("| %-12s | %5d | %5d | %5d | %5d | %5d | %5d | %5d | %5.2f %% | %6.0f |\n",
                name.c_str(), t.calls, t.done, t.refused, t.notMade, t.falseSuccesses,
                t.falseFailures, t.unknown, t.calls > 0 ? 100.0 * t.unknown / t.calls : 0.0,
                seconds);
    for (const auto& violation : t.violations) {
        std::printf("FALSE REPORT: %s\n", violation.c_str());
    }
    std::fflush(stdout);
    total.add(t);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = optionValue(argc, argv, "--kind", "all");
    const int seed = std::atoi(optionValue(argc, argv, "--seed", "1").c_str());
    const int mixCalls = std::atoi(optionValue(argc, argv, "--calls", "2000").c_str());
    const std::string rate = optionValue(argc, argv, "--rate", "5");
    const int kindCalls = kind == "all" || kind == "kinds" ? std::max(mixCalls / 10, 1) : mixCalls;
    if (mixCalls < 1) {
        std::fprintf(stderr, "exactly_once_soak: --calls=1.. \n");
        return 2;
    }
    std::printf("| fault (5 %%)  | calls |  done | refus | notmd | falsS | falsF | unkn  | unknown "
                "| s      |\n");
    std::printf("|--------------|-------|-------|-------|-------|-------|-------|-------|---------"
                "|--------|\n");
    simtest::OracleTally total;
    bool ran = false;
    for (const auto& [name, option] : kKinds) {
        if (kind == "all" || kind == "kinds" || kind == name) {
            ran = runRow(name, {option, "20", "--seed", std::to_string(seed)}, seed, kindCalls,
                         total) ||
                  ran;
        }
    }
    if (kind == "all" || kind == "mix") {
        ran = runRow("mix " + rate + " %", {"--fault-rate", rate, "--seed", std::to_string(seed)},
                     seed, mixCalls, total) ||
              ran;
    }
    if (!ran) {
        std::fprintf(stderr, "exactly_once_soak: nothing ran (kind %s)\n", kind.c_str());
        return 2;
    }
    return total.falseSuccesses + total.falseFailures > 0 ? 1 : 0;
}
