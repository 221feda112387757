#pragma once

#include <string>

// The session's observers, installed by "Povezi". They run inside register operations and reach
// the windows through mainWindow; with no main window they do nothing.

// Every text sent or received: a block on top of the monitor's "Komunikacija:" pane.
void onMonitorText(std::string text);
// The status message of every decoded reply: a line on top of "Debug Poruke:".
void onStatusText(std::string text);
// -1 shows the progress window, a percentage moves it, 100 hides it; "Prekini" pressed meanwhile
// ends the operation with OperationStopped at the next report.
void onProgress(int value);
// A read waits for a late byte (a register printing a report is silent for seconds): the windows
// repaint meanwhile, but no input is taken, so nothing can start in the middle of the exchange.
void onLineWait();
