#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dravlin::sim {

// What a front end serves on a line: bytes from the tester go in with the time they arrived,
// bytes for the tester come out when they are due. The register itself is one; a replayed
// transcript is another.
class LineEnd {
public:
    virtual ~LineEnd() = default;

    virtual void receive(const std::string& bytes, std::int64_t nowMs) = 0;
    // Everything due by nowMs, in order.
    virtual std::string takeDue(std::int64_t nowMs) = 0;
    // When the next bytes fall due without anything arriving; none when nothing is waiting.
    virtual std::optional<std::int64_t> nextDueMs() const = 0;
    // Every takeDue brings more: the front end hands them out only as fast as they are taken.
    virtual bool babbling() const { return false; }
    // Nothing more is heard or sent.
    virtual bool hungUp() const { return false; }
};

} // namespace dravlin::sim
