// The sales receipt: cashier, sale and void lines, subtotal, payment.
#include "Dravlin.h"

#include "EntryGuard.h"

using namespace dravlin;
using namespace dravlin::driver;

int DravlinSetCashier(const char* cashier, const char* registerNumber) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments({cashier, registerNumber});
        state.setCashier(cashier, registerNumber);
        return DRAVLIN_DONE;
    });
}

int DravlinSellPLU(const char* name, int price, int quantity, int rate, int unit) {
    return runCommand(
        {name}, [&](EcrSession& session) { session.sellLine(name, price, quantity, rate, unit); });
}

int DravlinStornoPLU(const char* name, int price, int quantity) {
    return runCommand({name},
                      [&](EcrSession& session) { session.voidLine(name, price, quantity); });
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
    return runCommand({}, [&](EcrSession& session) { session.payReceipt(cash, cheque, card); });
}
