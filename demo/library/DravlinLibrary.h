#pragma once

#include "DravlinApi.h"
#include "LibrarySearch.h"

#include <memory>
#include <string>

// libDravlin.so bound at run time with all 32 of its entries; the ones Pellandor calls go
// through DravlinApi. Released when this goes, which for the program is at its end.
class DravlinLibrary final : public DravlinApi {
public:
    struct Entries; // the 32 entry addresses

    // The library from the first place that offers one, or nullptr when it cannot be loaded or
    // lacks any entry (then it is released again); failure says why, for the terminal.
    static std::unique_ptr<DravlinLibrary> bind(const LibraryPlaces& places, std::string& failure);

    ~DravlinLibrary() override;
    DravlinLibrary(const DravlinLibrary&) = delete;
    DravlinLibrary& operator=(const DravlinLibrary&) = delete;

    bool connect(int port, int bitRate) override;
    std::uint8_t readOpStatus() override;
    std::string readVersionText() override;
    bool sellPlu(const std::string& name, std::int32_t price, std::int32_t quantity,
                 std::int32_t rate, std::int32_t unitCode) override;
    bool voidPlu(const std::string& name, std::int32_t price, std::int32_t quantity) override;
    std::int32_t readSubtotal() override;
    bool pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) override;
    LibraryError lastError() override;
    AdvertLines readAdvertLines() override;
    void writeAdvertLines(const AdvertLines& advert) override;
    bool isAdvertOn() override;
    bool isGraphOn() override;
    void switchAdvert(bool on) override;
    void switchGraphics(bool on) override;
    void sendLogoRow(int row, const std::string& rowText) override;
    void confirmLogo(int rows) override;

private:
    DravlinLibrary(void* handle, std::unique_ptr<Entries> entries);

    void* handle_;
    std::unique_ptr<Entries> entries_;
};
