#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class CTransactDlg;
}

// One receipt line by hand: sell or void what is typed, subtotal, pay, cancel. The main window's
// instance lives for the whole run, so the typed values stay for the next opening; every button
// is one receipt command and changes nothing on the screen, so the same line can go again.
class CTransactDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString name;
        QString price;            // 2 decimals
        std::int32_t taxRate = 0; // the register's rate number
        QString quantity;         // 3 decimals
        QString cheque;           // 2 decimals, as cash and card
        std::int32_t unit = 0;    // index into "bez", "g", "kg", ...
        QString cash;
        QString card;
    };

    explicit CTransactDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CTransactDlg() override;

    // Stops at the tax rate field when its text is no whole number (the message is shown): the
    // fields after it keep their values, and false tells the action not to go on.
    bool takeOver();
    void showFields();

    Fields fields;

public slots:
    // OK and Enter take the fields over and close; a refused tax rate keeps the screen open.
    void accept() override;

private:
    void sell();
    void voidLine();
    void pay();

    ScreenContext context_;
    std::unique_ptr<Ui::CTransactDlg> ui_;
};
