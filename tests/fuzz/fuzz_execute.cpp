// A whole exchange on the scripted link in virtual time: drain, request, reply, ENQ polling.
// Input: the command code (two bytes), a mode byte, then pieces the register sends, one piece after
// each write of the session (the request frame, every ENQ). Mode bit 0: each piece is a reply
// payload, sent in a frame with a right checksum; otherwise pieces are raw line bytes, in which
// GS (0x1D) stands for a byte that does not come in time. Mode bit 1: executeRead, else execute.
#include "EcrSession.h"
#include "Errors.h"
#include "FakeClock.h"
#include "Frame.h"
#include "FuzzInput.h"
#include "ScriptedLink.h"
#include "TextField.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr char kSilenceMark = 0x1D;

void feedRaw(ScriptedLink& line, const std::string& piece) {
    for (char c : piece) {
        if (c == kSilenceMark) {
            line.feedSilence();
        } else {
            line.feed(std::string(1, c));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::string input = fuzz::asText(data, size);
    const std::string code = input.substr(0, 2);
    const bool framed = (input[2] & 1) != 0;
    const bool read = (input[2] & 2) != 0;
    const auto pieces = fuzz::splitPieces(input.substr(3));

    FakeClock clock;
    ScriptedLink link{&clock};
    std::size_t next = 0;
    link.onWrite = [&](const std::string&, ScriptedLink& line) {
        if (next < pieces.size()) {
            const std::string& piece = pieces[next++];
            framed ? line.feed(dravlin::wrapFrame(piece)) : feedRaw(line, piece);
        }
    };
    link.open();
    dravlin::EcrSession session{&link, clock};
    const dravlin::ParamList params{{"1", dravlin::ParamKind::UnitTerminated},
                                    {"Hleb", dravlin::ParamKind::LineTerminated}};
    // A code that could end or restart its frame is refused before anything is written.
    if (!std::all_of(code.begin(), code.end(), dravlin::isRawRequestByte)) {
        bool refused = false;
        try {
            read ? session.executeRead(code, params) : session.execute(code, params);
        } catch (const dravlin::TextFieldError&) {
            refused = true;
        }
        fuzz::require(refused && link.writes.empty());
        return 0;
    }
    try {
        const std::string reply =
            read ? session.executeRead(code, params) : session.execute(code, params);
        fuzz::require(session.lastReplyUnderstood() || reply.empty());
    } catch (const dravlin::CommError& e) {
        fuzz::require(e.code == dravlin::kErrorTimeout || e.code == dravlin::kErrorSync ||
                      e.code == dravlin::kErrorChecksum);
    } catch (const dravlin::ECRStringError&) {
    }
    // The request went out first, whole, whatever came back.
    fuzz::require(!link.writes.empty() &&
                  link.writes.front() == dravlin::wrapFrame(dravlin::buildRequest(code, params)));
    // The waits are bounded in the session's own time.
    fuzz::require(clock.now <= dravlin::EcrSession::kBusyLimitMs + 60 * 1000);
    return 0;
}
