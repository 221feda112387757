#pragma once

#include "EcrSession.h"
#include "PortSettings.h"
#include "SerialLink.h"
#include "SessionClock.h"

#include <functional>
#include <memory>

namespace dravlin {

// One register connection: the link, made by a factory, and the session over it. Opening and
// logging on is this one path for every program, and the connection releases the session before
// the link it points into.
class EcrConnection {
public:
    // Makes the link for given settings: the serial port in the programs; the in-process emulator
    // or a scripted link in tests.
    using LinkFactory = std::function<std::unique_ptr<SerialLink>(const PortSettings&)>;
    // Runs on every new link before it is opened (its hooks), or on every new session before the
    // log-on (its hooks and defaults).
    using LinkSetup = std::function<void(SerialLink&)>;
    using SessionSetup = std::function<void(EcrSession&)>;

    // The serial port of this platform.
    static LinkFactory portFactory();

    explicit EcrConnection(LinkFactory factory = portFactory(), SessionClock& clock = realClock());
    ~EcrConnection();

    EcrConnection(const EcrConnection&) = delete;
    EcrConnection& operator=(const EcrConnection&) = delete;

    void setLinkSetup(LinkSetup setup) { linkSetup_ = std::move(setup); }
    void setSessionSetup(SessionSetup setup) { sessionSetup_ = std::move(setup); }

    // Releases any earlier connection, makes a link for the settings, opens it and logs on. On
    // failure nothing is kept: the new link is closed and released with its session.
    // @throws CommError as opening the link raised it (with its detail); kErrorTimeout when the
    //         register does not answer the log-on (switched off, wrong port)
    void connect(const PortSettings& settings);
    // Releases the session and the link. True when there was a connection.
    bool disconnect();

    // Logged on, and the device has not gone since.
    bool loggedOn() const { return loggedOn_; }
    // The session of the last connect that logged on; it stays after its device went away (a
    // caller may still hold it) until the next connect or disconnect. Null otherwise.
    EcrSession* session() const { return session_.get(); }
    SerialLink* link() const { return link_.get(); }

    // After a link failure: when the device behind the link has gone, the link is closed and the
    // connection no longer logged on. True then, and only once for each loss.
    bool closeIfLost();

private:
    LinkFactory factory_;
    SessionClock& clock_;
    LinkSetup linkSetup_;
    SessionSetup sessionSetup_;
    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<EcrSession> session_;
    bool loggedOn_ = false;
};

} // namespace dravlin
