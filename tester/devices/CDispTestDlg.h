#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CDispTestDlg;
}

// Two lines of free text for the register's customer display. Built at each opening, both empty.
class CDispTestDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString line1;
        QString line2;
    };

    explicit CDispTestDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CDispTestDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

private:
    void sendLines();

    ScreenContext context_;
    std::unique_ptr<Ui::CDispTestDlg> ui_;
};
