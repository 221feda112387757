#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class CTaxRateDlg;
}

// The register's nine tax rates, A to K, as amounts with two decimals (18.00 is 1800 hundredths of
// a percent). The main window's instance keeps its texts for the whole run; "0.00" at start.
class CTaxRateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t kRates = 9;

    struct Fields {
        std::array<QString, kRates> rates;
    };

    explicit CTaxRateDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CTaxRateDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    void readRates();
    void writeRates();
    std::array<QLineEdit*, kRates> edits() const;

    ScreenContext context_;
    std::unique_ptr<Ui::CTaxRateDlg> ui_;
};
