#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CTranStartDlg;
}

// Cashier and register number for the receipts to come. Built at each opening, so both start
// empty; after OK the main window stores them as the receipt defaults and opens a receipt.
class CTranStartDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString cashier;
        QString registerNumber;
    };

    explicit CTranStartDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CTranStartDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    ScreenContext context_;
    std::unique_ptr<Ui::CTranStartDlg> ui_;
};
