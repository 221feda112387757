#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CAboutPellandorDlg;
}

// The About box: the program, the library's version text as it was just read, the demo notice,
// OK. Built at each opening.
class CAboutPellandorDlg : public QDialog {
    Q_OBJECT
public:
    CAboutPellandorDlg(const QString& libraryVersion, QWidget* parent = nullptr);
    ~CAboutPellandorDlg() override;

private:
    std::unique_ptr<Ui::CAboutPellandorDlg> ui_;
};
