#include "DriverState.h"

namespace dravlin::driver {

// Every session, the present one and those to come, gets the cashier before its log-on.
DriverState::DriverState() {
    connection_.setSessionSetup(
        [this](EcrSession& session) { session.setReceiptDefaults(registerNumber_, cashier_); });
}

// A session whose device went away stays reachable: its calls then fail with the link's error.
EcrSession& DriverState::session() {
    EcrSession* session = connection_.session();
    if (!session) {
        throw DriverFailure{DRAVLIN_ERROR_NOT_CONNECTED};
    }
    return *session;
}

void DriverState::setCashier(const std::string& cashier, const std::string& registerNumber) {
    // Refused now, while the caller still knows which call gave them.
    ReceiptCommands::checkOpeningTexts(registerNumber, cashier);
    cashier_ = cashier;
    registerNumber_ = registerNumber;
    if (EcrSession* session = connection_.session()) {
        session->setReceiptDefaults(registerNumber_, cashier_);
    }
}

DriverState& driverState() {
    static DriverState state;
    return state;
}

} // namespace dravlin::driver
