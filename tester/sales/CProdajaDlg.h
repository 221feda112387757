#pragma once

#include "ProductFile.h"
#include "ProductListModel.h"
#include "SaleScreenCore.h"
#include "SaleSender.h"
#include "screens/ScreenContext.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CProdajaDlg;
}

// The tester's point of sale: products of the product file, picked by barcode or from the list,
// sold or voided on the register one line at a time, subtotal and payment. It keeps no receipt of
// its own (the session does), so a receipt left open goes on in the next screen that sells. Built
// at each opening; the product file is read as it opens.
class CProdajaDlg : public QDialog, private SaleSender {
    Q_OBJECT
public:
    // productFile: where the products come from; the program reads the file beside its working
    // folder.
    explicit CProdajaDlg(ScreenContext context, QWidget* parent = nullptr,
                         std::string productFile = dravlin::kProductFilePath);
    ~CProdajaDlg() override;

    // What the screen does as it opens: reads the product file (a file that cannot be opened is
    // reported and leaves the list empty) and lists every product.
    void open();

    const std::vector<dravlin::ProductRecord>& products() const { return sale_->products(); }
    const ProductListModel& listModel() const { return sale_->listModel(); }
    SaleFields& fields() { return sale_->fields; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Through the session: a failure throws to the general error path, which stops the action.
    bool canSend() override { return true; }
    void sendLine(const dravlin::SaleLine& line) override;
    void pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) override;
    void refuseName(const dravlin::TextFieldError& error) override { throw error; }

    void voidClicked();
    void subtotal();

    ScreenContext context_;
    std::string productFile_;
    std::unique_ptr<Ui::CProdajaDlg> ui_;
    std::unique_ptr<SaleScreenCore> sale_;
};
