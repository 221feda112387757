#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CConSettingDlg;
}

// Port and speed for the next "Povezi" or "Test Konekcije". Lives as long as the main window; the
// main window fills the fields before each opening and reads them after OK.
class CConSettingDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        int portIndex = 0;  // 0 = COM1 .. 7 = COM8
        int speedIndex = 0; // 0 = 9600, 1 = 19200
    };

    explicit CConSettingDlg(QWidget* parent = nullptr);
    ~CConSettingDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    // OK keeps the selected items; Cancel and the close box leave the fields as they were.
    void accept() override;

private:
    std::unique_ptr<Ui::CConSettingDlg> ui_;
};
