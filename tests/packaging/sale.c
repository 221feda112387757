/*
 * A point of sale as a developer writes one against the installed library: one receipt of one
 * line on the register at COM1, paid in cash. Every failed step is printed; the exit status is 0
 * only when the register took them all.
 */
#include <Dravlin.h>

#include <stdio.h>

static int failures = 0;

static void check(int holds, const char* what) {
    if (!holds) {
        fprintf(stderr, "sale: %s failed (last error %d: %s)\n", what, DravlinGetLastErrorID(),
                DravlinGetLastErrorMsg());
        ++failures;
    }
}

int main(void) {
    int tries;
    if (!DravlinConnect(1, 19200)) {
        check(0, "DravlinConnect");
        return 1;
    }
    /* As a point of sale waits for the register: until bit 6 or 7 of the status is set. */
    for (tries = 0; tries < 30 && (DravlinGetOpStatus() & 0xC0) == 0; ++tries) {
    }
    check(DravlinSellPLU("Hleb", 4550, 2000, 2, 0) == DRAVLIN_DONE, "selling 2 x Hleb at 45.50");
    check(DravlinSubtotal() == 9100, "the subtotal of 91.00");
    check(DravlinPay(10000, 0, 0) == DRAVLIN_DONE, "paying 100.00 in cash");
    DravlinDisconnect();
    return failures == 0 ? 0 : 1;
}
