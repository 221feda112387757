/*
 * Takes the program from socket set-up to a filled sale screen: bind the library, check its
 * version text, connect, wait for ready, then load the products. A failure up to the ready wait
 * returns early, and the local unique_ptr releases any library already bound. The screen gets its
 * library only after all those checks have passed.
 */
#include "SaleStartup.h"

#include "CSaleDlg.h"
#include "DemoPrompts.h"
#include "DravlinLibrary.h"

#include "Dravlin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPort = 1;
constexpr int kBitRate = 19200;
// Bit 6 or bit 7 of the operating status: ready, with or without an open receipt.
constexpr std::uint8_t kReadyBits = 0xC0;

// compare() clips to the text's end, so a version shorter than the mark is a mismatch, not an
// error.
bool hasFamilyMark(const std::string& version) {
    const std::size_t length = std::strlen(DRAVLIN_FAMILY_MARK);
    return version.compare(0, length, DRAVLIN_FAMILY_MARK) == 0;
}

// Status calls a short pause apart, as long as the bound allows; at least one.
bool waitUntilReady(DravlinApi& library, const StartupOptions& options) {
    dravlin::SessionClock& clock = *options.clock;
    const std::int64_t deadline = clock.nowMs() + options.readyTimeout.count();
    for (bool told = false;; told = true) {
        if ((library.readOpStatus() & kReadyBits) != 0) {
            return true;
        }
        const std::int64_t left = deadline - clock.nowMs();
        if (left <= 0) {
            return false;
        }
        // Told once, and only after a first status call found the register not ready with time
        // still left; a bound of 0 is never announced.
        if (!told && options.waiting) {
            options.waiting(options.readyTimeout);
        }
        // With 30 ms left and a longer poll pause, it pauses 30 ms and reads the status once more
        // before giving up. The minimum is taken in 64 bits, so a long bound is cut down before
        // the narrowing to int.
        clock.pause(static_cast<int>(std::min<std::int64_t>(left, kReadyPollPauseMs)));
    }
}

StartupOutcome endWith(int status) {
    return {nullptr, status};
}

} // namespace

void announceWaiting(std::chrono::milliseconds bound) {
    std::fprintf(stderr, "pellandor: kasa jos nije spremna; cekam najvise %lld ms...\n",
                 static_cast<long long>(bound.count()));
}

QString notReadyMessage(std::chrono::milliseconds bound) {
    const long long ms = bound.count();
    // 5000 reads "5 s", while 1500 and 0 stay "1500 ms" and "0 ms".
    const QString wait = ms > 0 && ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000)
                                                  : QStringLiteral("%1 ms").arg(ms);
    return QStringLiteral("Kasa nije spremna ni posle %1!").arg(wait);
}

StartupOutcome startUp(CSaleDlg& screen, DemoPrompts& prompts, const StartupOptions& options) {
    if (!options.initSockets()) {
        prompts.showMessage(QStringLiteral("Socket init failed!"));
        return {};
    }
    screen.addAboutEntry();

    std::string failure;
    std::unique_ptr<DravlinApi> library = DravlinLibrary::bind(options.places, failure);
    if (!library) {
        std::fprintf(stderr, "pellandor: %s\n", failure.c_str());
        prompts.showMessage(QStringLiteral("Otvaranje biblioteke neuspesno!"));
        return endWith(kExitLibraryNotBound);
    }
    // Checked before connect(), so a library of another family is never asked to open the port.
    if (!hasFamilyMark(library->readVersionText())) {
        return endWith(kExitForeignLibrary);
    }
    if (!library->connect(kPort, kBitRate)) {
        prompts.showMessage(QStringLiteral("Konekcija neuspesna!"));
        return endWith(kExitNoConnection);
    }
    if (!waitUntilReady(*library, options)) {
        prompts.showMessage(notReadyMessage(options.readyTimeout));
        return endWith(kExitNotReady);
    }

    screen.setLibrary(library.get());
    screen.loadProducts(options.productFile);
    screen.refillList();
    // Moving the unique_ptr leaves the library object in place, so the screen's raw pointer stays
    // valid for as long as the caller keeps this outcome's library.
    return {std::move(library), std::nullopt};
}
