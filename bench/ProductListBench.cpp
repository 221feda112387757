// The sale screen's product list with a shop of 100,000 products: reading the file, filling the
// list and filtering it by the first letters of a name must all pass without a pause a user
// notices.
#include "ProductFile.h"
#include "sales/ProductListModel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

constexpr int kProducts = 100000;

// A file of kProducts lines in the shape of the sample shop, with CR LF line ends.
const std::string& productFile() {
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string file = folder.filePath(QStringLiteral("Baza.txt")).toStdString();
        std::ofstream out(file, std::ios::binary);
        // Windows-1250 bytes: Š is 0x8A, ć 0xE6, Č 0xC8.
        static const char* const kKinds[] = {"Kafa mlevena",
                                             "Hleb beli",
                                             "Mleko",
                                             "\x8A"
                                             "e\xE6"
                                             "er",
                                             "\x8A"
                                             "ampon",
                                             "Keks",
                                             "Sok od jabuke",
                                             "\xC8"
                                             "okolada"};
        for (int i = 0; i < kProducts; ++i) {
            out << kKinds[i % 8] << ' ' << i << "g\t8600" << 100000000 + i << '\t' << i % 5000
                << ",99\t" << 1 + i % 2 << "\r\n";
        }
        return file;
    }();
    return path;
}

void loadProducts(benchmark::State& state) {
    std::vector<dravlin::ProductRecord> products;
    for (auto _ : state) {
        dravlin::loadProductFile(products, productFile());
        benchmark::DoNotOptimize(products.data());
    }
}
BENCHMARK(loadProducts)->Unit(benchmark::kMillisecond);

void fillList(benchmark::State& state) {
    std::vector<dravlin::ProductRecord> products;
    dravlin::loadProductFile(products, productFile());
    ProductListModel model;
    for (auto _ : state) {
        model.setProducts(products);
    }
}
BENCHMARK(fillList)->Unit(benchmark::kMillisecond);

void filterList(benchmark::State& state) {
    std::vector<dravlin::ProductRecord> products;
    dravlin::loadProductFile(products, productFile());
    ProductListModel model;
    model.setProducts(products);
    for (auto _ : state) {
        model.filter(QStringLiteral("kaf"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(filterList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
