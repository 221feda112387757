/*
 * Gives a SerialLink over a TCP connection, either carrying the bytes raw or wrapping them in
 * telnet for an RFC 2217 port server. open() resolves and connects, then for RFC 2217 exchanges
 * telnet messages until the settings are taken or refused. Whether telnet_ holds a value decides
 * if later writes are escaped and reads decoded. A loss met while reading or writing is kept in
 * lost_ and lossReason_, which later calls consult before they touch the socket.
 */
#include "NetworkLink.h"

#include "Errors.h"
#include "PortMap.h"

#include <chrono>

namespace dravlin {

namespace {

// The steady clock does not jump when the system time is changed, so deadlines built on it hold.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A write goes out in far less; the bound only matters when the far end stops taking bytes.
constexpr int kSendMs = 5000;

} // namespace

NetworkLink::NetworkLink(NetworkAddress address, const PortSettings& settings, Seam seam)
    : address_(std::move(address)), settings_(settings), seam_(std::move(seam)) {
    // connectSomewhere calls the resolver without checking it, so an empty one must be filled in
    // here.
    if (!seam_.resolve) {
        seam_.resolve = NetSocket::systemResolver();
    }
}

NetworkLink::~NetworkLink() {
    close();
}

bool NetworkLink::open() {
    if (socket_.isOpen()) {
        return true;
    }
    // A loss kept from an earlier connection would make every write on the new one throw and every
    // read come back empty.
    lost_ = false;
    lossReason_.clear();
    forgetUnread();
    connectSomewhere();
    if (address_.kind == NetworkAddress::Kind::Rfc2217) {
        try {
            agreeSettings();
        } catch (...) {
            // If the socket stayed open, the next open() would return true at once with no
            // settings agreed.
            socket_.close();
            throw;
        }
    }
    return true;
}

// Every address the name stands for is tried in turn; the error names the last one's fate.
void NetworkLink::connectSomewhere() {
    std::vector<NetSocket::Endpoint> endpoints;
    // An empty list counts as a failure even without a message, so the loop below has at least one
    // endpoint to try.
    if (const std::string failure = seam_.resolve(address_.host, address_.service, endpoints);
        !failure.empty() || endpoints.empty()) {
        throw CommError{kErrorOpeningPort,
                        named("ime racunara nije pronadjeno (" +
                              (failure.empty() ? std::string("no address") : failure) + ")")};
    }
    std::string detail;
    for (const NetSocket::Endpoint& endpoint : endpoints) {
        std::string reason;
        // The time limit is given to each endpoint separately: a name with three silent addresses
        // can take about 9000 ms.
        switch (socket_.connect(endpoint, kConnectMs, reason)) {
        case NetSocket::Connect::Made:
            return;
        case NetSocket::Connect::Refused:
            detail = named("veza odbijena: na tom portu niko ne slusa (" + reason + ")");
            break;
        case NetSocket::Connect::NoAnswer:
            detail = named("nema odgovora na povezivanje (" + reason + ")");
            break;
        case NetSocket::Connect::Failed:
            detail = named("povezivanje nije uspelo (" + reason + ")");
            break;
        }
    }
    throw CommError{kErrorOpeningPort, detail};
}

// A port server that cannot open its own serial port (missing, taken by another program) drops
// the connection here: that is a port that cannot be opened, not settings refused.
void NetworkLink::agreeSettings() {
    const auto droppedBy = [this](const std::string& reason) {
        return CommError{
            kErrorOpeningPort,
            named("server porta je prekinuo vezu pre podesavanja (njegov serijski port "
                  "ne postoji ili je zauzet; " +
                  reason + ")")};
    };
    // A new object for each connection, so no half-read command, answered option or confirmation
    // is carried over from an earlier one.
    telnet_.emplace(settings_);
    if (const std::string failure = socket_.send(telnet_->greeting(), kSendMs); !failure.empty()) {
        throw droppedBy(failure);
    }
    // One deadline covers the whole exchange: if the first answer takes 1200 ms, the next receive
    // may wait only about 1800 ms.
    const std::int64_t deadline = nowMs() + kSettingsMs;
    while (telnet_->settings() == TelnetComPort::Settings::Waiting) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) {
            throw CommError{kErrorApplyingSettings,
                            named("server porta nije potvrdio podesavanja za " +
                                  std::to_string(kSettingsMs) + " ms")};
        }
        NetSocket::End end = NetSocket::End::Open;
        std::string reason;
        const std::string got = socket_.receive(static_cast<int>(left), end, reason);
        if (end != NetSocket::End::Open) {
            throw droppedBy(reason.empty() ? std::string("closed") : reason);
        }
        std::string answer;
        // Bytes of the far line may come before the settings are confirmed; they are the
        // line's, from before this opening, and are not kept.
        telnet_->take(got, answer);
        // The answer may hold the settings request itself, so it must go out before the next wait;
        // the server has nothing to confirm until then.
        if (!answer.empty()) {
            if (const std::string failure = socket_.send(answer, kSendMs); !failure.empty()) {
                throw droppedBy(failure);
            }
        }
    }
    if (telnet_->settings() == TelnetComPort::Settings::Refused) {
        throw CommError{kErrorApplyingSettings,
                        named("server porta odbija podesavanja (" + telnet_->refusal() + ")")};
    }
}

// May be called again or after a failed open: the telnet state is dropped in any case, and false
// says there was no connection to close.
bool NetworkLink::close() {
    forgetUnread();
    telnet_.reset();
    if (!socket_.isOpen()) {
        return false;
    }
    socket_.close();
    return true;
}

bool NetworkLink::write(const std::string& text) {
    if (!socket_.isOpen()) {
        throw CommError{kErrorWriting, named("veza nije otvorena")};
    }
    if (lost_) {
        throw CommError{kErrorWriting, lossReason_};
    }
    // Only the RFC 2217 link doubles 0xFF; a raw TCP peer would get the second one as an extra
    // byte.
    const std::string failure = socket_.send(telnet_ ? TelnetComPort::escape(text) : text, kSendMs);
    if (!failure.empty()) {
        markLost(named(failure));
        throw CommError{kErrorWriting, lossReason_};
    }
    return true;
}

// An empty result means either that the time ran out or that the connection was lost; deviceLost()
// tells them apart.
std::string NetworkLink::readAvailable(int waitMs) {
    if (!socket_.isOpen()) {
        throw CommError{kErrorReadingTimeout, named("veza nije otvorena")};
    }
    if (lost_) {
        return {};
    }
    const std::int64_t deadline = nowMs() + waitMs;
    for (;;) {
        NetSocket::End end = NetSocket::End::Open;
        std::string reason;
        // The clamp keeps the timeout from going negative once the deadline has passed, so a wait
        // of 0 still makes one receive call.
        const std::string got = socket_.receive(
            static_cast<int>(std::max<std::int64_t>(deadline - nowMs(), 0)), end, reason);
        switch (end) {
        case NetSocket::End::Open:
            break;
        case NetSocket::End::Closed:
            markLost(named("druga strana je zatvorila vezu"));
            return {};
        case NetSocket::End::Reset:
            markLost(named("druga strana je prekinula vezu (" + reason + ")"));
            return {};
        case NetSocket::End::Failed:
            markLost(named(reason));
            return {};
        }
        if (!telnet_) {
            return got;
        }
        std::string answer;
        // Received FF FB 01 gives no data, only the answer FF FE 01. If it came 20 ms into a wait
        // of 100, the loop goes on for the remaining 80.
        std::string data = telnet_->take(got, answer);
        if (!answer.empty()) {
            socket_.send(answer, kSendMs);
        }
        // Telnet's own talk alone is no byte of the line: wait on for the rest of the time.
        if (!data.empty() || got.empty() || nowMs() >= deadline) {
            return data;
        }
    }
}

// Records the loss without closing the socket, which is left to close().
void NetworkLink::markLost(const std::string& why) {
    lost_ = true;
    lossReason_ = why;
}

// Null lets ComPort::open go on to a local device, while a malformed network address throws and so
// never reaches that path. The mapping is looked up on every call.
std::unique_ptr<SerialLink> openNetworkLinkFor(const PortSettings& settings) {
    const auto address = parseNetworkAddress(resolvePortDevice(settings.port));
    if (!address) {
        return nullptr;
    }
    auto link = std::make_unique<NetworkLink>(*address, settings);
    link->open();
    return link;
}

} // namespace dravlin
