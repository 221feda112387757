// The sample product file sold on dravlin-sim the way the sale screens sell from it: products
// looked up by barcode, sold under their own name, price and rate, paid, and read off the roll.
#include "Amount.h"
#include "ComPort.h"
#include "EcrSession.h"
#include "ProductFile.h"
#include "RollLines.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace simtest;

namespace {

constexpr int kPort = 8;

// Hundredths times thousandths, back to hundredths half away from zero; all positive here.
std::int32_t lineAmount(std::int32_t price, std::int32_t quantity) {
    return static_cast<std::int32_t>((std::int64_t{price} * quantity + 500) / 1000);
}

const char* rateLetter(std::int32_t rate) {
    static constexpr const char* kLetters[] = {"A", "G", "D", "Dj", "E", "Z", "I", "J", "K"};
    return rate >= 1 && rate <= 9 ? kLetters[rate - 1] : "?";
}

} // namespace

TEST(SampleReceipt, ProductsFromTheSampleFileSellAndPrintWithTheirAmounts) {
    std::vector<dravlin::ProductRecord> products;
    ASSERT_TRUE(dravlin::loadProductFile(products, DRAVLIN_SAMPLE_PRODUCTS));
    // A Windows-1250 name, a half-up rounding at 1.5 kg, and a price written with a comma.
    const struct {
        const char* barcode;
        std::int32_t quantity;
    } sales[] = {{"3850102306954", 2000}, {"8600512857929", 1500}, {"8600029358629", 1000}};

    const auto roll = scratchFile("sample-receipt-roll.txt");
    std::filesystem::remove(roll);
    std::vector<std::pair<const dravlin::ProductRecord*, std::int32_t>> sold;
    std::int32_t total = 0;
    std::int32_t cash = 0;
    {
        SimProcess sim({"--roll", roll.string()});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        ::setenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str(), sim.device().c_str(), 1);
        dravlin::PortSettings settings;
        settings.port = kPort;
        dravlin::ComPort port(settings);
        ASSERT_TRUE(port.open());
        dravlin::EcrSession session(&port);
        ASSERT_EQ(session.logOn(), 0x41);

        session.setReceiptDefaults("1", "Mira");
        for (const auto& sale : sales) {
            const dravlin::ProductRecord* product =
                dravlin::findProductByBarcode(products, sale.barcode);
            ASSERT_NE(product, nullptr) << sale.barcode;
            session.sellLine(product->name, product->price, sale.quantity, product->rate,
                             product->unitCode);
            ASSERT_EQ(dravlin::lastStatus(), 0) << product->name;
            const std::int32_t amount = lineAmount(product->price, sale.quantity);
            sold.emplace_back(product, amount);
            total += amount;
        }
        EXPECT_EQ(session.subtotal(), total);
        cash = (total / 10000 + 1) * 10000;
        EXPECT_TRUE(session.payReceipt(cash, 0, 0)) << dravlin::lastStatus();
        sim.stop();
    }
    const auto lines = readLines(roll);
    std::filesystem::remove(roll);

    std::string printed;
    for (const auto& line : lines) {
        printed += line + "\n";
    }
    for (const auto& [product, amount] : sold) {
        EXPECT_TRUE(
            hasLine(lines, product->name,
                    " " + dravlin::formatAmount(amount, 2) + " " + rateLetter(product->rate)))
            << product->name << "\n"
            << printed;
    }
    EXPECT_TRUE(hasLine(lines, "UKUPNO ", " " + dravlin::formatAmount(total, 2))) << printed;
    EXPECT_TRUE(hasLine(lines, "Kusur ", " " + dravlin::formatAmount(cash - total, 2))) << printed;
}
