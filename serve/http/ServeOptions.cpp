/*
 * Turns the command line, the port map and the environment into the settings the service runs
 * with. parseServeOptions() walks the words and checks each value as it comes, throwing
 * OptionsError with a text for the user at the first bad one. Register numbers from the command
 * line and from the environment go through the same check, but there a bad variable is skipped
 * instead of reported. configuredRegisters() and defaultTokenFile() supply the defaults for what
 * the command line left empty.
 */
#include "ServeOptions.h"

#include "PortMap.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace dravlin::serve {

namespace {

// The whole text must be the number: "80x", " 80", "+80" and an empty text are refused, and so is
// a value too large for int.
int number(const std::string& option, const std::string& text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
        throw OptionsError{option + " takes a number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not \"" + text + "\""};
    }
    return value;
}

int registerNumber(const std::string& text) {
    // Takes "7", "COM7" and "com7" alike. Mixed case such as "Com7" keeps its prefix and fails as
    // a number, as does "COM" alone.
    const bool named = text.size() > 3 && (text.rfind("COM", 0) == 0 || text.rfind("com", 0) == 0);
    return number("--register", named ? text.substr(3) : text, 1, 99);
}

void takeListen(const std::string& value, ServeOptions& options) {
    std::string address = "127.0.0.1";
    std::string port = value;
    // The last colon separates the port, because an IPv6 address has colons itself: "[::1]:8080"
    // gives "::1" and 8080, while "8080" alone keeps 127.0.0.1.
    if (const auto colon = value.rfind(':'); colon != std::string::npos) {
        address = value.substr(0, colon);
        port = value.substr(colon + 1);
        if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
            address = address.substr(1, address.size() - 2);
        }
    }
    in_addr v4{};
    in6_addr v6{};
    // inet_pton() resolves no names, so "localhost:8080" is refused, and so is ":8080" with its
    // empty address.
    if (inet_pton(AF_INET, address.c_str(), &v4) != 1 &&
        inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        throw OptionsError{"--listen takes a numeric ADDRESS:PORT (or PORT), not \"" + value +
                           "\""};
    }
    options.address = address;
    options.port = number("--listen", port, 0, 65535);
}

} // namespace

bool isLoopbackAddress(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string defaultTokenFile() {
    // The token lies beside the port map; without a place for the map there is none for the token,
    // and the result is empty.
    const std::string ports = PortMap::defaultFile();
    if (ports.empty()) {
        return {};
    }
    return (std::filesystem::path(ports).parent_path() / "serve-token").string();
}

std::vector<int> configuredRegisters() {
    std::vector<int> numbers;
    const PortMap map = PortMap::load(PortMap::defaultFile());
    for (int n = 1; n <= 99; ++n) {
        if (!map.device(n).empty()) {
            numbers.push_back(n);
        }
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const auto equals = entry.find('=');
        // A variable set to nothing counts as not set.
        if (entry.rfind("DRAVLIN_COM", 0) != 0 || equals == std::string::npos ||
            equals + 1 == entry.size()) {
            continue;
        }
        try {
            // The prefix is 11 characters long: in "DRAVLIN_COM7=/dev/ttyUSB0" the equals sign is
            // at 12, which leaves "7". A name that does not end in a number from 1 to 99 throws
            // and is passed over.
            numbers.push_back(registerNumber(entry.substr(11, equals - 11)));
        } catch (const OptionsError&) {
        }
    }
    // A register may be named by both the map and a variable. unique() drops only neighbours that
    // are equal, so the sort has to come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (numbers.empty()) {
        numbers.push_back(1);
    }
    return numbers;
}

ServeOptions parseServeOptions(const std::vector<std::string>& words) {
    ServeOptions options;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        // Moves at on to the value, so the loop does not read it as an option. word still refers
        // to the option's own name, which the messages need.
        auto value = [&]() -> std::string {
            if (at + 1 >= words.size()) {
                throw OptionsError{word + " needs a value"};
            }
            return words[++at];
        };
        if (word == "--listen") {
            takeListen(value(), options);
        } else if (word == "--journal") {
            options.journalFile = value();
        } else if (word == "--register") {
            options.registers.push_back(registerNumber(value()));
        } else if (word == "--origin") {
            // Later compared whole with the browser's Origin header, so it must be written as
            // browsers send it, without a path or closing slash.
            const std::string origin = value();
            if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0) {
                throw OptionsError{
                    "--origin takes an origin such as http://localhost:8080, not \"" + origin +
                    "\""};
            }
            options.origins.push_back(origin);
        } else if (word == "--token-file") {
            options.tokenFile = value();
        } else if (word == "--queue-wait") {
            options.queueWaitSeconds = number(word, value(), 1, 3600);
        } else if (word == "--queue-limit") {
            options.queueLimit = number(word, value(), 1, 10000);
        } else {
            throw OptionsError{"unknown option " + word + "; dravlin serve --help tells them"};
        }
    }
    std::sort(options.registers.begin(), options.registers.end());
    options.registers.erase(std::unique(options.registers.begin(), options.registers.end()),
                            options.registers.end());
    return options;
}

} // namespace dravlin::serve
