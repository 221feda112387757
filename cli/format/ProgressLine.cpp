/*
 * Draws a count, rate and time left on one terminal line and rewrites it in place. advance limits
 * how often it draws and takes its wording from text; finish wipes the line, and the destructor
 * calls it so that an exception leaves no remains.
 */
#include "ProgressLine.h"

#include <unistd.h>

namespace dravlin::cli {

namespace {

// A terminal redrawn more often than this only flickers.
constexpr auto kRedraw = std::chrono::milliseconds(100);

std::string minutesAndSeconds(double seconds) {
    // Adding a half rounds to the nearest second: 333.6 becomes 334 and prints as 5:34.
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

ProgressLine::ProgressLine(std::FILE* stream, std::size_t total, std::string unit)
    : stream_(stream), shown_(isatty(fileno(stream)) == 1), total_(total), unit_(std::move(unit)),
      started_(std::chrono::steady_clock::now()), lastShown_(started_) {}

ProgressLine::~ProgressLine() {
    finish();
}

std::string ProgressLine::text(std::size_t done, std::size_t total, double seconds,
                               const std::string& unit) {
    // A share of a whole ("37 %") has no count of its own: neither "/ 100" nor a rate of percent.
    const bool share = unit == "%";
    std::string line = std::to_string(done);
    if (total > 0 && !share) {
        line += " / " + std::to_string(total);
    }
    if (!unit.empty()) {
        line += " " + unit;
    }
    // Without elapsed time or progress there is no rate, and the divisions below would be by zero.
    if (seconds <= 0 || done == 0) {
        return line;
    }
    const double rate = static_cast<double>(done) / seconds;
    if (!share) {
        char rateText[32];
        std::snprintf(rateText, sizeof rateText, "  %.1f/s", rate);
        line += rateText;
    }
    if (total > done) {
        // For a share, 37 of 100 after 37 seconds gives "37 %  left 1:03".
        line += "  left " + minutesAndSeconds(static_cast<double>(total - done) / rate);
    }
    return line;
}

void ProgressLine::advance(std::size_t done) {
    if (!shown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the one that reaches the total are not held back by the interval.
    if (drawn_ && now - lastShown_ < kRedraw && done != total_) {
        return;
    }
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    std::fprintf(stream_, "\r\033[K%s", text(done, total_, seconds, unit_).c_str());
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (drawn_) {
        std::fprintf(stream_, "\r\033[K");
        std::fflush(stream_);
        // Makes a second call do nothing and lets the next advance draw at once.
        drawn_ = false;
    }
}

} // namespace dravlin::cli
