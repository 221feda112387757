/*
 * Binds the Dravlin library at run time and passes DravlinApi calls on to it through a table of
 * typed entry addresses. bind() opens the library, fills the table and constructs an object only
 * when no address is missing, so the methods call through the table without checking for null. The
 * handle and the table then belong to the object until its destructor releases the library. On the
 * way the methods translate between the two sides: result codes and flag bytes become bool,
 * strings go in as C texts, and texts coming back are copied into std::string.
 */
#include "DravlinLibrary.h"

#include "Dravlin.h"
#include "LibraryLoader.h"

#include <vector>

// decltype takes each pointer's type from the declaration in Dravlin.h without needing the
// function at link time, so a call here that no longer fits a changed header fails to compile. A
// field needs its partner line in lookUpAll(): without it the pointer stays null, bind() does not
// notice, and the first call through it goes to address zero.
struct DravlinLibrary::Entries {
    decltype(&::DravlinConnect) DravlinConnect = nullptr;
    decltype(&::DravlinDisconnect) DravlinDisconnect = nullptr;
    decltype(&::DravlinGetOpStatus) DravlinGetOpStatus = nullptr;
    decltype(&::DravlinDLLVersion) DravlinDLLVersion = nullptr;
    decltype(&::DravlinGetLastErrorID) DravlinGetLastErrorID = nullptr;
    decltype(&::DravlinGetLastErrorMsg) DravlinGetLastErrorMsg = nullptr;
    decltype(&::DravlinGetStatus) DravlinGetStatus = nullptr;
    decltype(&::DravlinSendCommand) DravlinSendCommand = nullptr;
    decltype(&::DravlinSetCashier) DravlinSetCashier = nullptr;
    decltype(&::DravlinSellPLU) DravlinSellPLU = nullptr;
    decltype(&::DravlinStornoPLU) DravlinStornoPLU = nullptr;
    decltype(&::DravlinSubtotal) DravlinSubtotal = nullptr;
    decltype(&::DravlinPay) DravlinPay = nullptr;
    decltype(&::DravlinDrawer) DravlinDrawer = nullptr;
    decltype(&::DravlinTranReadOut) DravlinTranReadOut = nullptr;
    decltype(&::DravlinTranRetrieve) DravlinTranRetrieve = nullptr;
    decltype(&::DravlinAdvertRead) DravlinAdvertRead = nullptr;
    decltype(&::DravlinAdvertSet) DravlinAdvertSet = nullptr;
    decltype(&::DravlinIsAdvertOn) DravlinIsAdvertOn = nullptr;
    decltype(&::DravlinIsGraphOn) DravlinIsGraphOn = nullptr;
    decltype(&::DravlinAdvertOn) DravlinAdvertOn = nullptr;
    decltype(&::DravlinGraphicsOn) DravlinGraphicsOn = nullptr;
    decltype(&::DravlinSetGraphics) DravlinSetGraphics = nullptr;
    decltype(&::DravlinGraphicsConfirm) DravlinGraphicsConfirm = nullptr;
    decltype(&::DravlinSendPLU) DravlinSendPLU = nullptr;
    decltype(&::DravlinSavePLU) DravlinSavePLU = nullptr;
    decltype(&::DravlinErasePLU) DravlinErasePLU = nullptr;
    decltype(&::DravlinEraseAllPLU) DravlinEraseAllPLU = nullptr;
    decltype(&::DravlinGetVAT) DravlinGetVAT = nullptr;
    decltype(&::DravlinSetVAT) DravlinSetVAT = nullptr;
    decltype(&::DravlinInfoPrint) DravlinInfoPrint = nullptr;
    decltype(&::DravlinInfoEnd) DravlinInfoEnd = nullptr;
};

namespace {

// Entry is deduced from the field, so the untyped address gets that field's signature. The cast
// checks nothing: header and loaded library must agree on the arguments. A null address is stored
// as well, and its name noted for bind() to report.
template <typename Entry>
void lookUp(void* handle, const char* name, Entry& entry, std::vector<std::string>& missing) {
    void* address = findEntry(handle, name);
    entry = reinterpret_cast<Entry>(address);
    if (!address) {
        missing.emplace_back(name);
    }
}

// Every name is looked up, so the failure names all that are missing at once.
std::vector<std::string> lookUpAll(void* handle, DravlinLibrary::Entries& entries) {
    std::vector<std::string> missing;
// One name serves as both the looked-up text and the field: DRAVLIN_LOOK_UP(DravlinPay) searches
// for "DravlinPay" and stores it in entries.DravlinPay. The two cannot drift apart, and a name
// without a field does not compile.
#define DRAVLIN_LOOK_UP(name) lookUp(handle, #name, entries.name, missing)
    DRAVLIN_LOOK_UP(DravlinConnect);
    DRAVLIN_LOOK_UP(DravlinDisconnect);
    DRAVLIN_LOOK_UP(DravlinGetOpStatus);
    DRAVLIN_LOOK_UP(DravlinDLLVersion);
    DRAVLIN_LOOK_UP(DravlinGetLastErrorID);
    DRAVLIN_LOOK_UP(DravlinGetLastErrorMsg);
    DRAVLIN_LOOK_UP(DravlinGetStatus);
    DRAVLIN_LOOK_UP(DravlinSendCommand);
    DRAVLIN_LOOK_UP(DravlinSetCashier);
    DRAVLIN_LOOK_UP(DravlinSellPLU);
    DRAVLIN_LOOK_UP(DravlinStornoPLU);
    DRAVLIN_LOOK_UP(DravlinSubtotal);
    DRAVLIN_LOOK_UP(DravlinPay);
    DRAVLIN_LOOK_UP(DravlinDrawer);
    DRAVLIN_LOOK_UP(DravlinTranReadOut);
    DRAVLIN_LOOK_UP(DravlinTranRetrieve);
    DRAVLIN_LOOK_UP(DravlinAdvertRead);
    DRAVLIN_LOOK_UP(DravlinAdvertSet);
    DRAVLIN_LOOK_UP(DravlinIsAdvertOn);
    DRAVLIN_LOOK_UP(DravlinIsGraphOn);
    DRAVLIN_LOOK_UP(DravlinAdvertOn);
    DRAVLIN_LOOK_UP(DravlinGraphicsOn);
    DRAVLIN_LOOK_UP(DravlinSetGraphics);
    DRAVLIN_LOOK_UP(DravlinGraphicsConfirm);
    DRAVLIN_LOOK_UP(DravlinSendPLU);
    DRAVLIN_LOOK_UP(DravlinSavePLU);
    DRAVLIN_LOOK_UP(DravlinErasePLU);
    DRAVLIN_LOOK_UP(DravlinEraseAllPLU);
    DRAVLIN_LOOK_UP(DravlinGetVAT);
    DRAVLIN_LOOK_UP(DravlinSetVAT);
    DRAVLIN_LOOK_UP(DravlinInfoPrint);
    DRAVLIN_LOOK_UP(DravlinInfoEnd);
#undef DRAVLIN_LOOK_UP
    return missing;
}

// The library takes its flags as unsigned char, so a bool goes over as exactly 1 or 0.
unsigned char flagByte(bool on) {
    return on ? 1 : 0;
}

} // namespace

// Until the constructor has taken the handle, this function owns it and has to release it on the
// way out when entries are missing.
std::unique_ptr<DravlinLibrary> DravlinLibrary::bind(const LibraryPlaces& places,
                                                     std::string& failure) {
    void* handle = openDravlinLibrary(places, failure);
    // openDravlinLibrary() has already put the reason in failure.
    if (!handle) {
        return nullptr;
    }
    auto entries = std::make_unique<Entries>();
    const std::vector<std::string> missing = lookUpAll(handle, *entries);
    if (!missing.empty()) {
        // With DravlinPay and DravlinDrawer missing on Linux, this builds "libDravlin.so lacks
        // DravlinDrawer DravlinPay" in whatever order lookUpAll() met them, here DravlinPay first.
        failure = std::string(kDravlinFileName) + " lacks";
        for (const std::string& name : missing) {
            failure += " " + name;
        }
        // No object exists yet whose destructor would do this. The addresses already found become
        // invalid here, and the table holding them goes with the return.
        releaseLibrary(handle);
        return nullptr;
    }
    // A plain new, because std::make_unique cannot reach the private constructor.
    return std::unique_ptr<DravlinLibrary>(new DravlinLibrary(handle, std::move(entries)));
}

// Takes over the handle and expects a table with no null address; bind() sees to both.
DravlinLibrary::DravlinLibrary(void* handle, std::unique_ptr<Entries> entries)
    : handle_(handle), entries_(std::move(entries)) {}

// Once the library is released the addresses in entries_ may no longer be called, so anything that
// needs an entry has to come before this call.
DravlinLibrary::~DravlinLibrary() {
    releaseLibrary(handle_);
}

// Success here is any nonzero result, unlike the sale calls below, which compare with
// DRAVLIN_DONE.
bool DravlinLibrary::connect(int port, int bitRate) {
    return entries_->DravlinConnect(port, bitRate) != 0;
}

std::uint8_t DravlinLibrary::readOpStatus() {
    return entries_->DravlinGetOpStatus();
}

std::string DravlinLibrary::readVersionText() {
    const char* text = entries_->DravlinDLLVersion();
    // A std::string must not be built from a null pointer, so a missing text becomes an empty one.
    return text ? text : "";
}

// Only DRAVLIN_DONE counts as sold; every other result is false, and the caller then asks
// lastError() for the reason. The name is passed as a C text, so it would end at an embedded zero
// byte.
bool DravlinLibrary::sellPlu(const std::string& name, std::int32_t price, std::int32_t quantity,
                             std::int32_t rate, std::int32_t unitCode) {
    return entries_->DravlinSellPLU(name.c_str(), price, quantity, rate, unitCode) == DRAVLIN_DONE;
}

bool DravlinLibrary::voidPlu(const std::string& name, std::int32_t price, std::int32_t quantity) {
    return entries_->DravlinStornoPLU(name.c_str(), price, quantity) == DRAVLIN_DONE;
}

// The number is passed on unjudged. CSaleDlg::subtotal() calls lastError() straight afterwards and
// uses the total only when the code is 0.
std::int32_t DravlinLibrary::readSubtotal() {
    return entries_->DravlinSubtotal();
}

bool DravlinLibrary::pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) {
    return entries_->DravlinPay(cash, cheque, card) == DRAVLIN_DONE;
}

// The code decides: the message is fetched only when it is nonzero, so a result with code 0 has an
// empty text.
LibraryError DravlinLibrary::lastError() {
    LibraryError error;
    error.code = entries_->DravlinGetLastErrorID();
    if (error.code != 0) {
        const char* text = entries_->DravlinGetLastErrorMsg();
        error.text = text ? text : "";
    }
    return error;
}

AdvertLines DravlinLibrary::readAdvertLines() {
    // Cleared and cut at the last byte, so a library that fills less still leaves texts.
    char lines[AdvertLines::kCount][DRAVLIN_ADVERT_LINE_SIZE] = {};
    // Zeroed first, so a flag the library does not write reads as normal size.
    unsigned char flags[AdvertLines::kCount] = {};
    // The entry fills the caller's memory: seven line buffers of DRAVLIN_ADVERT_LINE_SIZE bytes
    // each, then seven flags in the same order.
    entries_->DravlinAdvertRead(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5],
                                lines[6], &flags[0], &flags[1], &flags[2], &flags[3], &flags[4],
                                &flags[5], &flags[6]);
    AdvertLines advert;
    for (std::size_t i = 0; i < AdvertLines::kCount; ++i) {
        lines[i][DRAVLIN_ADVERT_LINE_SIZE - 1] = '\0';
        advert.lines[i] = lines[i];
        advert.doubleSize[i] = flags[i] != 0;
    }
    return advert;
}

// All seven lines and flags go in a single call, so changing one line means supplying the other
// six too. The text pointers belong to advert and are good only while it lives unchanged.
void DravlinLibrary::writeAdvertLines(const AdvertLines& advert) {
    const auto& text = advert.lines;
    const auto& wide = advert.doubleSize;
    entries_->DravlinAdvertSet(text[0].c_str(), text[1].c_str(), text[2].c_str(), text[3].c_str(),
                               text[4].c_str(), text[5].c_str(), text[6].c_str(), flagByte(wide[0]),
                               flagByte(wide[1]), flagByte(wide[2]), flagByte(wide[3]),
                               flagByte(wide[4]), flagByte(wide[5]), flagByte(wide[6]));
}

bool DravlinLibrary::isAdvertOn() {
    // The answer comes back through the pointer; starting from 0 makes it "off" when the library
    // writes nothing.
    unsigned char on = 0;
    entries_->DravlinIsAdvertOn(&on);
    return on != 0;
}

bool DravlinLibrary::isGraphOn() {
    unsigned char on = 0;
    entries_->DravlinIsGraphOn(&on);
    return on != 0;
}

void DravlinLibrary::switchAdvert(bool on) {
    entries_->DravlinAdvertOn(flagByte(on));
}

void DravlinLibrary::switchGraphics(bool on) {
    entries_->DravlinGraphicsOn(flagByte(on));
}

// The row number is passed on as given; CAdvDlg::sendLogo() counts from 0 and calls confirmLogo()
// after the last row.
void DravlinLibrary::sendLogoRow(int row, const std::string& rowText) {
    entries_->DravlinSetGraphics(row, rowText.c_str());
}

// Takes the number of rows, not the last index: after rows 0 to 99 it is 100.
void DravlinLibrary::confirmLogo(int rows) {
    entries_->DravlinGraphicsConfirm(rows);
}
