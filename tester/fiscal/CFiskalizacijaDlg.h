#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class CFiskalizacijaDlg;
}

// Fiscal set-up from one place: the fiscal memory's identifier (IBFM), the fiscalization with the
// tax number (PIB) and the register's own clock, and the header and tax-rate screens. Built at
// each opening, so both entries start empty.
class CFiskalizacijaDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString ibfm;
        QString pib;
    };
    // Opens one of the main window's long-lived screens.
    using Opener = std::function<void()>;

    CFiskalizacijaDlg(ScreenContext context, Opener openHeader, Opener openTaxRates,
                      QWidget* parent = nullptr);
    ~CFiskalizacijaDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

private:
    void writeIbfm();
    void fiscalize();

    ScreenContext context_;
    Opener openHeader_;
    Opener openTaxRates_;
    std::unique_ptr<Ui::CFiskalizacijaDlg> ui_;
};
