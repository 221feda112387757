/*
 * Decides whether a device string names a network address and splits it into scheme, host and
 * port. parseNetworkAddress returns nullopt for a string without a known scheme, so the caller can
 * treat it as a local device. Once the scheme matches, a malformed rest throws CommError instead
 * of passing for a device name.
 */
#include "NetworkAddress.h"

#include "Errors.h"

#include <algorithm>
#include <cctype>

namespace dravlin {

namespace {

constexpr const char* kTcpScheme = "tcp://";
constexpr const char* kRfc2217Scheme = "rfc2217://";
constexpr int kHighestService = 65535;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower needs a value that fits unsigned char, and plain char may be
               // negative.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool validService(const std::string& service) {
    // The limit of five digits keeps std::stoi within int: 99999 still converts, and the range
    // check then refuses it.
    if (service.empty() || service.size() > 5 ||
        !std::all_of(service.begin(), service.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int number = std::stoi(service);
    return number >= 1 && number <= kHighestService;
}

} // namespace

bool isNetworkAddress(const std::string& device) {
    return startsWithNoCase(device, kTcpScheme) || startsWithNoCase(device, kRfc2217Scheme);
}

std::optional<NetworkAddress> parseNetworkAddress(const std::string& device) {
    if (!isNetworkAddress(device)) {
        return std::nullopt;
    }
    NetworkAddress address;
    address.text = device;
    const bool tcp = startsWithNoCase(device, kTcpScheme);
    address.kind = tcp ? NetworkAddress::Kind::Tcp : NetworkAddress::Kind::Rfc2217;
    const std::string rest = device.substr(std::string(tcp ? kTcpScheme : kRfc2217Scheme).size());
    const auto bad = [&device] {
        return CommError{kErrorOpeningPort, device +
                                                ": adresa mora biti oblika tcp://racunar:port ili "
                                                "rfc2217://racunar:port (port 1..65535)"};
    };
    std::string::size_type colon;
    if (!rest.empty() && rest.front() == '[') {
        // For "[::1]:4001" the bracket closes at 4, the host is the three characters from 1, and
        // the colon at 5 starts the port.
        const auto close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            throw bad();
        }
        address.host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        // Without brackets exactly one colon is allowed, since "::1:4001" would not show where the
        // host ends.
        if (colon == std::string::npos || rest.find(':') != colon) {
            throw bad();
        }
        address.host = rest.substr(0, colon);
    }
    address.service = rest.substr(colon + 1);
    if (address.host.empty() || !validService(address.service)) {
        throw bad();
    }
    return address;
}

} // namespace dravlin
