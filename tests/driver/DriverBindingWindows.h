/*
 * DriverOnSim.c on Windows binds Dravlin.dll as a Windows point of sale does: LoadLibrary from the
 * program's own folder (never the working folder), then GetProcAddress for all 32 entries. The
 * entries the program calls are then reached through pointers under their own names.
 */
#ifndef DRIVER_BINDING_WINDOWS_H
#define DRIVER_BINDING_WINDOWS_H

#include "Dravlin.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char* const kDravlinEntries[] = {
    "DravlinAdvertOn",   "DravlinAdvertRead",     "DravlinAdvertSet",       "DravlinConnect",
    "DravlinDLLVersion", "DravlinDisconnect",     "DravlinDrawer",          "DravlinEraseAllPLU",
    "DravlinErasePLU",   "DravlinGetLastErrorID", "DravlinGetLastErrorMsg", "DravlinGetOpStatus",
    "DravlinGetStatus",  "DravlinGetVAT",         "DravlinGraphicsConfirm", "DravlinGraphicsOn",
    "DravlinInfoEnd",    "DravlinInfoPrint",      "DravlinIsAdvertOn",      "DravlinIsGraphOn",
    "DravlinPay",        "DravlinSavePLU",        "DravlinSellPLU",         "DravlinSendCommand",
    "DravlinSendPLU",    "DravlinSetCashier",     "DravlinSetGraphics",     "DravlinSetVAT",
    "DravlinStornoPLU",  "DravlinSubtotal",       "DravlinTranReadOut",     "DravlinTranRetrieve"};

static unsigned char(DRAVLIN_CALL* boundConnect)(int, int);
static int(DRAVLIN_CALL* boundDisconnect)(void);
static unsigned char(DRAVLIN_CALL* boundGetOpStatus)(void);
static const char*(DRAVLIN_CALL* boundDLLVersion)(void);
static int(DRAVLIN_CALL* boundGetLastErrorID)(void);
static const char*(DRAVLIN_CALL* boundGetLastErrorMsg)(void);
static int(DRAVLIN_CALL* boundSellPLU)(const char*, int, int, int, int);
static int(DRAVLIN_CALL* boundSubtotal)(void);
static int(DRAVLIN_CALL* boundPay)(int, int, int);

/* The address of an entry as the function pointer it is (C has no cast between the two kinds of
   pointer, so the bytes are copied). */
#define DRIVER_BIND(library, pointer, name)                                                        \
    do {                                                                                           \
        FARPROC address = GetProcAddress(library, name);                                           \
        memcpy(&(pointer), &address, sizeof(pointer));                                             \
    } while (0)

/* 1 when Dravlin.dll beside the program is loaded with every entry; else says why on stderr. */
static int bindDravlin(void) {
    char path[MAX_PATH];
    char* slash;
    HMODULE library;
    size_t i;
    const DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    if (length == 0 || length >= sizeof path || (slash = strrchr(path, '\\')) == NULL ||
        (size_t)(slash + 1 - path) + sizeof "Dravlin.dll" > sizeof path) {
        fprintf(stderr, "FAILED: the program's own folder is not known\n");
        return 0;
    }
    strcpy(slash + 1, "Dravlin.dll");
    library = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == NULL) {
        fprintf(stderr, "FAILED: cannot load %s (error %lu)\n", path, GetLastError());
        return 0;
    }
    for (i = 0; i < sizeof kDravlinEntries / sizeof kDravlinEntries[0]; ++i) {
        if (GetProcAddress(library, kDravlinEntries[i]) == NULL) {
            fprintf(stderr, "FAILED: %s has no entry %s\n", path, kDravlinEntries[i]);
            FreeLibrary(library);
            return 0;
        }
    }
    DRIVER_BIND(library, boundConnect, "DravlinConnect");
    DRIVER_BIND(library, boundDisconnect, "DravlinDisconnect");
    DRIVER_BIND(library, boundGetOpStatus, "DravlinGetOpStatus");
    DRIVER_BIND(library, boundDLLVersion, "DravlinDLLVersion");
    DRIVER_BIND(library, boundGetLastErrorID, "DravlinGetLastErrorID");
    DRIVER_BIND(library, boundGetLastErrorMsg, "DravlinGetLastErrorMsg");
    DRIVER_BIND(library, boundSellPLU, "DravlinSellPLU");
    DRIVER_BIND(library, boundSubtotal, "DravlinSubtotal");
    DRIVER_BIND(library, boundPay, "DravlinPay");
    return 1;
}

#define DravlinConnect boundConnect
#define DravlinDisconnect boundDisconnect
#define DravlinGetOpStatus boundGetOpStatus
#define DravlinDLLVersion boundDLLVersion
#define DravlinGetLastErrorID boundGetLastErrorID
#define DravlinGetLastErrorMsg boundGetLastErrorMsg
#define DravlinSellPLU boundSellPLU
#define DravlinSubtotal boundSubtotal
#define DravlinPay boundPay

#endif
