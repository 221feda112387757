/*
 * Fills the About box once, at construction, from the version text it is given and the program's
 * icon.
 */
#include "CAboutPellandorDlg.h"

#include "PellandorIcon.h"

#include "ui_CAboutPellandorDlg.h"

CAboutPellandorDlg::CAboutPellandorDlg(const QString& libraryVersion, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CAboutPellandorDlg>()) {
    ui_->setupUi(this);
    // Otherwise Qt would render a text that looks like HTML as formatting.
    ui_->versionLabel->setTextFormat(Qt::PlainText);
    ui_->versionLabel->setText(libraryVersion);
    ui_->iconLabel->setPixmap(pellandorIcon().pixmap(48, 48));
}

CAboutPellandorDlg::~CAboutPellandorDlg() = default;
