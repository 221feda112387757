// Entries the register has no command for.
#include "Dravlin.h"

#include "EntryGuard.h"

using namespace dravlin::driver;

namespace {

// Going through runEntry makes the thrown failure the thread's last error, while the caller gets
// DRAVLIN_NOT_SUPPORTED as the result instead of DRAVLIN_FAILED.
int notSupported() noexcept {
    return runEntry(DRAVLIN_NOT_SUPPORTED,
                    [](DriverState&) -> int { throw DriverFailure{DRAVLIN_ERROR_NOT_SUPPORTED}; });
}

} // namespace

int DravlinDrawer(void) {
    return notSupported();
}

int DravlinTranReadOut(void) {
    return notSupported();
}

int DravlinTranRetrieve(void) {
    return notSupported();
}
