// The emulator's end of the line: its frame reader, request fields and register model, with no
// faults and a fixed host clock. Input: a mode byte, then pieces parted by RS (0x1E) that arrive
// one second apart. Mode bit 0: each piece is a request payload, sent in a frame with a right
// checksum (so the model, not the checksum check, sees it); otherwise pieces are raw line bytes.
#include "Frame.h"
#include "FuzzInput.h"
#include "RegisterLine.h"
#include "RegisterModel.h"
#include "Text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// 2024-03-15 10:30 on the civil calendar.
constexpr std::int64_t kHostSeconds = 1'710'498'600;

// What the register sends is ENQ answers and whole frames with right checksums, nothing else.
void checkLine(const std::string& out) {
    std::size_t at = 0;
    while (at < out.size()) {
        const char c = out[at];
        if (c == dravlin::sim::RegisterLine::kReadyByte ||
            c == dravlin::sim::RegisterLine::kBusyByte) {
            ++at;
            continue;
        }
        fuzz::require(out.compare(at, 2, std::string{dravlin::ctl::ESC, dravlin::ctl::P}) == 0);
        const std::size_t end = out.find(dravlin::ctl::Backslash, at);
        fuzz::require(end != std::string::npos);
        const std::string frame = out.substr(at, end + 1 - at);
        fuzz::require(dravlin::wrapFrame(dravlin::unwrapFrame(frame)) == frame);
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool framed = (data[0] & 1) != 0;
    const auto pieces = fuzz::splitPieces(fuzz::asText(data + 1, size - 1));

    dravlin::sim::RegisterSettings settings;
    settings.reportBusyMs = 1500;
    settings.articleCapacity = 50;
    settings.hostTime = [] { return kHostSeconds; };
    dravlin::sim::RegisterModel model(settings);
    dravlin::sim::RegisterLine line(model);

    std::int64_t nowMs = 0;
    std::string out;
    for (const std::string& piece : pieces) {
        line.receive(framed ? dravlin::wrapFrame(piece) : piece, nowMs);
        nowMs += 1000;
        out += line.takeDue(nowMs);
    }
    out += line.takeDue(nowMs + 60 * 60 * 1000);
    checkLine(out);
    return 0;
}
