// parseAmount and formatAmount. Input: one byte for the decimals (also outside 0..9, which the
// helpers clamp), then the text.
#include "Amount.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int decimals = static_cast<int>(data[0] % 16) - 3;
    const std::string text = fuzz::asText(data + 1, size - 1);

    // Signs are skipped, so no text gives a negative amount.
    const std::int32_t value = dravlin::parseAmount(text, decimals);
    fuzz::require(value >= 0);
    // What formatAmount shows reads back as the same amount.
    fuzz::require(dravlin::parseAmount(dravlin::formatAmount(value, decimals), decimals) == value);
    // Negative amounts print with the sign in front of the whole.
    if (value > 0) {
        fuzz::require(dravlin::formatAmount(-value, decimals) ==
                      "-" + dravlin::formatAmount(value, decimals));
    }
    return 0;
}
