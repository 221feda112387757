/*
 * A stand-in libDravlin.so for Pellandor's tests. Compile definitions choose how it differs from
 * a register that answers at once:
 *   FAKE_KIND              its name, put into DRAVLIN_FAKE_LOADED as it is loaded
 *   FAKE_FAMILY_MARK       the first two characters of its version text
 *   FAKE_WITHOUT_INFO_END  DravlinInfoEnd is left out
 *   FAKE_CONNECT_FAILS     DravlinConnect answers 0
 *   FAKE_NEVER_READY       DravlinGetOpStatus never reports ready
 * Every entry notes its call and arguments in a journal that FakeDravlinJournal() gives.
 */
#include "Dravlin.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef FAKE_FAMILY_MARK
#define FAKE_FAMILY_MARK DRAVLIN_FAMILY_MARK
#endif

const char* FakeDravlinJournal(void);

static char journal[16384];
#ifndef FAKE_NEVER_READY
/* A register takes a moment to be ready after the log-on. */
static int busyAnswers = 2;
#endif

/* Notes one call a line; a full journal keeps its beginning. */
static void note(const char* format, ...) {
    const size_t used = strlen(journal);
    va_list arguments;
    if (used + 2 >= sizeof journal) {
        return;
    }
    va_start(arguments, format);
    vsnprintf(journal + used, sizeof journal - used - 1, format, arguments);
    va_end(arguments);
    strcat(journal, "\n");
}

__attribute__((constructor)) static void announce(void) {
    setenv("DRAVLIN_FAKE_LOADED", FAKE_KIND, 1);
}

const char* FakeDravlinJournal(void) {
    return journal;
}

unsigned char DravlinConnect(int port, int bitRate) {
    note("DravlinConnect(%d,%d)", port, bitRate);
#ifdef FAKE_CONNECT_FAILS
    return 0;
#else
    return 1;
#endif
}

int DravlinDisconnect(void) {
    note("DravlinDisconnect()");
    return DRAVLIN_DONE;
}

unsigned char DravlinGetOpStatus(void) {
    note("DravlinGetOpStatus()");
#ifdef FAKE_NEVER_READY
    return DRAVLIN_OPSTATUS_BUSY;
#else
    if (busyAnswers > 0) {
        --busyAnswers;
        return DRAVLIN_OPSTATUS_BUSY;
    }
    return DRAVLIN_OPSTATUS_READY;
#endif
}

const char* DravlinDLLVersion(void) {
    note("DravlinDLLVersion()");
    return FAKE_FAMILY_MARK " fake " FAKE_KIND;
}

int DravlinGetLastErrorID(void) {
    note("DravlinGetLastErrorID()");
    return 0;
}

const char* DravlinGetLastErrorMsg(void) {
    note("DravlinGetLastErrorMsg()");
    return "";
}

int DravlinGetStatus(void) {
    note("DravlinGetStatus()");
    return 0;
}

int DravlinSendCommand(const char* request, char* answer, int answerSize) {
    note("DravlinSendCommand(%s,%d)", request, answerSize);
    if (answer && answerSize > 0) {
        answer[0] = '\0';
    }
    return DRAVLIN_NOT_SUPPORTED;
}

int DravlinSetCashier(const char* cashier, const char* registerNumber) {
    note("DravlinSetCashier(%s,%s)", cashier, registerNumber);
    return DRAVLIN_DONE;
}

int DravlinSellPLU(const char* name, int price, int quantity, int rate, int unit) {
    note("DravlinSellPLU(%s,%d,%d,%d,%d)", name, price, quantity, rate, unit);
    return DRAVLIN_DONE;
}

int DravlinStornoPLU(const char* name, int price, int quantity) {
    note("DravlinStornoPLU(%s,%d,%d)", name, price, quantity);
    return DRAVLIN_DONE;
}

int DravlinSubtotal(void) {
    note("DravlinSubtotal()");
    return 12345;
}

int DravlinPay(int cash, int cheque, int card) {
    note("DravlinPay(%d,%d,%d)", cash, cheque, card);
    return DRAVLIN_DONE;
}

int DravlinDrawer(void) {
    note("DravlinDrawer()");
    return DRAVLIN_NOT_SUPPORTED;
}

int DravlinTranReadOut(void) {
    note("DravlinTranReadOut()");
    return DRAVLIN_NOT_SUPPORTED;
}

int DravlinTranRetrieve(void) {
    note("DravlinTranRetrieve()");
    return DRAVLIN_NOT_SUPPORTED;
}

/* Line k reads "Reklama k", line 7 overfills its buffer; lines 2 and 6 are double. */
int DravlinAdvertRead(char* line1, char* line2, char* line3, char* line4, char* line5, char* line6,
                      char* line7, unsigned char* flag1, unsigned char* flag2, unsigned char* flag3,
                      unsigned char* flag4, unsigned char* flag5, unsigned char* flag6,
                      unsigned char* flag7) {
    char* lines[7] = {line1, line2, line3, line4, line5, line6, line7};
    unsigned char* flags[7] = {flag1, flag2, flag3, flag4, flag5, flag6, flag7};
    int i;
    note("DravlinAdvertRead()");
    for (i = 0; i < 6; ++i) {
        snprintf(lines[i], DRAVLIN_ADVERT_LINE_SIZE, "Reklama %d", i + 1);
        *flags[i] = (unsigned char)(i == 1 || i == 5 ? 1 : 0);
    }
    /* No terminator: a caller must not read past the buffer it gave. */
    memset(line7, 'x', DRAVLIN_ADVERT_LINE_SIZE);
    *flag7 = 0;
    return DRAVLIN_DONE;
}

int DravlinAdvertSet(const char* line1, const char* line2, const char* line3, const char* line4,
                     const char* line5, const char* line6, const char* line7, unsigned char flag1,
                     unsigned char flag2, unsigned char flag3, unsigned char flag4,
                     unsigned char flag5, unsigned char flag6, unsigned char flag7) {
    note("DravlinAdvertSet(%s,%s,%s,%s,%s,%s,%s,%d,%d,%d,%d,%d,%d,%d)", line1, line2, line3, line4,
         line5, line6, line7, flag1, flag2, flag3, flag4, flag5, flag6, flag7);
    return DRAVLIN_DONE;
}

/* Any nonzero byte means on: 7, not 1, shows that the caller does not insist on 1. */
int DravlinIsAdvertOn(unsigned char* on) {
    note("DravlinIsAdvertOn()");
    *on = 7;
    return DRAVLIN_DONE;
}

int DravlinIsGraphOn(unsigned char* on) {
    note("DravlinIsGraphOn()");
    *on = 0;
    return DRAVLIN_DONE;
}

int DravlinAdvertOn(unsigned char on) {
    note("DravlinAdvertOn(%d)", on);
    return DRAVLIN_DONE;
}

int DravlinGraphicsOn(unsigned char on) {
    note("DravlinGraphicsOn(%d)", on);
    return DRAVLIN_DONE;
}

int DravlinSetGraphics(int row, const char* rowText) {
    note("DravlinSetGraphics(%d,%s)", row, rowText);
    return DRAVLIN_DONE;
}

int DravlinGraphicsConfirm(int rows) {
    note("DravlinGraphicsConfirm(%d)", rows);
    return DRAVLIN_DONE;
}

int DravlinSendPLU(const char* name, int price, int rate, int unit) {
    note("DravlinSendPLU(%s,%d,%d,%d)", name, price, rate, unit);
    return DRAVLIN_DONE;
}

int DravlinSavePLU(const char* path) {
    note("DravlinSavePLU(%s)", path);
    return DRAVLIN_DONE;
}

int DravlinErasePLU(const char* name) {
    note("DravlinErasePLU(%s)", name);
    return DRAVLIN_DONE;
}

int DravlinEraseAllPLU(void) {
    note("DravlinEraseAllPLU()");
    return DRAVLIN_DONE;
}

int DravlinGetVAT(int* rates) {
    note("DravlinGetVAT()");
    memset(rates, 0, sizeof(int) * DRAVLIN_VAT_RATES);
    return DRAVLIN_DONE;
}

int DravlinSetVAT(const int* rates) {
    note("DravlinSetVAT(%d)", rates[0]);
    return DRAVLIN_DONE;
}

int DravlinInfoPrint(const char* text, int style) {
    note("DravlinInfoPrint(%s,%d)", text, style);
    return DRAVLIN_DONE;
}

#ifndef FAKE_WITHOUT_INFO_END
int DravlinInfoEnd(void) {
    note("DravlinInfoEnd()");
    return DRAVLIN_DONE;
}
#endif
