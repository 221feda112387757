#pragma once

#include "ComPort.h"
#include "EcrSession.h"
#include "LastError.h"
#include "PortSettings.h"

#include <memory>
#include <mutex>
#include <string>

namespace dravlin::driver {

// The library's one connection and its last error. The entries reach it only under its lock.
class DriverState {
public:
    std::mutex& mutex() { return mutex_; }
    LastError& lastError() { return lastError_; }

    // Drops any earlier connection, opens the port and logs on.
    // @throws CommError from opening the port; kErrorTimeout when the register does not answer
    void connect(const PortSettings& settings);
    // True when there was a connection to close.
    bool disconnect();

    // @throws DriverFailure DRAVLIN_ERROR_NOT_CONNECTED
    EcrSession& session();

    // Kept for every session, the present one and those to come.
    void setCashier(const std::string& cashier, const std::string& registerNumber);

private:
    std::mutex mutex_;
    LastError lastError_;
    std::string cashier_;
    std::string registerNumber_;
    // The session points into the link, so it is declared after it and goes first.
    std::unique_ptr<ComPort> link_;
    std::unique_ptr<EcrSession> session_;
};

DriverState& driverState();

} // namespace dravlin::driver
