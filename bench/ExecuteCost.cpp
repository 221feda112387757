// A fixed number of exchanges through the session, to count the engine's instructions with
// callgrind, a count that stays the same on a busy machine where a timing does not:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null
//            --toggle-collect='dravlin::EcrSession::execute*' execute_cost scripted 10000
// "Collected" over the count is the instructions of one execute, with everything it calls.
//   scripted  a sale line "*l" on an in-memory link that answers at once (what engine_bench's
//             executeExchange times)
//   pty       an article "#r" on the serial port against dravlin-sim on a pseudo-terminal, not
//             paced: the port's own work (the kernel's is not counted; strace -c counts its calls)
#include "ComPort.h"
#include "EcrSession.h"
#include "FakeClock.h"
#include "Frame.h"
#include "ScriptedLink.h"
#include "SimProcess.h"
#include "Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace dravlin;

namespace {

int runScripted(int count) {
    FakeClock clock;
    ScriptedLink link(&clock);
    link.open();
    const std::string reply = wrapFrame("*l");
    link.onWrite = [&reply](const std::string& written, ScriptedLink& l) {
        if (written.size() > 1) {
            l.feed(reply);
        }
    };
    EcrSession session(&link, clock);
    const ParamList params = {{"Hleb beli 500g", ParamKind::LineTerminated},
                              {"4550", ParamKind::TabTerminated},
                              {"2000", ParamKind::TabTerminated},
                              {"3", ParamKind::UnitTerminated},
                              {"1", ParamKind::UnitTerminated}};
    for (int i = 0; i < count; ++i) {
        link.writes.clear();
        link.reads.clear();
        link.timeouts.clear();
        session.execute("*l", params);
    }
    return session.lastStatus();
}

int runOnPty(int count) {
    simtest::SimProcess emulator({"--articles", "0", "--roll", "/dev/null"});
    if (emulator.device().empty()) {
        throw std::runtime_error(emulator.startText());
    }
    ::setenv("DRAVLIN_COM8", emulator.device().c_str(), 1);
    ComPort port(PortSettings(8, 115200, port::kEightDataBits, port::kNoParity, port::kOneStopBit,
                              port::kNoHandshake, port::kDtrOff));
    port.open();
    EcrSession session(&port);
    for (int i = 0; i < count; ++i) {
        const int number = 2 + i;
        session.execute("#r",
                        ParamList{{"Artikal" + std::to_string(number), ParamKind::LineTerminated},
                                  {std::to_string(number * 100), ParamKind::TabTerminated},
                                  {"3", ParamKind::UnitTerminated},
                                  {"2", ParamKind::UnitTerminated}});
    }
    return session.lastStatus();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "scripted";
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    if ((mode != "scripted" && mode != "pty") || count < 1 || count > 19000) {
        std::fprintf(stderr, "usage: execute_cost [scripted|pty] [count 1..19000]\n");
        return 2;
    }
    const int status = mode == "pty" ? runOnPty(count) : runScripted(count);
    std::printf("%d exchanges (%s), last status %d\n", count, mode.c_str(), status);
    return status == 0 ? 0 : 1;
}
