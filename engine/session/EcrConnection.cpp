/*
 * Runs a link and its session through one cycle: make, open, log on, release. While loggedOn_ is
 * true, link_ and session_ both exist; after a device loss the flag is false but both objects
 * remain.
 */
#include "EcrConnection.h"

#include "ComPort.h"
#include "Errors.h"

namespace dravlin {

EcrConnection::LinkFactory EcrConnection::portFactory() {
    return [](const PortSettings& settings) -> std::unique_ptr<SerialLink> {
        return std::make_unique<ComPort>(settings);
    };
}

EcrConnection::EcrConnection(LinkFactory factory, SessionClock& clock)
    : factory_(std::move(factory)), clock_(clock) {}

EcrConnection::~EcrConnection() {
    disconnect();
}

void EcrConnection::connect(const PortSettings& settings) {
    // The old link must go first: a COM port still held open would refuse a second open of the
    // same port.
    disconnect();
    link_ = factory_(settings);
    if (linkSetup_) {
        linkSetup_(*link_);
    }
    try {
        if (!link_->open()) {
            throw CommError{kErrorOpeningPort};
        }
        session_ = std::make_unique<EcrSession>(link_.get(), clock_);
        if (sessionSetup_) {
            sessionSetup_(*session_);
        }
        // A register that stays silent on the log-on is not there (switched off, wrong port).
        if (session_->logOn() == 0) {
            throw CommError{kErrorTimeout, "no answer to the log-on"};
        }
    } catch (...) {
        link_->close();
        disconnect();
        throw;
    }
    loggedOn_ = true;
}

bool EcrConnection::disconnect() {
    loggedOn_ = false;
    session_.reset();
    // Still true after closeIfLost, which closes the link but keeps the object.
    const bool had = link_ != nullptr;
    link_.reset();
    return had;
}

bool EcrConnection::closeIfLost() {
    // Testing the flag first keeps a null link_ from being dereferenced before any connect.
    if (!loggedOn_ || !link_->deviceLost()) {
        return false;
    }
    link_->close();
    loggedOn_ = false;
    return true;
}

} // namespace dravlin
