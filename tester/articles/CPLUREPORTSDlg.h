#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CPLUREPORTSDlg;
}

// The choices of an article report. The register has no command that takes them, so "Stampaj >>"
// only collects them and sends nothing. Built at each opening, with the first choice of each.
class CPLUREPORTSDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        int length = 0; // 0 "Kratki", 1 "Dugi"
        int mode = 0;   // 0 "Citanje", 1 "Sa brisanjem"
        int scope = 0;  // 0 "Prodati", 1 "Svi"
        int rate = 0;   // 0..8 the tax rates A .. K, 9 "SVI"
    };

    explicit CPLUREPORTSDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CPLUREPORTSDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

private:
    ScreenContext context_;
    std::unique_ptr<Ui::CPLUREPORTSDlg> ui_;
};
