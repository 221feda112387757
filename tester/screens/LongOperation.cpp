/*
 * Keeps the program responsive while long work runs on the user-interface thread. Work enters by
 * run, which calls a step in a loop, by Scope, for work with its own loop, or by onProgress, for
 * work that reports percentages. Each way updates the window, lets Qt handle waiting events and
 * looks at the stop flag between steps; a stop is reported and thrown as OperationStopped. Events
 * are handled in the middle of the work, so slots can run before it has ended.
 */
#include "LongOperation.h"

#include "CProgressUnivDlg.h"
#include "Guard.h"

#include <QApplication>

#include <algorithm>

namespace {

// A person sees no difference between 30 ms and every step; a fast in-process register does.
constexpr qint64 kEventIntervalMs = 30;

QString countText(int done, int total) {
    return total > 0 ? QStringLiteral("%1 / %2").arg(done).arg(total) : QString::number(done);
}

} // namespace

LongOperation::LongOperation(CProgressUnivDlg& window, Report report, dravlin::SessionClock& clock)
    : window_(window), report_(std::move(report)), clock_(clock) {}

// Waits in slices so that a stop is noticed soon: 50 ms becomes 20, 20 and 10, less the time spent
// on events, since the rest is measured anew from the clock. It returns early on a stop without
// throwing; the next check in run or advance does that.
void LongOperation::pause(int ms) {
    constexpr int kSliceMs = 20;
    const std::int64_t end = clock_.nowMs() + ms;
    for (std::int64_t left = ms; left > 0 && !window_.stopRequested();
         left = end - clock_.nowMs()) {
        clock_.pause(static_cast<int>(std::min<std::int64_t>(left, kSliceMs)));
        letEventsThrough(true);
    }
}

void LongOperation::begin(int total) {
    window_.clearStop();
    // Qt applies a change of modality only when a window is next shown, so it is set before show,
    // and end hides the window before resetting it.
    if (!window_.isVisible()) {
        window_.setWindowModality(Qt::ApplicationModal);
        window_.show();
    }
    // A busy bar when the amount of work is not known ahead.
    window_.setRange(0, total > 0 ? 100 : 0);
    showCount(0, total);
    sinceEvents_.start();
    letEventsThrough(true);
}

// The division rounds down: 14998 of 14999 gives 99, so 100 appears only with the last step. The
// product is taken in 64 bits because done * 100 could overflow an int.
void LongOperation::showCount(int done, int total) {
    window_.fields = {total > 0 ? static_cast<int>(qint64{done} * 100 / total) : 0,
                      countText(done, total)};
    window_.showFields();
}

void LongOperation::end() {
    window_.hide();
    window_.setWindowModality(Qt::NonModal);
    window_.setRange(0, 100);
}

void LongOperation::closeWindow() {
    if (window_.isVisible()) {
        end();
    }
}

void LongOperation::letEventsThrough(bool now) {
    if (!now && sinceEvents_.elapsed() < kEventIntervalMs) {
        return;
    }
    QApplication::processEvents();
    sinceEvents_.restart();
}

LongOperation::Scope::Scope(LongOperation& operation, int total)
    : operation_(operation), total_(total) {
    operation_.begin(total);
}

// Runs on an exception too, including the one from advance, so the window is closed on every way
// out.
LongOperation::Scope::~Scope() {
    operation_.end();
}

void LongOperation::Scope::advance(int done) {
    operation_.showCount(done, total_);
    operation_.letEventsThrough(false);
    if (operation_.window_.stopRequested()) {
        operation_.report_(
            QStringLiteral("*** Prekinuto posle %1 ***").arg(countText(done, total_)));
        throw OperationStopped{};
    }
}

int LongOperation::run(int total, const std::function<bool(int)>& step) {
    Scope scope(*this, total);
    int done = 0;
    while (total <= 0 || done < total) {
        // Checked only before a step: a stop pressed during the last one is not reported, and run
        // returns its count normally.
        if (window_.stopRequested()) {
            scope.advance(done); // reports where it stopped and throws
        }
        const bool more = step(done);
        ++done;
        showCount(done, total);
        if (!more) {
            break;
        }
        letEventsThrough(false);
    }
    return done;
}

void LongOperation::onProgress(int value) {
    if (value == -1) {
        window_.clearStop();
        if (!window_.isVisible()) {
            window_.setWindowModality(Qt::ApplicationModal);
        }
        sinceEvents_.start();
        window_.fields.count.clear();
        window_.showFields();
        window_.onProgress(value);
        return;
    }
    window_.onProgress(value);
    // At 100 the work is over, so a stop that came late is ignored.
    if (value == 100) {
        end();
        return;
    }
    letEventsThrough(false);
    if (window_.stopRequested()) {
        // No Scope guards this path, so the window must be closed by hand before the throw.
        end();
        report_(QStringLiteral("*** Prekinuto na %1% ***").arg(value));
        throw OperationStopped{};
    }
}
