#pragma once

#include "EcrConnection.h"
#include "EcrSession.h"
#include "LastError.h"
#include "PortSettings.h"

#include <mutex>
#include <string>

namespace dravlin::driver {

// The library's one connection. The entries reach it only under its lock.
class DriverState {
public:
    DriverState();

    std::mutex& mutex() { return mutex_; }

    // Drops any earlier connection, opens the port and logs on.
    // @throws CommError from opening the port; kErrorTimeout when the register does not answer
    void connect(const PortSettings& settings) { connection_.connect(settings); }
    // True when there was a connection to close.
    bool disconnect() { return connection_.disconnect(); }

    // @throws DriverFailure DRAVLIN_ERROR_NOT_CONNECTED
    EcrSession& session();

    // Kept for every session, the present one and those to come.
    void setCashier(const std::string& cashier, const std::string& registerNumber);

private:
    std::mutex mutex_;
    std::string cashier_;
    std::string registerNumber_;
    EcrConnection connection_;
};

DriverState& driverState();

} // namespace dravlin::driver
