#pragma once

#include <optional>
#include <string>

namespace dravlin {

// A register reached over the network instead of a local device: "tcp://host:port" carries the
// line's bytes as they are, "rfc2217://host:port" speaks telnet with the COM-PORT option to a
// port server (ser2net) that sets up the far serial port. An IPv6 host goes in brackets:
// "tcp://[::1]:4001".
struct NetworkAddress {
    enum class Kind { Tcp, Rfc2217 };

    Kind kind = Kind::Tcp;
    std::string host;
    std::string service; // the port number, as text
    std::string text;    // as the user wrote it, for error details
};

// True when the device names a network address rather than a device file.
bool isNetworkAddress(const std::string& device);

// nullopt when the device is not a network address.
// @throws CommError 1 for a network address without a host or a port number 1..65535
std::optional<NetworkAddress> parseNetworkAddress(const std::string& device);

} // namespace dravlin
