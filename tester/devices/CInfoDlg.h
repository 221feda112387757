#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class CInfoDlg;
}

// Free text printed on the register, line by line, and the end of that printout. Built at each
// opening: the text empty, the number 0.
class CInfoDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString text;
        std::int32_t number = 0;
    };

    explicit CInfoDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CInfoDlg() override;

    // A number that is no whole number is refused with the message and the last accepted one
    // stays; the text is taken in any case.
    void takeOver();
    void showFields();

    Fields fields;

private:
    void printLine();

    ScreenContext context_;
    std::unique_ptr<Ui::CInfoDlg> ui_;
};
