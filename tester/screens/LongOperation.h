#pragma once

#include "SessionClock.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class CProgressUnivDlg;

// Runs work that sends many commands (the article generator, a long read, fifty reports, a logo
// upload, a memory dump) so that no window looks hung: the progress window shows the count done
// and "Prekini", every window repaints as the work goes, and "Prekini" stops the work between two
// steps, never inside an exchange. Everything stays on the user-interface thread; the progress
// window is modal while the work runs, so nothing else can start a register command meanwhile.
// What was sent stays sent; a stop is reported on the monitor's debug pane.
class LongOperation {
public:
    using Report = std::function<void(const QString&)>;

    LongOperation(CProgressUnivDlg& window, Report report,
                  dravlin::SessionClock& clock = dravlin::realClock());

    // Runs step(0), step(1), ... until total steps are done (total 0: not known ahead) or a step
    // returns false (the work ended by itself); the steps that ran. Each step should send one
    // command or a few that belong together. An exception from a step closes the window and
    // passes on, so the general error path reports it. A stop is, as everywhere here, an
    // exception: the general error path ends the action quietly.
    // @throws OperationStopped when the user pressed "Prekini" (the monitor says where)
    int run(int total, const std::function<bool(int index)>& step);

    // For work that loops by itself (the article walk): while a scope lives the window is up;
    // the work calls advance after each command.
    class Scope {
    public:
        Scope(LongOperation& operation, int total);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Shows the count done and lets the windows repaint.
        // @throws OperationStopped when the user pressed "Prekini" (the monitor says where)
        void advance(int done);

    private:
        LongOperation& operation_;
        int total_;
    };

    // The session's progress hook for operations that report percentages themselves (the memory
    // read): -1 shows the window, a percentage moves it, 100 hides it. A stop between two reports
    // ends the operation with OperationStopped.
    void onProgress(int value);

    // A wait between two commands of a run (the fifty daily reports pause after each) that keeps
    // the windows painted and ends early when the user stops the run.
    void pause(int ms);

    // Hides the window of an operation that ended on an exception.
    void closeWindow();

private:
    void begin(int total);
    void showCount(int done, int total);
    void end();
    // Lets the windows repaint and "Prekini" be pressed, at most every few milliseconds so that a
    // fast line is not slowed down by painting.
    void letEventsThrough(bool now);

    CProgressUnivDlg& window_;
    Report report_;
    dravlin::SessionClock& clock_;
    QElapsedTimer sinceEvents_;
};
