#pragma once

#include "ProductFile.h"
#include "ProductListModel.h"
#include "SaleScreenCore.h"
#include "SaleSender.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class DemoPrompts;
class DravlinApi;
struct LibraryError;
class QAction;
class QMenu;

namespace Ui {
class CSaleDlg;
}

// Pellandor's one main window: the products of the product file, sold or voided on the register
// one line at a time through the Dravlin library, the subtotal and the payment. The register keeps
// the receipt; the screen keeps nothing of it.
class CSaleDlg : public QDialog, private SaleSender {
    Q_OBJECT
public:
    explicit CSaleDlg(DemoPrompts& prompts, QWidget* parent = nullptr);
    ~CSaleDlg() override;

    // The start-up's steps on the screen, in its order. The library stays the caller's; until it
    // is set, an action that needs it says so and does nothing.
    void addAboutEntry();
    void setLibrary(DravlinApi* library) { library_ = library; }
    void loadProducts(const std::string& path) { sale_->loadProducts(path); }
    void refillList() { sale_->refill(); }

    const std::vector<dravlin::ProductRecord>& products() const { return sale_->products(); }
    const ProductListModel& listModel() const { return sale_->listModel(); }
    SaleFields& fields() { return sale_->fields; }
    // What the window says of the last sale, void, payment or subtotal that failed; empty once
    // one succeeded.
    QString outcomeLine() const;
    static QString outcomeText(const QString& failed, const LibraryError& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Through the library: asks nothing of a library that is not bound, and says a failure in the
    // window.
    bool canSend() override;
    void sendLine(const dravlin::SaleLine& line) override;
    void pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) override;
    void refuseName(const dravlin::TextFieldError& error) override;

    void buildMenu();
    void tellOutcome(DravlinApi& library, bool done, const QString& failed);
    void tellFailure(const QString& failed, const LibraryError& error);
    void clearOutcome();
    void subtotal();
    void openAdverts();
    void openAbout();
    // The library, or nullptr after telling the user that none is bound.
    DravlinApi* boundLibrary();

    DemoPrompts& prompts_;
    DravlinApi* library_ = nullptr;
    std::unique_ptr<Ui::CSaleDlg> ui_;
    std::unique_ptr<SaleScreenCore> sale_;
    QMenu* infoMenu_ = nullptr;
};
