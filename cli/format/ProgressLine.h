#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace dravlin::cli {

// "1234 / 14999  41.2/s  left 5:34" on one line of a terminal, rewritten in place; nothing at all
// when the stream is a pipe or a file, so scripts get only results.
class ProgressLine {
public:
    // total 0: not known beforehand (an article read), so no time left is shown. The unit "%"
    // shows a share of 100 as "37 %".
    ProgressLine(std::FILE* stream, std::size_t total, std::string unit = {});
    ~ProgressLine();

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void advance(std::size_t done);
    // Clears the line, so the result or the stop line stands alone.
    void finish();

    // The text for a count after some time; pure, for the tests.
    static std::string text(std::size_t done, std::size_t total, double seconds,
                            const std::string& unit);

private:
    std::FILE* stream_;
    bool shown_;
    std::size_t total_;
    std::string unit_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
    bool drawn_ = false;
};

} // namespace dravlin::cli
