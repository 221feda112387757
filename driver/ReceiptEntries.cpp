// The sales receipt: cashier, sale and void lines, subtotal, payment.
#include "Dravlin.h"

#include "EntryGuard.h"
#include "SettledReceipt.h"

using namespace dravlin;
using namespace dravlin::driver;

namespace {

// A command whose spoilt reply is settled by asking the register: done only when the register
// showed it done, never guessed.
template <typename Body>
int runSettled(std::initializer_list<const void*> pointers, Body&& body) noexcept {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments(pointers);
        SettledReceipt receipt(state.session());
        const Settlement settled = body(receipt);
        switch (settled.outcome) {
        case Settlement::Outcome::Done:
            return DRAVLIN_DONE;
        case Settlement::Outcome::Refused:
            throw DriverFailure{settled.status};
        case Settlement::Outcome::NotDone:
            throw settled.cause;
        case Settlement::Outcome::Unknown:
            break;
        }
        throw DriverFailure{DRAVLIN_ERROR_OUTCOME_UNKNOWN};
    });
}

} // namespace

int DravlinSetCashier(const char* cashier, const char* registerNumber) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments({cashier, registerNumber});
        state.setCashier(cashier, registerNumber);
        return DRAVLIN_DONE;
    });
}

int DravlinSellPLU(const char* name, int price, int quantity, int rate, int unit) {
    return runSettled({name}, [&](SettledReceipt& receipt) {
        return receipt.sell(name, price, quantity, rate, unit);
    });
}

int DravlinStornoPLU(const char* name, int price, int quantity) {
    return runSettled(
        {name}, [&](SettledReceipt& receipt) { return receipt.voidLine(name, price, quantity); });
}

int DravlinSubtotal(void) {
    return runEntry(0, [](DriverState& state) {
        EcrSession& session = state.session();
        const int total = session.subtotal();
        // After a refusal the engine reads the status digits as the total.
        requireAccepted(session);
        return total;
    });
}

int DravlinPay(int cash, int cheque, int card) {
    return runSettled({}, [&](SettledReceipt& receipt) { return receipt.pay(cash, cheque, card); });
}
