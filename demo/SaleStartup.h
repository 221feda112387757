#pragma once

#include "DravlinApi.h"
#include "LibrarySearch.h"
#include "ProductFile.h"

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

struct StartupOptions {
    LibraryPlaces places;
    // How long the register may take to report ready after the log-on.
    std::chrono::milliseconds readyTimeout = kDefaultReadyTimeout;
    std::string productFile = dravlin::kProductFilePath;
    // Linux sockets need no start-up; the seam keeps the step and its failure in place.
    std::function<bool()> initSockets = [] { return true; };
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
