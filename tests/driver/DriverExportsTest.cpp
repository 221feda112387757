// What libDravlin.so offers a program that links or loads it: the 32 entries, nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Compares the shared library with one list of names from two sides: nm must report exactly these
// names as functions, and the dynamic loader must find each of them. An entry added, removed or
// renamed has to be changed here too, and a helper that becomes visible by accident fails the
// first test.
const std::set<std::string> kEntries = {
    "DravlinAdvertOn",   "DravlinAdvertRead",     "DravlinAdvertSet",       "DravlinConnect",
    "DravlinDLLVersion", "DravlinDisconnect",     "DravlinDrawer",          "DravlinEraseAllPLU",
    "DravlinErasePLU",   "DravlinGetLastErrorID", "DravlinGetLastErrorMsg", "DravlinGetOpStatus",
    "DravlinGetStatus",  "DravlinGetVAT",         "DravlinGraphicsConfirm", "DravlinGraphicsOn",
    "DravlinInfoEnd",    "DravlinInfoPrint",      "DravlinIsAdvertOn",      "DravlinIsGraphOn",
    "DravlinPay",        "DravlinSavePLU",        "DravlinSellPLU",         "DravlinSendCommand",
    "DravlinSendPLU",    "DravlinSetCashier",     "DravlinSetGraphics",     "DravlinSetVAT",
    "DravlinStornoPLU",  "DravlinSubtotal",       "DravlinTranReadOut",     "DravlinTranRetrieve"};

// The type is nm's letter, where T stands for a global symbol in the code section.
struct DefinedSymbol {
    char type;
    std::string name;
};

// `nm -D --defined-only`: one "address type name" line for each symbol the library defines in
// its dynamic symbol table.
std::vector<DefinedSymbol> definedDynamicSymbols(const std::string& library) {
    // popen runs the command through a shell, so the quotes keep a path with spaces in one piece.
    const std::string command = std::string(DRAVLIN_NM) + " -D --defined-only '" + library + "'";
    // pclose as the deleter closes the pipe on every way out, exceptions included.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::vector<DefinedSymbol> symbols;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address;
        DefinedSymbol symbol{};
        // A line without all three fields is skipped.
        if (fields >> address >> symbol.type >> symbol.name) {
            symbols.push_back(symbol);
        }
    }
    return symbols;
}

} // namespace

TEST(DriverExportsTest, TheDynamicSymbolTableHoldsTheEntriesAsFunctionsAndNothingElse) {
    const auto symbols = definedDynamicSymbols(DRAVLIN_LIBRARY_PATH);
    std::set<std::string> names;
    for (const auto& symbol : symbols) {
        names.insert(symbol.name);
        EXPECT_EQ(symbol.type, 'T') << symbol.name;
    }
    // The set swallows duplicates, so only the sizes reveal a name that is listed twice.
    EXPECT_EQ(symbols.size(), names.size());
    EXPECT_EQ(names, kEntries);
}

TEST(DriverExportsTest, EveryEntryIsFoundByNameAsTheDemoBindsIt) {
    // RTLD_NOW resolves the library's own undefined symbols at once, so a missing function fails
    // here and not at a later call.
    void* library = dlopen(DRAVLIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto& name : kEntries) {
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    }
    dlclose(library);
}
