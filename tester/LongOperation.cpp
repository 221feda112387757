/*
 * Shows progress for long work and lets the user stop it between steps. run() drives the steps
 * itself and returns whether it was stopped; onProgress() follows values reported from inside
 * someone else's operation, so it can stop that only by throwing. Both share the window, its stop
 * flag and the event timer.
 */
#include "LongOperation.h"

#include "CProgressUnivDlg.h"
#include "Guard.h"

#include <QApplication>

namespace {

// A person sees no difference between 30 ms and every step; a fast in-process register does.
constexpr qint64 kEventIntervalMs = 30;

QString countText(int done, int total) {
    return total > 0 ? QStringLiteral("%1 / %2").arg(done).arg(total) : QString::number(done);
}

} // namespace

LongOperation::LongOperation(CProgressUnivDlg& window, Report report)
    : window_(window), report_(std::move(report)) {}

void LongOperation::begin() {
    // A stop request left from the previous operation would end this one before its first step.
    window_.clearStop();
    if (!window_.isVisible()) {
        // Qt ignores a change of modality on a visible window, so it is set before show() here and
        // after hide() in end().
        window_.setWindowModality(Qt::ApplicationModal);
        window_.show();
    }
    sinceEvents_.start();
}

void LongOperation::end() {
    window_.hide();
    window_.setWindowModality(Qt::NonModal);
    // run() may have left the bar busy (0 to 0), and onProgress() sets no range of its own.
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

LongOperation::Outcome LongOperation::run(int total, const std::function<bool(int)>& step) {
    begin();
    // A busy bar when the amount of work is not known ahead.
    window_.setRange(0, total > 0 ? 100 : 0);
    window_.fields = {0, countText(0, total)};
    window_.showFields();
    letEventsThrough(true);

    Outcome outcome;
    try {
        // With no known total, only a false from the step, a stop or an exception ends the loop.
        while (total <= 0 || outcome.done < total) {
            if (window_.stopRequested()) {
                outcome.stopped = true;
                break;
            }
            const bool more = step(outcome.done);
            ++outcome.done;
            // The product is taken in 64 bits, as done * 100 could overflow an int. One of 3 gives
            // 33, 3 of 3 gives 100.
            window_.fields = {total > 0 ? static_cast<int>(qint64{outcome.done} * 100 / total) : 0,
                              countText(outcome.done, total)};
            window_.showFields();
            if (!more) {
                break;
            }
            letEventsThrough(false);
        }
    } catch (...) {
        // Left open, the modal window would keep blocking the whole program after the exception.
        end();
        throw;
    }
    end();
    if (outcome.stopped) {
        report_(QStringLiteral("*** Prekinuto posle %1 ***").arg(countText(outcome.done, total)));
    }
    return outcome;
}

void LongOperation::onProgress(int value) {
    if (value == -1) {
        begin();
        window_.fields.count.clear();
        window_.showFields();
        window_.onProgress(value);
        return;
    }
    window_.onProgress(value);
    // Checked before the stop flag, so an operation that has finished is not reported as stopped.
    if (value == 100) {
        end();
        return;
    }
    letEventsThrough(false);
    if (window_.stopRequested()) {
        end();
        report_(QStringLiteral("*** Prekinuto na %1% ***").arg(value));
        throw OperationStopped{};
    }
}
