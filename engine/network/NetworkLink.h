#pragma once

#include "NetSocket.h"
#include "NetworkAddress.h"
#include "PortSettings.h"
#include "SerialLink.h"
#include "TelnetComPort.h"

#include <memory>
#include <optional>
#include <string>

namespace dravlin {

// A register behind a network address: raw TCP, or RFC 2217 to a port server. The reading rules
// are the link's own, as on a serial port. Its faults are named like a port's: a name not
// resolved, a refused or unanswered connection, a port server that drops the connection before
// the settings (its own port missing or taken) fail the open with CommError 1, a port server
// refusing or not answering the settings with CommError 3; a far end that closes or resets the
// connection is a lost device (CommError 9 on the read, 8 on the write), and a new open connects
// afresh. Nothing locks a remote port: the port server decides who gets it.
class NetworkLink final : public SerialLink {
public:
    // Bounds a connection and the port server's answer to the settings.
    static constexpr int kConnectMs = 3000;
    static constexpr int kSettingsMs = 3000;

    struct Seam {
        NetSocket::Resolver resolve; // empty: the system's resolver
    };

    NetworkLink(NetworkAddress address, const PortSettings& settings, Seam seam = {});
    ~NetworkLink() override;

    // @throws CommError 1 when the name is not resolved, no connection is made or the port server
    //         drops it; 3 when the port server refuses the settings or does not answer them
    bool open() override;
    bool close() override;
    // @throws CommError 8 when closed, lost or failing
    bool write(const std::string& text) override;
    bool deviceLost() const override { return lost_; }

protected:
    // @throws CommError 4 when the link is not open
    std::string readAvailable(int waitMs) override;
    std::string lossDetail() const override { return lossReason_; }

private:
    void connectSomewhere();
    void agreeSettings();
    void markLost(const std::string& why);
    std::string named(const std::string& what) const { return address_.text + ": " + what; }

    NetworkAddress address_;
    PortSettings settings_;
    Seam seam_;
    NetSocket socket_;
    std::optional<TelnetComPort> telnet_;
    bool lost_ = false;
    std::string lossReason_;
};

// The open link to the network address the settings' port is mapped to now (DRAVLIN_COM<n>, the
// port map); null when the port is mapped to a device instead.
// @throws CommError as NetworkLink::open
std::unique_ptr<SerialLink> openNetworkLinkFor(const PortSettings& settings);

} // namespace dravlin
