/*
 * Passes the session's texts and progress on to the main window's parts and drops them while
 * mainWindow is null; a line wait only runs the event loop, with user input held back.
 */
#include "ShellHooks.h"

#include "CTesterMainDlg.h"
#include "Cp1250.h"
#include "monitor/CConnectionMonitorDlg.h"

#include <QCoreApplication>

void onMonitorText(std::string text) {
    if (mainWindow) {
        mainWindow->monitor().addCommBlock(text);
    }
}

void onStatusText(std::string text) {
    if (mainWindow) {
        mainWindow->monitor().addDebugLine(decodeCp1250(text));
    }
}

void onProgress(int value) {
    if (mainWindow) {
        mainWindow->longOperation().onProgress(value);
    }
}

void onLineWait() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
