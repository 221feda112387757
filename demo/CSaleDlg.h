#pragma once

#include "ProductFile.h"
#include "ProductListModel.h"
#include "SaleRules.h"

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
class CSaleDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString name; // also the list's filter
        QString barcode;
        QString quantity;
        QString cash;
        QString card;
        QString cheque;
        bool voidFlag = false;
    };

    explicit CSaleDlg(DemoPrompts& prompts, QWidget* parent = nullptr);
    ~CSaleDlg() override;

    // The start-up's steps on the screen, in its order. The library stays the caller's; until it
    // is set, an action that needs it says so and does nothing.
    void addAboutEntry();
    void setLibrary(DravlinApi* library) { library_ = library; }
    void loadProducts(const std::string& path);
    void refillList();

    void takeOver();
    void showFields();

    const std::vector<dravlin::ProductRecord>& products() const { return products_; }
    const ProductListModel& listModel() const { return model_; }
    // What the window says of the last sale, void, payment or subtotal that failed; empty once
    // one succeeded.
    QString outcomeLine() const;
    static QString outcomeText(const QString& failed, const LibraryError& error);

    Fields fields;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void sizeColumns();
    void nameEdited();
    void pickRow();
    void sellByBarcode();
    void sellFromList();
    void send(DravlinApi& library, const dravlin::SaleLine& line);
    void tellOutcome(DravlinApi& library, bool done, const QString& failed);
    void tellFailure(const QString& failed, const LibraryError& error);
    void clearOutcome();
    void subtotal();
    void pay();
    void openAdverts();
    void openAbout();
    void focusBarcode();
    // Takes over the fields and puts the selected row's name and barcode into them; the row, or
    // -1 when none is selected.
    int takeSelectedRow();
    // The library, or nullptr after telling the user that none is bound.
    DravlinApi* boundLibrary();

    DemoPrompts& prompts_;
    DravlinApi* library_ = nullptr;
    std::unique_ptr<Ui::CSaleDlg> ui_;
    QMenu* infoMenu_ = nullptr;
    std::vector<dravlin::ProductRecord> products_;
    ProductListModel model_;
};
