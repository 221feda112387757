#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CProgressUnivDlg;
}

// The progress of the one long operation that reports it (the memory read): hidden except between
// a -1 and the following 100. The operation blocks the event loop, so every step paints at once.
class CProgressUnivDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        int position = 0;
    };

    CProgressUnivDlg();
    ~CProgressUnivDlg() override;

    // -1 shows the window; any other value moves the bar there and paints now; 100 also hides.
    void onProgress(int value);

    void setRange(int minimum, int maximum);
    void takeOver();
    void showFields();

    Fields fields;

private:
    std::unique_ptr<Ui::CProgressUnivDlg> ui_;
};
