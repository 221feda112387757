// The sample product file sold on dravlin-sim the way the sale screens sell from it: products
// looked up by barcode, sold under their own name, price and rate, paid, and read off the roll.
#include "ComPort.h"
#include "EcrSession.h"
#include "ProductFile.h"
#include "RollLines.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace simtest;

namespace {

constexpr int kSampleReceiptPort = 8;

} // namespace

TEST(SampleReceipt, ProductsFromTheSampleFileSellAndPrintWithTheirAmounts) {
    std::vector<dravlin::ProductRecord> products;
    ASSERT_TRUE(dravlin::loadProductFile(DRAVLIN_SAMPLE_PRODUCTS, products));
    // A Windows-1250 name, a half-up rounding at 1.5 kg, and a price written with a comma; each
    // with the line the roll must print.
    const struct {
        const char* barcode;
        std::int32_t quantity;
        const char* name;
        const char* printedEnd;
    } sales[] = {
        {"3850102306954", 2000, "\xC8okolada mle\xE8na 100g", " 299.98 A"}, // 2 x 149.99
        {"8600512857929", 1500, "Sir trapist kg", " 1649.99 G"},            // 1.5 x 1099.99
        {"8600029358629", 1000,
         "\x8A"
         "e\xE6"
         "er kristal 1kg",
         " 119.99 G"},
    };

    const auto roll = scratchFile("sample-receipt-roll.txt");
    std::filesystem::remove(roll);
    {
        SimProcess sim({"--roll", roll.string()});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        ::setenv(("DRAVLIN_COM" + std::to_string(kSampleReceiptPort)).c_str(), sim.device().c_str(),
                 1);
        dravlin::PortSettings settings;
        settings.port = kSampleReceiptPort;
        dravlin::ComPort port(settings);
        ASSERT_TRUE(port.open());
        dravlin::EcrSession session(&port);
        ASSERT_EQ(session.logOn(), 0x41);

        session.setReceiptDefaults("1", "Mira");
        for (const auto& sale : sales) {
            const dravlin::ProductRecord* product =
                dravlin::findProductByBarcode(products, sale.barcode);
            ASSERT_NE(product, nullptr) << sale.barcode;
            EXPECT_EQ(product->name, sale.name);
            session.sellLine(product->name, product->price, sale.quantity, product->rate,
                             product->unitCode);
            ASSERT_EQ(dravlin::processLastStatus(), 0) << product->name;
        }
        EXPECT_EQ(session.subtotal(), 206996);
        EXPECT_TRUE(session.payReceipt(210000, 0, 0)) << dravlin::processLastStatus();
        sim.stop();
    }
    const auto lines = readLines(roll);
    std::filesystem::remove(roll);

    std::string printed;
    for (const auto& line : lines) {
        printed += line + "\n";
    }
    for (const auto& sale : sales) {
        EXPECT_TRUE(hasLine(lines, sale.name, sale.printedEnd)) << sale.name << "\n" << printed;
    }
    EXPECT_TRUE(hasLine(lines, "UKUPNO ", " 2069.96")) << printed;
    EXPECT_TRUE(hasLine(lines, "Kusur ", " 30.04")) << printed;
}
