#pragma once

#include "Frame.h"

#include <cstdint>
#include <string>

namespace dravlin {

// The eleven primitives, in slot order, and two that tell a reply the session could not make
// sense of from one that carried nothing. The command families are written only against these.
class EcrProtocol {
public:
    virtual ~EcrProtocol() = default;

    virtual std::string checksum(const std::string& text) = 0;
    virtual std::string wrapFrame(const std::string& payload) = 0;
    virtual std::string unwrapFrame(const std::string& received) = 0;
    virtual std::int16_t logOn() = 0;
    virtual void sendAck() = 0;
    virtual void sendNak() = 0;
    virtual void notifyProgress(int value) = 0;
    virtual std::string sendRaw(const std::string& payload) = 0;
    virtual std::string sendTimed(const std::string& payload, int timeoutMs) = 0;
    virtual std::string execute(const std::string& code, const ParamList& params) = 0;
    virtual std::string sendPlain(const std::string& payload) = 0;

    // False when the reply to the last execute or sendPlain broke the echo rules: that exchange
    // gave the empty text and recorded no status, so the register's verdict on it is unknown and
    // lastStatus still tells of an earlier one.
    virtual bool lastReplyUnderstood() const = 0;
    // The status of this session's last decoded reply (0 accepted, else the register's refusal);
    // what the command families decide by. Another session's exchanges never change it.
    virtual std::int32_t lastStatus() const = 0;
    // execute for a command whose reply carries what was asked for. A reply that was not
    // understood raises CommError kErrorSync instead of passing for empty fields.
    virtual std::string executeRead(const std::string& code, const ParamList& params) = 0;
};

} // namespace dravlin
