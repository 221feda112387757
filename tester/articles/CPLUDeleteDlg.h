#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CPLUDeleteDlg;
}

// The name of one article to delete. Built at each opening; after "Brisi" the main window sends
// the delete with the name exactly as typed, without a question.
class CPLUDeleteDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        QString name;
    };

    explicit CPLUDeleteDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CPLUDeleteDlg() override;

    void takeOver();
    void showFields();

    Fields fields;

public slots:
    void accept() override;

private:
    ScreenContext context_;
    std::unique_ptr<Ui::CPLUDeleteDlg> ui_;
};
