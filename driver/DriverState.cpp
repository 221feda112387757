#include "DriverState.h"

#include "Errors.h"

namespace dravlin::driver {

void DriverState::connect(const PortSettings& settings) {
    disconnect();
    auto link = std::make_unique<ComPort>(settings);
    if (!link->open()) {
        throw CommError{kErrorOpeningPort};
    }
    auto session = std::make_unique<EcrSession>(link.get());
    session->setReceiptDefaults(registerNumber_, cashier_);
    // A register that stays silent on the log-on is not there (switched off, wrong port).
    if (session->logOn() == 0) {
        throw CommError{kErrorTimeout};
    }
    link_ = std::move(link);
    session_ = std::move(session);
}

bool DriverState::disconnect() {
    session_.reset();
    const bool wasConnected = link_ != nullptr;
    link_.reset();
    return wasConnected;
}

EcrSession& DriverState::session() {
    if (!session_) {
        throw DriverFailure{DRAVLIN_ERROR_NOT_CONNECTED};
    }
    return *session_;
}

void DriverState::setCashier(const std::string& cashier, const std::string& registerNumber) {
    // Refused now, while the caller still knows which call gave them.
    ReceiptCommands::checkOpeningTexts(registerNumber, cashier);
    cashier_ = cashier;
    registerNumber_ = registerNumber;
    if (session_) {
        session_->setReceiptDefaults(registerNumber_, cashier_);
    }
}

DriverState& driverState() {
    static DriverState state;
    return state;
}

} // namespace dravlin::driver
