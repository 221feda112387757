#pragma once

#include "screens/ScreenContext.h"

#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui {
class CGrafikaDlg;
}

// The register's printed logo: load a picture, see it, send it as the logo, and switch its
// printing. Each opening shows the built-in sample, so "Posalji na kasu" works at once; the last
// picture loaded stays with the main window's instance for the whole run.
class CGrafikaDlg : public QDialog {
    Q_OBJECT
public:
    struct Fields {
        bool logoOn = false;
    };

    explicit CGrafikaDlg(ScreenContext context, QWidget* parent = nullptr);
    ~CGrafikaDlg() override;

    static QImage sampleLogo();

    // As the screen opens: the sample shown, and the switch as the register has it.
    void prepareOpening();

    const QImage& shownPicture() const { return shown_; }

    void takeOver();
    void showFields();

    Fields fields;

private:
    void loadPicture();
    void sendPicture();
    void switchLogo();
    void show(const QImage& picture);
    void fitPictureArea();
    void keepOnScreen();

    // The area as the form has it: room for the sample logo (360 x 156 at most) and its frame.
    static constexpr QSize kSmallestArea{364, 160};
    static constexpr int kTitleBarRoom = 40;

    ScreenContext context_;
    std::unique_ptr<Ui::CGrafikaDlg> ui_;
    QImage loaded_;
    QImage shown_;
};
