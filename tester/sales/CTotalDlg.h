#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class CTotalDlg;
}

// The register's sales counters, read once as the screen opens and shown exactly as received:
// nine per tax rate, then fiscal total and of the day, non-fiscal total and of the day. Built at
// each opening; nothing typed here is read back or sent.
class CTotalDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t kTotals = 13;

    struct Fields {
        std::array<QString, kTotals> totals;
    };

    explicit CTotalDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CTotalDlg() override;

    // Reads the counters from the register into the fields and shows them.
    void readTotals();

    void takeOver();
    void showFields();

    Fields fields;

private:
    std::array<QLineEdit*, kTotals> edits() const;

    ScreenContext context_;
    std::unique_ptr<Ui::CTotalDlg> ui_;
};
