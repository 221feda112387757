#pragma once

#include "AdvertLineControls.h"
#include "DravlinApi.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>

class DemoPrompts;

namespace Ui {
class CAdvDlg;
}

// The register's seven advertising lines and their double-size flags, the two printing
// switches, and a picture uploaded as its logo, all through the Dravlin library. Opened modally
// from the sale screen, built at each opening; what is not sent is dropped on closing.
class CAdvDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields : AdvertLineTexts {
        bool advertOn = false;
        bool logoOn = false;
    };

    CAdvDlg(DravlinApi& library, DemoPrompts& prompts, QWidget* parent = nullptr);
    ~CAdvDlg() override;

    // What the screen does as it opens: both switches, then the lines.
    void readFromRegister();

    void takeOver();
    void showFields();

    // None (a null picture) until one is loaded.
    const QImage& picture() const { return picture_; }

    Fields fields;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readLines();
    void sendLines();
    void switchAdvert();
    void switchLogo();
    void loadPicture();
    void sendLogo();

    DravlinApi& library_;
    DemoPrompts& prompts_;
    std::unique_ptr<Ui::CAdvDlg> ui_;
    AdvertLineControls lineControls_;
    QImage picture_;
};
