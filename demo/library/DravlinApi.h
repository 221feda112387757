#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The seven advertising lines printed below a receipt and their double-size flags.
struct AdvertLines {
    static constexpr std::size_t kCount = 7;
    std::array<std::string, kCount> lines; // bytes as the register keeps them (Windows-1250)
    std::array<bool, kCount> doubleSize{};
};

// Why the library's last call failed, as DravlinGetLastErrorID and DravlinGetLastErrorMsg say;
// code 0 when it did not.
struct LibraryError {
    int code = 0;
    std::string text; // Windows-1250, as the library gives it
};

// The Dravlin library entries Pellandor calls, one method each, with the arguments in the
// library's order. Texts are the register's bytes; amounts are hundredths, quantities
// thousandths. A sale, void or payment says whether the library reports it done; lastError()
// then says why not, which the cashier must see: a line that failed, or whose outcome is
// unknown, must never look sold.
class DravlinApi {
public:
    virtual ~DravlinApi() = default;

    virtual bool connect(int port, int bitRate) = 0;
    virtual std::uint8_t readOpStatus() = 0;
    // Copied at once: the library's own buffer is not ours to keep.
    virtual std::string readVersionText() = 0;

    virtual bool sellPlu(const std::string& name, std::int32_t price, std::int32_t quantity,
                         std::int32_t rate, std::int32_t unitCode) = 0;
    virtual bool voidPlu(const std::string& name, std::int32_t price, std::int32_t quantity) = 0;
    // 0 also on failure: lastError() tells a real 0 from one.
    virtual std::int32_t readSubtotal() = 0;
    virtual bool pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) = 0;
    virtual LibraryError lastError() = 0;

    virtual AdvertLines readAdvertLines() = 0;
    virtual void writeAdvertLines(const AdvertLines& advert) = 0;
    virtual bool isAdvertOn() = 0;
    virtual bool isGraphOn() = 0;
    virtual void switchAdvert(bool on) = 0;
    virtual void switchGraphics(bool on) = 0;
    virtual void sendLogoRow(int row, const std::string& rowText) = 0;
    virtual void confirmLogo(int rows) = 0;
};
