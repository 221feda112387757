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

// The Dravlin library entries Pellandor calls, one method each, with the arguments in the
// library's order. Texts are the register's bytes; amounts are hundredths, quantities
// thousandths. Results the screens do not read are not returned: a refusal by the register is
// never shown to the user.
class DravlinApi {
public:
    virtual ~DravlinApi() = default;

    virtual bool connect(int port, int bitRate) = 0;
    virtual std::uint8_t readOpStatus() = 0;
    // Copied at once: the library's own buffer is not ours to keep.
    virtual std::string readVersionText() = 0;

    virtual void sellPlu(const std::string& name, std::int32_t price, std::int32_t quantity,
                         std::int32_t rate, std::int32_t unitCode) = 0;
    virtual void voidPlu(const std::string& name, std::int32_t price, std::int32_t quantity) = 0;
    virtual std::int32_t readSubtotal() = 0;
    virtual void pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) = 0;

    virtual AdvertLines readAdvertLines() = 0;
    virtual void writeAdvertLines(const AdvertLines& advert) = 0;
    virtual bool isAdvertOn() = 0;
    virtual bool isGraphOn() = 0;
    virtual void switchAdvert(bool on) = 0;
    virtual void switchGraphics(bool on) = 0;
    virtual void sendLogoRow(int row, const std::string& rowText) = 0;
    virtual void confirmLogo(int rows) = 0;
};
