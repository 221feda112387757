#pragma once

#include "AdvertLineControls.h"
#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CAdvertDlg;
}

// The seven advertising lines printed at the end of a receipt, each with its double-size flag,
// and the switch that prints them. The main window's instance keeps its lines for the whole run.
class CAdvertDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields : AdvertLineTexts {
        bool printingOn = false;
    };

    explicit CAdvertDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CAdvertDlg() override;

    // As the screen opens: the switch as the register has it.
    void readSwitch();

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    void readLines();
    void sendLines();
    void switchPrinting();

    ScreenContext context_;
    std::unique_ptr<Ui::CAdvertDlg> ui_;
    AdvertLineControls lineControls_;
};
