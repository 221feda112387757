#pragma once

#include "PortSettings.h"

#include <cstdint>
#include <set>
#include <string>

namespace dravlin {

// The telnet side of an RFC 2217 link: binary mode both ways, the COM-PORT option asked for and
// the far serial port set up as the settings say once the server agrees, 0xFF doubled on the way
// out and undoubled on the way in (the protocol's busy bytes run 0xC0..0xFF), and the server's
// own telnet talk kept out of the data.
class TelnetComPort {
public:
    enum class Settings { Waiting, Taken, Refused };

    explicit TelnetComPort(const PortSettings& settings);

    // What goes out first on a new connection.
    std::string greeting();

    // The line's bytes as telnet carries them.
    static std::string escape(const std::string& data);

    // Takes what the server sent: returns the line's bytes in it; what telnet asks us to answer
    // is added to answer.
    std::string take(const std::string& received, std::string& answer);

    Settings settings() const { return state_; }
    // Why the server's answer counts as a refusal; empty unless refused.
    const std::string& refusal() const { return refusal_; }

private:
    enum class Stage { Data, Command, Option, Sub, SubCommand };

    void onOption(unsigned char verb, unsigned char option, std::string& answer);
    void onSubnegotiation();
    void refuse(std::string why);
    std::string settingsRequest() const;

    PortSettings wanted_;
    Stage stage_ = Stage::Data;
    unsigned char verb_ = 0;
    std::string sub_;
    // The options already answered, so that an answer never starts a loop.
    std::set<std::uint16_t> answered_;
    bool settingsSent_ = false;
    // The settings the server has confirmed, by their reply code.
    std::set<int> confirmed_;
    Settings state_ = Settings::Waiting;
    std::string refusal_;
};

} // namespace dravlin
