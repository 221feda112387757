// Tax rates and the free info print.
#include "Dravlin.h"

#include "EntryGuard.h"

#include <algorithm>
#include <array>

using namespace dravlin;
using namespace dravlin::driver;

// The header promises 32-bit amounts in plain ints.
static_assert(sizeof(int) == sizeof(std::int32_t));

namespace {

using TaxRates = std::array<std::int32_t, DRAVLIN_VAT_RATES>;

} // namespace

int DravlinGetVAT(int* rates) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments({rates});
        std::fill_n(rates, DRAVLIN_VAT_RATES, 0);
        TaxRates read{};
        EcrSession& session = state.session();
        session.readTaxRates(read);
        requireAccepted(session);
        std::copy(read.begin(), read.end(), rates);
        return DRAVLIN_DONE;
    });
}

int DravlinSetVAT(const int* rates) {
    return runCommand({rates}, [&](EcrSession& session) {
        TaxRates wanted{};
        std::copy_n(rates, DRAVLIN_VAT_RATES, wanted.begin());
        // The change is dated with the register's own clock, not ours.
        const ClockRecord now = session.readClock();
        requireAccepted(session);
        session.writeTaxRates(wanted, now);
    });
}

int DravlinInfoPrint(const char* text, int style) {
    return runCommand({text}, [&](EcrSession& session) { session.printInfoLine(text, style); });
}

int DravlinInfoEnd(void) {
    return runCommand({}, [](EcrSession& session) { session.endInfoPrint(); });
}
