/*
 * Dravlin.h - the Dravlin driver library (libDravlin.so on Linux, Dravlin.dll on Windows).
 *
 * Drives a Dravlin fiscal cash register (or dravlin-sim) over a serial port from any program
 * written in C or C++. This header is the library's whole interface and its manual; it compiles
 * as C89, C99 and C++.
 *
 * On Windows: copy Dravlin.dll beside the program; it needs no other DLL. Load it with LoadLibrary
 * from the program's own folder and GetProcAddress by the entries' plain names, or link it: with
 * MinGW-w64 through libDravlin.dll.a (-lDravlin), with MSVC through an import library made from
 * the shipped export list (lib /def:Dravlin.def /machine:x64 /out:Dravlin.lib). Port n is COMn.
 *
 * Conventions shared by every entry
 * ---------------------------------
 * Calls:      C linkage and calling convention. The library serialises its calls with a lock,
 *             so any thread may call it, but one register conversation runs at a time and each
 *             call blocks until the register has answered (a report may take minutes). The
 *             last error is each thread's own (see below); the connection is the library's one.
 * Texts:      NUL-terminated 8-bit strings passed as they are (the register's code page is
 *             Windows-1250); nothing is converted. A text holding a byte the register's frame
 *             cannot carry is refused with DRAVLIN_ERROR_TEXT_REFUSED and nothing is sent.
 * Amounts:    int, 32 bits, signed. Prices and payments are in hundredths (12345 = 123.45),
 *             quantities in thousandths (1500 = 1.5). Tax rates themselves (DravlinGetVAT,
 *             DravlinSetVAT) are in hundredths of a percent (2000 = 20.00%); where a sale names
 *             a rate (DravlinSellPLU's rate, DravlinSendPLU's rate) it is the rate's number, 1..9.
 * Flags:      one byte; 0 is off, any other value on. Flags the library fills are 0 or 1.
 * Pointers:   a NULL pointer is refused with DRAVLIN_ERROR_BAD_ARGUMENT and nothing is sent.
 *             Buffers must hold the sizes given below; the library cannot check that.
 * Results:    entries returning int give DRAVLIN_DONE (1), DRAVLIN_FAILED (0) or
 *             DRAVLIN_NOT_SUPPORTED (-1), unless their description says otherwise. A refusal
 *             by the register counts as a failure.
 * Connection: every entry that talks to the register fails with DRAVLIN_ERROR_NOT_CONNECTED
 *             until DravlinConnect has succeeded, and again after DravlinDisconnect.
 *
 * Last error
 * ----------
 * The last error is per thread, as the system's own last error is: each thread sees the outcome
 * of its own last call, whatever other threads call in between. Every entry except
 * DravlinDLLVersion, DravlinGetLastErrorID, DravlinGetLastErrorMsg and DravlinGetStatus first
 * clears the calling thread's last error, so after any of them DravlinGetLastErrorID() on the
 * same thread is 0 exactly when it succeeded. The identifier tells where a failure came from:
 *   0            no error (the text is empty)
 *   1 .. 255     the register refused the command; the identifier is its status code and the
 *                text the register's own message for it (in Serbian)
 *   -1 .. -19    the line failed; the identifier is the negated link error code. Those this
 *                library can leave, with the text DravlinGetLastErrorMsg gives (as it is, typos
 *                and all):
 *                -1  "Error opening port"           missing, busy or not a serial device, or
 *                                                   no permission (the dialout group)
 *                -2  "Error reading port settings"
 *                -3  "Error aplying port settings"  the device refused 8N1 at that bit rate
 *                -4  "Error reading port timeout"   a read on a port that is not open
 *                -5  "Error aplying port timeout"   the port refused its read time-out
 *                -8  "Error writing to port"
 *                -9  "Error reading from port"      the device went away (adapter unplugged)
 *                -10 "Timeout error"                the register did not answer in time
 *                -16 "Sync Error!"                  an answer that is not the command's, or too
 *                                                   short to read
 *                -17 "Invalid Command!"             an answer whose checksum digits are wrong
 *                -19 "Error opening file!"          DravlinSavePLU cannot write its file
 *   -101 .. -107 the library's own refusals, DRAVLIN_ERROR_* below, with their texts
 */
#ifndef DRAVLIN_DRIVER_H
#define DRAVLIN_DRIVER_H

/* DRAVLIN_API marks the entries the library exports; it is empty for a program on Linux.
   DRAVLIN_CALL is the C calling convention, named so that a 32-bit Windows program compiled with
   another default (/Gz) still calls the entries right. */
#if defined(_WIN32)
#if defined(DRAVLIN_BUILDING_LIBRARY)
#define DRAVLIN_API __declspec(dllexport)
#else
#define DRAVLIN_API __declspec(dllimport)
#endif
#define DRAVLIN_CALL __cdecl
#else
#if defined(DRAVLIN_BUILDING_LIBRARY) && defined(__GNUC__)
#define DRAVLIN_API __attribute__((visibility("default")))
#else
#define DRAVLIN_API
#endif
#define DRAVLIN_CALL
#endif

/* The two characters every version text of this library family starts with. */
#define DRAVLIN_FAMILY_MARK "DV"
/* The version text DravlinDLLVersion gives. */
#define DRAVLIN_VERSION_TEXT DRAVLIN_FAMILY_MARK " Dravlin driver 1.0"

#define DRAVLIN_DONE 1
#define DRAVLIN_FAILED 0
#define DRAVLIN_NOT_SUPPORTED (-1)

#define DRAVLIN_ERROR_NONE 0
#define DRAVLIN_ERROR_NOT_CONNECTED (-101)   /* "Not connected" */
#define DRAVLIN_ERROR_NOT_SUPPORTED (-102)   /* "Not supported" */
#define DRAVLIN_ERROR_BAD_ARGUMENT (-103)    /* "Invalid argument" */
#define DRAVLIN_ERROR_ANSWER_TOO_LONG (-104) /* "Answer longer than the buffer" */
#define DRAVLIN_ERROR_INTERNAL (-105)        /* "Internal error", e.g. out of memory */
/* A text holds a byte the register's frame cannot carry (ESC, backslash, US, LF, NUL, XON, XOFF,
   or TAB in a sale, void or article line); nothing was sent. */
#define DRAVLIN_ERROR_TEXT_REFUSED (-106) /* "Text holds a byte the register cannot take" */
/* DravlinSellPLU, DravlinStornoPLU, DravlinPay: the register may have done it. The reply was
   spoilt and the register, asked afterwards, could not tell whether the line or payment was made.
   See "Spoilt replies" below. */
#define DRAVLIN_ERROR_OUTCOME_UNKNOWN (-107) /* "Outcome unknown: check the printed receipt" */

/* The longest last-error text, with its NUL. */
#define DRAVLIN_ERROR_TEXT_SIZE 128

/* Bits of the DravlinGetOpStatus byte. 0 means: not connected, or no answer (see last error). */
#define DRAVLIN_OPSTATUS_READY 0x40        /* ready, no receipt open */
#define DRAVLIN_OPSTATUS_RECEIPT_OPEN 0x80 /* ready, a receipt is open */
#define DRAVLIN_OPSTATUS_BUSY 0x01         /* answering, but busy printing: not ready yet */

/* An advertising line buffer: 49 characters and the NUL. */
#define DRAVLIN_ADVERT_LINE_SIZE 50
/* A logo row: 360 pixels, one bit each, as 90 hex digits (0-9, A-F). */
#define DRAVLIN_LOGO_ROW_CHARS 90
#define DRAVLIN_LOGO_MAX_ROWS 156
/* The tax rates of DravlinGetVAT and DravlinSetVAT. */
#define DRAVLIN_VAT_RATES 9

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Connection and state ---------------------------------------------------------------- */

/*
 * Opens serial port `port` (1 is the first) at `bitRate` bit/s, 8 data bits, no parity, one stop
 * bit, no flow control, and logs on to the register (ENQ, which it must answer within 1 s).
 * On Linux port n is the device named by the environment variable DRAVLIN_COM<n> if it is set (an
 * adapter such as /dev/ttyUSB0, or the pseudo-terminal dravlin-sim prints), else the device the
 * user chose for COMn in the tester (the port map, ~/.config/dravlin/ports), else /dev/ttyS<n-1>.
 * On Windows port n is COMn (\\.\COMn, so COM10 and above too), unless DRAVLIN_COM<n> names a
 * network address. On both, such an address reaches a register on the network: tcp://HOST:PORT
 * (the line's bytes over raw TCP) or rfc2217://HOST:PORT (a port server such as ser2net, which
 * sets up its serial port with the bit rate, 8 data bits, no parity, 1 stop bit, no flow
 * control). Plain text and unauthenticated; nothing locks a remote port (the port server decides
 * who gets it). A name not resolved, a refused or unanswered connection give -1, a port server
 * that refuses the settings -3; a far end that closes or resets the connection is a lost device,
 * as an unplugged adapter is, and a new DravlinConnect connects afresh.
 * Bit rates: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200.
 * An earlier connection is closed first.
 * Result: nonzero when connected. 0 on failure: -1 when the device cannot be opened (missing,
 * not a serial device, not permitted, or held by another program), -3 for an unsupported bit
 * rate, -10 when the register does not answer the log-on, DRAVLIN_ERROR_BAD_ARGUMENT for a port
 * below 1.
 */
DRAVLIN_API unsigned char DRAVLIN_CALL DravlinConnect(int port, int bitRate);

/* Closes the port and forgets the session (an open receipt stays open on the register). */
DRAVLIN_API int DRAVLIN_CALL DravlinDisconnect(void);

/*
 * Asks the register whether it is ready (one ENQ, answered within 1 s) and gives one byte:
 * DRAVLIN_OPSTATUS_READY or DRAVLIN_OPSTATUS_RECEIPT_OPEN when it is ready to take a command
 * (so bit 6 or bit 7 is set), DRAVLIN_OPSTATUS_BUSY while it prints, 0 when not connected or
 * when the register does not answer (last error -10) or the line fails. Whether a receipt is
 * open is the register's word: unless the library knows that none is open, it reads the subtotal
 * after the ENQ (a receipt may have been closed behind it by DravlinSendCommand or a restart of
 * the register); 0 with -16 when that read could not be understood.
 */
DRAVLIN_API unsigned char DRAVLIN_CALL DravlinGetOpStatus(void);

/*
 * The library's version text, DRAVLIN_VERSION_TEXT, beginning with DRAVLIN_FAMILY_MARK. Static:
 * never freed, never changed. Needs no connection; never fails.
 */
DRAVLIN_API const char* DRAVLIN_CALL DravlinDLLVersion(void);

/* The identifier of the calling thread's last error (see "Last error" above); 0 after a
   success. Takes no lock: it never waits for another thread's call. */
DRAVLIN_API int DRAVLIN_CALL DravlinGetLastErrorID(void);

/*
 * The text of the calling thread's last error, empty after a success: at most
 * DRAVLIN_ERROR_TEXT_SIZE bytes with the NUL, in a buffer the library keeps for that thread. The
 * pointer stays valid, and the text unchanged, until the same thread calls another entry (one
 * that clears the last error) or ends; other threads' calls never touch it. Takes no lock.
 * A link error's text starts with the identifier's own and goes on with where it was seen and why,
 * as "Error opening port: COM7: port se vec koristi u drugom programu (...)" (in use, no such
 * device, no permission).
 */
DRAVLIN_API const char* DRAVLIN_CALL DravlinGetLastErrorMsg(void);

/*
 * The status code of the register's last answer: 0 when it accepted the last command, else the
 * code of its refusal (the DravlinGetLastErrorID range 1..255). 0 before any answer. Unlike the
 * last error it is the register's, one for the library: the last answer to any thread's call.
 * Sends nothing and leaves the last error alone.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinGetStatus(void);

/*
 * Sends one raw command: `request` is the payload, the command code followed by its parameters
 * with their separators (e.g. "$c" reads the clock); the library adds the frame and checksum.
 * The answer's payload, as the register sent it (the echoed code first, or its refusal
 * "#Z..."), is copied into `answer`, which holds `answerSize` bytes (at least 1) with the NUL;
 * 512 bytes hold any answer. The command is neither checked nor decoded and a refusal is still
 * DRAVLIN_DONE: the answer is the caller's to read. The register has 1 s for each byte.
 * Failures: no answer (-10), a bad checksum (-17); an answer that does not fit is copied cut
 * short with DRAVLIN_ERROR_ANSWER_TOO_LONG; a request holding ESC, backslash, XON or XOFF (which
 * would end the frame or start another) is refused with DRAVLIN_ERROR_TEXT_REFUSED and not sent.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSendCommand(const char* request, char* answer, int answerSize);

/* ---- Sales receipt ------------------------------------------------------------------------ */

/*
 * Sets the cashier and register number sent with every receipt the library opens from now on
 * (both empty until set). Only stored: needs no connection and is kept across DravlinConnect and
 * DravlinDisconnect. A text a receipt could not be opened with is refused here with
 * DRAVLIN_ERROR_TEXT_REFUSED, and the ones set before stay.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSetCashier(const char* cashier, const char* registerNumber);

/*
 * Spoilt replies. DravlinSellPLU, DravlinStornoPLU and DravlinPay never guess. Whatever goes wrong
 * once the first byte of the request may have left (a reply with wrong checksum digits, cut short,
 * a single byte, a frame too short to read, an echo that does not match, stray bytes, no reply,
 * bytes without end, the device gone after the write), the library asks the register what
 * happened: a sale or void line either moved the receipt's subtotal by its amount or left it; a
 * payment either closed the receipt and moved the register's turnover (its grand totals) by the
 * receipt's total, or did neither. An answer counts once two reads agree on it; up to 5 reads are
 * made for each while the line stays noisy. The result is then:
 *   DRAVLIN_DONE            the register made it; as if the reply had come.
 *   DRAVLIN_FAILED, -10, -16 or -17 (the spoilt reply's link error)
 *                           the register did not make it: two reads agreed that nothing moved.
 *                           It may be tried again.
 *   DRAVLIN_FAILED, -8 or -9
 *                           the request never left (the write failed before its first byte, or
 *                           the device was already gone): not made.
 *   DRAVLIN_FAILED, DRAVLIN_ERROR_OUTCOME_UNKNOWN
 *                           the register may have done it and could not tell (it kept the line
 *                           noisy, the device went away, the library could not read the receipt
 *                           before, or the receipt changed otherwise than the command would
 *                           change it). A line whose amount rounds to 0.00 never moves the
 *                           subtotal, so a spoilt reply to it always ends here. The line or
 *                           payment may or may not be on the receipt. A point of sale must not
 *                           retry blindly: a retry may sell twice or print a second fiscal
 *                           receipt. Ask the cashier to look at the printed receipt and confirm,
 *                           or read DravlinSubtotal once the line is quiet.
 * A clean line costs nothing extra: the library follows the receipt from the replies to its own
 * commands. It trusts that track only across commands it sent and understood: after
 * DravlinSendCommand, a new DravlinConnect, a refusal 58 or an outcome left unknown, the next
 * sale, void, payment or DravlinGetOpStatus reads the subtotal first (one exchange). The first
 * payment after DravlinConnect or DravlinSendCommand also reads the totalizers once.
 */

/*
 * Sells one line: `name` (1..32 characters), `price` in hundredths, `quantity` in thousandths,
 * tax `rate` 1..9 (the register's rate number), `unit` 0..7 (index into the register's units).
 * Opens a receipt first when none is open. The line amount is price x quantity / 1000, rounded.
 * Refusals include 54 (rate or unit), 60 (amount out of range), 61 (quantity 0 or less), 112
 * (bad name).
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSellPLU(const char* name, int price, int quantity, int rate,
                                            int unit);

/* Voids `quantity` (thousandths) of the earlier lines with this name and price (hundredths). */
DRAVLIN_API int DRAVLIN_CALL DravlinStornoPLU(const char* name, int price, int quantity);

/*
 * The total of the open receipt, in hundredths. 0 also on failure (58 when no receipt is open):
 * DravlinGetLastErrorID() tells a real 0 from a failure.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSubtotal(void);

/*
 * Pays and closes the open receipt: `cash`, `cheque` and `card` in hundredths. Change is given
 * in cash only. Refusal 59 when the amounts do not cover the total, or cheque and card exceed it.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinPay(int cash, int cheque, int card);

/* The register has no drawer command: DRAVLIN_NOT_SUPPORTED. */
DRAVLIN_API int DRAVLIN_CALL DravlinDrawer(void);

/* The register keeps no transaction journal to read out: DRAVLIN_NOT_SUPPORTED. */
DRAVLIN_API int DRAVLIN_CALL DravlinTranReadOut(void);

/* The register keeps no transaction journal to retrieve from: DRAVLIN_NOT_SUPPORTED. */
DRAVLIN_API int DRAVLIN_CALL DravlinTranRetrieve(void);

/* ---- Advertising lines and logo ----------------------------------------------------------- */

/*
 * Reads the seven advertising lines printed below receipts into `line1`..`line7`, each a buffer
 * of DRAVLIN_ADVERT_LINE_SIZE bytes (a longer line is cut to 49 characters), and their
 * double-size flags into `flag1`..`flag7` (0 or 1). All fourteen are always written: on any
 * failure every non-NULL buffer gets an empty line and every non-NULL flag 0.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinAdvertRead(char* line1, char* line2, char* line3, char* line4,
                                               char* line5, char* line6, char* line7,
                                               unsigned char* flag1, unsigned char* flag2,
                                               unsigned char* flag3, unsigned char* flag4,
                                               unsigned char* flag5, unsigned char* flag6,
                                               unsigned char* flag7);

/*
 * Writes the seven advertising lines and their double-size flags. The register refuses (4) a
 * line over 40 characters, or over 20 in double size; nothing is cut here.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinAdvertSet(const char* line1, const char* line2,
                                              const char* line3, const char* line4,
                                              const char* line5, const char* line6,
                                              const char* line7, unsigned char flag1,
                                              unsigned char flag2, unsigned char flag3,
                                              unsigned char flag4, unsigned char flag5,
                                              unsigned char flag6, unsigned char flag7);

/* Fills `*on` with 1 when the advertising lines are printed, else 0 (also on failure). */
DRAVLIN_API int DRAVLIN_CALL DravlinIsAdvertOn(unsigned char* on);

/* Fills `*on` with 1 when the logo is printed, else 0 (also on failure). */
DRAVLIN_API int DRAVLIN_CALL DravlinIsGraphOn(unsigned char* on);

/* Switches the printing of the advertising lines on (nonzero) or off. */
DRAVLIN_API int DRAVLIN_CALL DravlinAdvertOn(unsigned char on);

/* Switches the printing of the logo on (nonzero) or off. */
DRAVLIN_API int DRAVLIN_CALL DravlinGraphicsOn(unsigned char on);

/*
 * Sends logo row `row` (0 .. DRAVLIN_LOGO_MAX_ROWS-1) as exactly DRAVLIN_LOGO_ROW_CHARS hex
 * digits. A row index out of range or a text of another length is DRAVLIN_ERROR_BAD_ARGUMENT;
 * other characters than 0-9, A-F are refused by the register (135).
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSetGraphics(int row, const char* rowText);

/*
 * Ends a logo upload: rows 0 .. `rows`-1, all sent since the last confirm, become the logo.
 * Refusals: 132 for `rows` outside 13..156, 133 when a row of the range was not sent.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinGraphicsConfirm(int rows);

/* ---- Articles (PLU) ----------------------------------------------------------------------- */

/*
 * Programs one article: `name` (1..32 characters, new to the register), `price` in hundredths,
 * tax `rate` 1..9, `unit` 0..7. Refusals include 113 (name exists) and 110 (memory full).
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSendPLU(const char* name, int price, int rate, int unit);

/*
 * Reads every article of the register, in its own order, and writes them to the file `path`
 * (replaced), one line each: name,price,sold,rate,unit CR LF (price in hundredths, sold the
 * quantity sold since the last daily report as the register counts it). An empty
 * database gives an empty file. The file is written only after the whole database was read,
 * and replaced only once the new list is whole on disk (a file "path.part<process id>" beside it
 * is written first).
 * Failures: -19 when the file cannot be written (the old file is then as it was), -16 when the
 * register's answers do not lead to its last article, and the register's status when it refuses
 * a read (no file is written then).
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSavePLU(const char* path);

/* Deletes the article `name`. Refusals: 20 (no such article), 30 (sold since the daily report). */
DRAVLIN_API int DRAVLIN_CALL DravlinErasePLU(const char* name);

/* Deletes every article. Refused (57) while a receipt is open. */
DRAVLIN_API int DRAVLIN_CALL DravlinEraseAllPLU(void);

/* ---- Tax rates and info print ------------------------------------------------------------- */

/*
 * Reads the register's DRAVLIN_VAT_RATES tax rates, in hundredths of a percent (2000 = 20.00%),
 * into `rates`, an array of that many ints, in the register's rate order 1..9. On failure all
 * are 0.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinGetVAT(int* rates);

/*
 * Writes the DRAVLIN_VAT_RATES tax rates of `rates` (hundredths of a percent, 0..10000), dated
 * with the register's own clock, which is read first. Refusals include 94 (a rate out of range)
 * and, on a fiscalized register, 8 (sales since the daily report).
 */
DRAVLIN_API int DRAVLIN_CALL DravlinSetVAT(const int* rates);

/*
 * Prints one free line of at most 40 characters; `style` 0 normal, 1 double width, 2 centred.
 * The first line starts an info print, which DravlinInfoEnd ends.
 */
DRAVLIN_API int DRAVLIN_CALL DravlinInfoPrint(const char* text, int style);

/* Ends an info print (accepted also when none is open). */
DRAVLIN_API int DRAVLIN_CALL DravlinInfoEnd(void);

#ifdef __cplusplus
}
#endif

#endif /* DRAVLIN_DRIVER_H */
