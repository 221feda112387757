// The sale screen's product list with shops of 10,000, 100,000 and 1,000,000 products: reading
// the file, filling the list and filtering it by the first letters of a name must all grow no
// faster than the shop, and a keystroke in the name field must pass without a pause a user
// notices. Each figure is fitted to O(N): the fit's coefficient is the cost a product, and a small
// RMS says the cost is linear.
#include "ProductFile.h"
#include "ProductListModel.h"
#include "ShellFixture.h"
#include "sales/CProdajaDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>

namespace {

// A file of count lines in the shape of the sample shop, with CR LF line ends.
const std::string& productFile(int count) {
    static QTemporaryDir folder;
    static std::map<int, std::string> files;
    std::string& path = files[count];
    if (path.empty()) {
        path = folder.filePath(QStringLiteral("Baza%1.txt").arg(count)).toStdString();
        std::ofstream out(path, std::ios::binary);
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
        for (int i = 0; i < count; ++i) {
            out << kKinds[i % 8] << ' ' << i << "g\t8600" << 100000000 + i << '\t' << i % 5000
                << ",99\t" << 1 + i % 2 << "\r\n";
        }
    }
    return path;
}

void perProduct(benchmark::State& state) {
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void loadProducts(benchmark::State& state) {
    const std::string& file = productFile(static_cast<int>(state.range(0)));
    std::vector<dravlin::ProductRecord> products;
    for (auto _ : state) {
        dravlin::loadProductFile(file, products);
        benchmark::DoNotOptimize(products.data());
    }
    perProduct(state);
}

void fillList(benchmark::State& state) {
    std::vector<dravlin::ProductRecord> products;
    dravlin::loadProductFile(productFile(static_cast<int>(state.range(0))), products);
    ProductListModel model;
    for (auto _ : state) {
        model.setProducts(products);
    }
    perProduct(state);
}

void filterList(benchmark::State& state) {
    std::vector<dravlin::ProductRecord> products;
    dravlin::loadProductFile(productFile(static_cast<int>(state.range(0))), products);
    ProductListModel model;
    model.setProducts(products);
    for (auto _ : state) {
        model.filter(QStringLiteral("kaf"));
        benchmark::DoNotOptimize(model.rowCount());
    }
    perProduct(state);
}

// The screen as a user opens it: the file read, the list filled, shown and painted.
void openSaleScreen(benchmark::State& state) {
    const std::string& file = productFile(static_cast<int>(state.range(0)));
    ShellFixture shell;
    for (auto _ : state) {
        CProdajaDlg screen(shell.window->screenContext(), shell.window.get(), file);
        screen.show();
        screen.open();
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen.listModel().rowCount());
    }
    perProduct(state);
}

// One keystroke in the name field with three letters typed: the list is filtered again and
// painted. A letter and a backspace in turn, so every keystroke filters.
void saleScreenKeystroke(benchmark::State& state) {
    const std::string& file = productFile(static_cast<int>(state.range(0)));
    ShellFixture shell;
    CProdajaDlg screen(shell.window->screenContext(), shell.window.get(), file);
    screen.show();
    screen.open();
    auto* name = screen.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QTest::keyClicks(name, QStringLiteral("kaf"));
    QApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(name, typed ? Qt::Key_Backspace : Qt::Key_A);
        typed = !typed;
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen.listModel().rowCount());
    }
    if (screen.listModel().rowCount() == 0) {
        state.SkipWithError("the filter kept nothing");
    }
    perProduct(state);
}

constexpr int kShops[] = {10'000, 100'000, 1'000'000};

void shops(benchmark::internal::Benchmark* b) {
    for (const int products : kShops) {
        b->Arg(products);
    }
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(loadProducts)->Apply(shops);
BENCHMARK(fillList)->Apply(shops);
BENCHMARK(filterList)->Apply(shops);
BENCHMARK(openSaleScreen)->Apply(shops);
BENCHMARK(saleScreenKeystroke)->Apply(shops);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
