#pragma once

#include "ProductFile.h"
#include "ProductListModel.h"
#include "SaleRules.h"
#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class CProdajaDlg;
}

// The tester's point of sale: products of the product file, picked by barcode or from the list,
// sold or voided on the register one line at a time, subtotal and payment. It keeps no receipt of
// its own (the session does), so a receipt left open goes on in the next screen that sells. Built
// at each opening; the product file is read as it opens.
class CProdajaDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString name; // also the list's filter
        QString barcode;
        QString cash;
        QString card;
        QString cheque;
        QString quantity;
        bool voidFlag = false;
    };

    // productFile: where the products come from; the program reads the file beside its working
    // folder.
    explicit CProdajaDlg(ScreenContext context, QWidget* parent = nullptr,
                         std::string productFile = dravlin::kProductFilePath);
    ~CProdajaDlg() override;

    // What the screen does as it opens: reads the product file (a file that cannot be opened is
    // reported and leaves the list empty) and lists every product.
    void open();

    void takeOver();
    void showFields();

    const std::vector<dravlin::ProductRecord>& products() const { return products_; }
    const ProductListModel& listModel() const { return model_; }

    Fields fields;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillProductList();
    void sizeColumns();
    void sellByBarcode();
    void sellFromList();
    void send(const dravlin::SaleLine& line);
    void pickRow();
    void lookUpBarcode();
    void nameEdited();
    void voidClicked();
    void subtotal();
    void pay();
    void focusBarcode();
    void showSellCaption();
    // Takes over the fields and puts the selected row's name and barcode into them; the row, or
    // -1 when none is selected.
    int takeSelectedRow();

    ScreenContext context_;
    std::string productFile_;
    std::unique_ptr<Ui::CProdajaDlg> ui_;
    std::vector<dravlin::ProductRecord> products_;
    ProductListModel model_;
};
