#include "UiClock.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Short enough for a smooth repaint, long enough that waiting costs nothing.
constexpr int kSliceMs = 20;

} // namespace

std::int64_t UiClock::nowMs() {
    return dravlin::realClock().nowMs();
}

void UiClock::pause(int ms) {
    const std::int64_t end = nowMs() + ms;
    for (std::int64_t left = ms; left > 0; left = end - nowMs()) {
        dravlin::realClock().pause(static_cast<int>(std::min<std::int64_t>(left, kSliceMs)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

dravlin::SessionClock& uiClock() {
    static UiClock clock;
    return clock;
}
