#pragma once

#include "Hooks.h"
#include "SerialLink.h"

// The session's observers, installed at "Povezi" by the main window, which fills them for its own
// lifetime; screens and tests reach them through their ScreenContext. They run inside register
// operations.
struct ShellHooks {
    // Every text sent or received: a block on top of the monitor's "Komunikacija:" pane.
    dravlin::MonitorHook monitorText;
    // The status message of every decoded reply: a line on top of "Debug Poruke:".
    dravlin::StatusHook statusText;
    // -1 shows the progress window, a percentage moves it, 100 hides it; "Prekini" pressed
    // meanwhile ends the operation with OperationStopped at the next report.
    dravlin::ProgressHook progress;
    // A read waits for a late byte (a register printing a report is silent for seconds): the
    // windows repaint meanwhile, but no input is taken but the modal progress window's ("Prekini"),
    // so nothing can start in the middle of the exchange.
    dravlin::SerialLink::WaitHook lineWait;
};
