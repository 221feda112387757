#pragma once

#include "DravlinApi.h"
#include "LibrarySearch.h"
#include "ProductFile.h"
#include "SessionClock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CSaleDlg;
class DemoPrompts;

inline constexpr std::chrono::milliseconds kDefaultReadyTimeout{30000};

// Exit statuses of a start-up that ends the program.
inline constexpr int kExitLibraryNotBound = 1;
inline constexpr int kExitForeignLibrary = 0; // another family's library: silent
inline constexpr int kExitNoConnection = 1;
inline constexpr int kExitNotReady = 2;
inline constexpr int kExitBadCommandLine = 64; // the usage error of sysexits.h

// Between two status calls of the wait for ready: a register that is busy printing needs
// seconds, and asking thousands of times a second would only load the line and the machine.
inline constexpr int kReadyPollPauseMs = 50;

// Says in the terminal that the program waits for the register, and for how long at most.
void announceWaiting(std::chrono::milliseconds bound);

struct StartupOptions {
    LibraryPlaces places;
    // How long the register may take to report ready after the log-on.
    std::chrono::milliseconds readyTimeout = kDefaultReadyTimeout;
    std::string productFile = dravlin::kProductFilePath;
    // Linux sockets need no start-up; the seam keeps the step and its failure in place.
    std::function<bool()> initSockets = [] { return true; };
    // The pauses between two status calls of the wait for ready, and the time they are measured
    // in; tests give virtual time.
    dravlin::SessionClock* clock = &dravlin::realClock();
    // Told once when the register is not ready at the first status call, with the bound: the
    // program says in its terminal what it waits for.
    std::function<void(std::chrono::milliseconds)> waiting = announceWaiting;
};

struct StartupOutcome {
    // Bound for the rest of the run: never released or disconnected before the program ends.
    std::unique_ptr<DravlinApi> library;
    // Set when the program ends here instead of showing the screen.
    std::optional<int> exitStatus;
};

// Everything before the sale screen first shows, in order: sockets, the About entry, binding the
// library, its family mark, the connection on COM1 at 19200 bit/s, the wait until the register
// is ready, the product file and the list. Messages go through prompts.
StartupOutcome startUp(CSaleDlg& screen, DemoPrompts& prompts, const StartupOptions& options);

// Shown when the register has not reported ready within the bound.
QString notReadyMessage(std::chrono::milliseconds bound);
