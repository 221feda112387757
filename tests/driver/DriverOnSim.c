/*
 * The driver library on its own, from C: sells a receipt on the register whose device is the
 * one argument, then checks that calls fail cleanly before the connection and after the register
 * has hung up (it is started to hang up after the payment's reply). Every failed check is
 * printed; the exit status is 0 only when all held. On Windows it loads Dravlin.dll as a point
 * of sale there does and takes no argument: COM1 is the register.
 */
#define _POSIX_C_SOURCE 200112L

#include "Dravlin.h"
#include "DriverOnSimSales.h"
#ifdef _WIN32
#include "DriverBindingWindows.h"
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each try waits at most a second for the register's answer. */
#define READY_TRIES 30

static int failures = 0;

static void check(int holds, const char* what) {
    if (!holds) {
        fprintf(stderr, "FAILED: %s (last error %d: %s)\n", what, DravlinGetLastErrorID(),
                DravlinGetLastErrorMsg());
        ++failures;
    }
}

static int failedWith(int result, int expected, int errorId) {
    return result == expected && DravlinGetLastErrorID() == errorId &&
           DravlinGetLastErrorMsg()[0] != '\0';
}

/* As a point of sale waits: until bit 6 or 7 is set. */
static unsigned char waitUntilReady(void) {
    unsigned char status = 0;
    int tries;
    for (tries = 0; tries < READY_TRIES && (status & 0xC0) == 0; ++tries) {
        status = DravlinGetOpStatus();
    }
    return status;
}

static void sellReceipt(void) {
    int i;
    for (i = 0; i < DRIVER_SALE_COUNT; ++i) {
        const struct DriverSale* sale = &kDriverSales[i];
        check(DravlinSellPLU(sale->name, sale->price, sale->quantity, sale->rate, 0) ==
                      DRAVLIN_DONE &&
                  DravlinGetLastErrorID() == DRAVLIN_ERROR_NONE,
              sale->name);
        check(DravlinGetOpStatus() == DRAVLIN_OPSTATUS_RECEIPT_OPEN, "ready with a receipt open");
    }
    check(DravlinSubtotal() == DRIVER_SALES_TOTAL && DravlinGetLastErrorID() == DRAVLIN_ERROR_NONE,
          "the subtotal is the sum of the lines");
    check(DravlinPay(DRIVER_SALES_CASH, 0, 0) == DRAVLIN_DONE, "the payment closes the receipt");
}

static void checkHungUp(void) {
    int id;
    check(DravlinSellPLU(kDriverSales[0].name, kDriverSales[0].price, kDriverSales[0].quantity,
                         kDriverSales[0].rate, 0) == DRAVLIN_FAILED,
          "a sale after the hang-up fails");
    id = DravlinGetLastErrorID();
    check(id <= -1 && id >= -19, "the failure is a link error");
    check(DravlinGetLastErrorMsg()[0] != '\0', "the failure has a text");
    printf("after the hang-up: %d %s\n", id, DravlinGetLastErrorMsg());
    check(DravlinGetOpStatus() == 0, "no readiness after the hang-up");
}

/* COM1 is the register: on POSIX the device given, on Windows the port itself. */
static int connectFirstPort(int argc, char** argv) {
#ifdef _WIN32
    (void)argv;
    if (argc != 1) {
        fprintf(stderr, "usage: driver_on_sim (COM1 is the register)\n");
        return 0;
    }
    if (!bindDravlin()) {
        return 0;
    }
#else
    if (argc != 2) {
        fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
        return 0;
    }
    if (setenv("DRAVLIN_COM1", argv[1], 1) != 0) {
        return 0;
    }
#endif
    check(strncmp(DravlinDLLVersion(), DRAVLIN_FAMILY_MARK, 2) == 0,
          "the version text begins with the family mark");
    check(failedWith(DravlinSubtotal(), 0, DRAVLIN_ERROR_NOT_CONNECTED),
          "a subtotal before connecting");
    check(failedWith(DravlinGetOpStatus(), 0, DRAVLIN_ERROR_NOT_CONNECTED),
          "readiness before connecting");
    return DravlinConnect(1, 19200) != 0;
}

int main(int argc, char** argv) {
    if (!connectFirstPort(argc, argv)) {
        check(0, "connects on COM1");
        return 1;
    }
    check(DravlinGetLastErrorID() == DRAVLIN_ERROR_NONE, "no last error after connecting");
    check(waitUntilReady() == DRAVLIN_OPSTATUS_READY, "ready with no receipt open");
    sellReceipt();
    checkHungUp();

    check(DravlinDisconnect() == DRAVLIN_DONE, "disconnects");
    check(failedWith(DravlinDisconnect(), DRAVLIN_FAILED, DRAVLIN_ERROR_NOT_CONNECTED),
          "a second disconnect");
    return failures == 0 ? 0 : 1;
}
