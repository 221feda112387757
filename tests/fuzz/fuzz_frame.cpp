// A received frame through unwrapFrame and decodeReply, as execute takes every reply apart.
// Input: the request code (two bytes), then the received text.
#include "EcrSession.h"
#include "Errors.h"
#include "Frame.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// decodeReply is the session's own; a subclass on no link reaches it without an exchange.
class ReplyDecoder : public dravlin::EcrSession {
public:
    ReplyDecoder() : EcrSession(nullptr) {}
    using EcrSession::decodeReply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::asText(data, size);
    const std::string code = input.substr(0, 2);
    const std::string received = input.size() > 2 ? input.substr(2) : std::string{};

    // Whatever was received, a frame built around it comes apart into exactly it again.
    fuzz::require(dravlin::unwrapFrame(dravlin::wrapFrame(received)) == received);

    ReplyDecoder decoder;
    try {
        const std::string payload = decoder.unwrapFrame(received);
        const std::string fields = decoder.decodeReply(code, payload);
        fuzz::require(fields.size() <= payload.size());
    } catch (const dravlin::CommError& e) {
        fuzz::require(e.code == dravlin::kErrorChecksum || e.code == dravlin::kErrorSync);
    } catch (const dravlin::ECRStringError&) {
    }
    return 0;
}
