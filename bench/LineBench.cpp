// The engine on its own serial port against dravlin-sim in a process of its own, the line paced
// both ways at the register's speed: how close the tester's long jobs come to the wire's limit.
//
// The limit is counted from the bytes that crossed, both ways, as the engine wrote and read them
// (requests, ENQ polls, replies, state bytes, drained bytes): bytes x 10 bits / baud. A ratio of
// 1.00 would be a line that is never idle. The counters say where the rest goes: the 1 ms input
// drain every exchange starts with, the pauses of ENQ polling, and what is left (the engine, the
// emulator and the scheduler). "unpaced" runs the same jobs with no pacing at all, for the
// exchanges per second a pseudo-terminal allows and for counting system calls under strace.
// The "tcp" rows run the same jobs over the emulator's TCP listener on loopback (tcp://), the
// pacing still the emulator's: what a register on the network costs beyond the wire.
//
// Own options, before Google Benchmark's: --articles=N (default 14999, the load test) and
// --receipts=N (default 200).
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "SessionClock.h"
#include "SettledReceipt.h"
#include "SimProcess.h"
#include "Text.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace dravlin;

namespace {

using Clock = std::chrono::steady_clock;

int articleCount = 14999;
int receiptCount = 200;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What crossed the line, counted where the engine writes and reads.
struct LineCounts {
    std::int64_t bytes = 0;
    std::int64_t written = 0;
    std::int64_t frames = 0; // requests written
    std::int64_t enquiries = 0;
    double drainSeconds = 0;
    double pauseSeconds = 0;
};

// The port as the session sees it, counting every byte through it.
class CountingLink final : public SerialLink {
public:
    CountingLink(SerialLink& inner, LineCounts& counts) : inner_(inner), counts_(counts) {}

    bool open() override { return inner_.open(); }
    bool close() override { return inner_.close(); }
    bool write(const std::string& text) override {
        counts_.bytes += static_cast<std::int64_t>(text.size());
        counts_.written += static_cast<std::int64_t>(text.size());
        counts_.enquiries += text == std::string(1, ctl::ENQ) ? 1 : 0;
        counts_.frames += text.size() > 1 ? 1 : 0;
        return inner_.write(text);
    }
    bool deviceLost() const override { return inner_.deviceLost(); }

protected:
    // Counted as they come off the line; the session's 1 ms waits are its drains.
    std::string readAvailable(int waitMs) override {
        const auto start = Clock::now();
        std::string got = readAvailableOf(inner_, waitMs);
        counts_.bytes += static_cast<std::int64_t>(got.size());
        if (waitMs == EcrSession::kDrainMs) {
            counts_.drainSeconds += secondsSince(start);
        }
        return got;
    }

private:
    SerialLink& inner_;
    LineCounts& counts_;
};

// Real time, with the session's pauses (ENQ polling) added up.
class CountingClock final : public SessionClock {
public:
    explicit CountingClock(LineCounts& counts) : counts_(counts) {}
    std::int64_t nowMs() override { return realClock().nowMs(); }
    void pause(int ms) override {
        const auto start = Clock::now();
        realClock().pause(ms);
        counts_.pauseSeconds += secondsSince(start);
    }

private:
    LineCounts& counts_;
};

// Points the port number at the emulator's device.
PortSettings portOn(const simtest::SimProcess& emulator, int port, int baud) {
    if (emulator.device().empty()) {
        throw std::runtime_error(emulator.startText());
    }
    ::setenv(("DRAVLIN_COM" + std::to_string(port)).c_str(), emulator.device().c_str(), 1);
    // Unpaced, the emulator takes any speed; the port still needs one of its own.
    return PortSettings(port, baud > 0 ? baud : 115200, port::kEightDataBits, port::kNoParity,
                        port::kOneStopBit, port::kNoHandshake, port::kDtrOff);
}

std::vector<std::string> emulatorArgs(int baud, bool tcp) {
    std::vector<std::string> args{"--baud", std::to_string(baud), "--articles", "0",
                                  "--roll", "/dev/null"};
    if (tcp) {
        args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    }
    return args;
}

// One emulator at one speed with the engine logged on to it, kept for all jobs at that speed:
// the walk and the memory read work on what the load test programmed.
struct Rig {
    static constexpr int kPort = 8;

    Rig(int baud, bool tcp)
        : emulator(emulatorArgs(baud, tcp)), port(portOn(emulator, kPort, baud)),
          link(port, counts), clock(counts) {
        port.open();
        session = std::make_unique<EcrSession>(&link, clock);
        if (session->logOn() == 0) {
            throw std::runtime_error("dravlin-sim did not answer the log-on");
        }
    }

    void generate() {
        session->deleteAllArticles();
        // As the article screen's load test sends them.
        for (int number = 2; number < 2 + articleCount; ++number) {
            ArticleRecord article;
            article.name = "Artikal" + std::to_string(number);
            article.price = number * 100;
            article.taxRate = 3;
            article.unit = 2;
            session->writeArticle(article);
            refused += session->lastStatus() != 0 ? 1 : 0;
        }
        generated = true;
    }

    simtest::SimProcess emulator;
    LineCounts counts;
    ComPort port;
    CountingLink link;
    CountingClock clock;
    std::unique_ptr<EcrSession> session;
    bool generated = false;
    int refused = 0;
    int largestArea = 0;
    std::int32_t largestSize = -1;
};

// The memory read reads the largest of the four areas (with the load test's articles in, the
// article area).
void findLargestArea(Rig& rig) {
    rig.largestSize = -1;
    for (int area = 0; area < 4; ++area) {
        if (const std::int32_t size = rig.session->memoryAreaSize(area); size > rig.largestSize) {
            rig.largestArea = area;
            rig.largestSize = size;
        }
    }
}

Rig& rigFor(int baud, bool tcp) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Rig>> rigs;
    auto& rig = rigs[{baud, tcp}];
    if (!rig) {
        rig = std::make_unique<Rig>(baud, tcp);
    }
    return *rig;
}

enum class Job { Generator, Walk, Memory, Receipts, RoundTrip };

// ENQ and its state byte, with no drain before it: what one trip there and back through the
// pseudo-terminals and the emulator costs, the part of every exchange that is neither the wire nor
// the workbench.
constexpr int kRoundTrips = 2000;

// Runs the job once; false with a reason when the register did not do what was asked.
bool runJob(Rig& rig, Job job, std::string& failure) {
    EcrSession& session = *rig.session;
    switch (job) {
    case Job::Generator:
        rig.refused = 0;
        rig.generate();
        if (rig.refused > 0) {
            failure = std::to_string(rig.refused) + " articles refused";
        }
        break;
    case Job::Walk:
        session.readAllArticles();
        if (session.articles().size() != static_cast<std::size_t>(articleCount)) {
            failure = "walked " + std::to_string(session.articles().size()) + " articles";
        }
        break;
    case Job::Memory: {
        std::int32_t size = 0;
        const auto bytes = session.readMemoryArea(rig.largestArea, size);
        if (size != rig.largestSize || bytes.size() != static_cast<std::size_t>(size)) {
            failure = "memory area " + std::to_string(rig.largestArea) + " came short";
        }
        break;
    }
    case Job::RoundTrip:
        for (int trip = 0; trip < kRoundTrips && failure.empty(); ++trip) {
            if (session.logOn() == 0) {
                failure = "an ENQ went unanswered";
            }
        }
        break;
    case Job::Receipts: {
        // As the library sells: what settling a spoilt reply costs on a clean line shows here.
        SettledReceipt settled(session);
        for (int receipt = 0; receipt < receiptCount && failure.empty(); ++receipt) {
            std::int32_t total = 0;
            for (int line = 0; line < 5; ++line) {
                const int number = 2 + (receipt * 5 + line) % articleCount;
                const Settlement sold =
                    settled.sell("Artikal" + std::to_string(number), number * 100, 1000, 3, 2);
                total += number * 100;
                if (sold.outcome != Settlement::Outcome::Done) {
                    failure = "a sale line was not done: " + std::to_string(sold.status);
                }
            }
            if (const Settlement paid = settled.pay(total, 0, 0);
                paid.outcome != Settlement::Outcome::Done) {
                failure = "a payment was not done: " + std::to_string(paid.status);
            }
        }
        break;
    }
    }
    return failure.empty();
}

void lineJob(benchmark::State& state, int baud, Job job, bool tcp) {
    Rig* rig = nullptr;
    try {
        rig = &rigFor(baud, tcp);
        if ((job == Job::Walk || job == Job::Memory) && !rig->generated) {
            rig->generate();
        }
        if (job == Job::Memory) {
            findLargestArea(*rig);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state) {
        rig->counts = {};
        std::string failure;
        const auto start = Clock::now();
        try {
            runJob(*rig, job, failure);
        } catch (const CommError& error) {
            failure = "CommError " + std::to_string(error.code);
        }
        const double wall = secondsSince(start);
        state.SetIterationTime(wall);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        const LineCounts& c = rig->counts;
        const double exchanges = static_cast<double>(std::max<std::int64_t>(c.frames, 1));
        if (job == Job::Memory) {
            state.counters["area"] = rig->largestArea;
        }
        if (job == Job::RoundTrip) {
            state.counters["us_per_roundtrip"] = 1e6 * wall / kRoundTrips;
        }
        state.counters["exchanges"] = static_cast<double>(c.frames);
        state.counters["bytes"] = static_cast<double>(c.bytes);
        state.counters["bytes_written"] = static_cast<double>(c.written);
        state.counters["enq"] = static_cast<double>(c.enquiries);
        state.counters["exch_per_s"] = static_cast<double>(c.frames) / wall;
        state.counters["drain_share"] = c.drainSeconds / wall;
        state.counters["drain_ms_per_exch"] = 1e3 * c.drainSeconds / exchanges;
        state.counters["pause_s"] = c.pauseSeconds;
        if (baud > 0) {
            const double wire = static_cast<double>(c.bytes) * 10.0 / baud;
            state.counters["wire_s"] = wire;
            state.counters["ratio"] = wall / wire;
            // Beyond the wire, the drain and the pauses: engine, emulator, scheduler.
            state.counters["rest_ms_per_exch"] =
                1e3 * (wall - wire - c.drainSeconds - c.pauseSeconds) / exchanges;
        }
    }
}

// Takes --name=N out of the arguments.
void takeOption(int& argc, char** argv, std::string_view name, int& value) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > name.size() + 1 && arg.substr(0, name.size()) == name &&
            arg[name.size()] == '=') {
            value = std::atoi(argv[i] + name.size() + 1);
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            --i;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    takeOption(argc, argv, "--articles", articleCount);
    takeOption(argc, argv, "--receipts", receiptCount);
    if (articleCount < 1 || articleCount > 19000 || receiptCount < 1) {
        std::fprintf(stderr, "line_bench: --articles=1..19000, --receipts=1.. \n");
        return 2;
    }
    const std::array<std::pair<const char*, Job>, 4> jobs{{{"generator", Job::Generator},
                                                           {"walk", Job::Walk},
                                                           {"memory", Job::Memory},
                                                           {"receipts", Job::Receipts}}};
    for (const bool tcp : {false, true}) {
        const std::string link = tcp ? "line/tcp/" : "line/";
        // Over TCP the register's own speed only: the bench stays as long as it was, near enough.
        for (const int baud :
             tcp ? std::vector<int>{19200} : std::vector<int>{19200, 9600, 115200, 0}) {
            const std::string speed = baud > 0 ? std::to_string(baud) : std::string("unpaced");
            for (const auto& [name, job] : jobs) {
                benchmark::RegisterBenchmark((link + speed + "/" + name).c_str(), lineJob, baud,
                                             job, tcp)
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kSecond);
            }
        }
        benchmark::RegisterBenchmark((link + "unpaced/roundtrip").c_str(), lineJob, 0,
                                     Job::RoundTrip, tcp)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
