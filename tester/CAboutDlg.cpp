/*
 * Fills the dialog from its generated form; the destructor is defined here because unique_ptr
 * needs the complete form type.
 */
#include "CAboutDlg.h"

#include "ui_CAboutDlg.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAboutDlg>()) {
    ui_->setupUi(this);
}

CAboutDlg::~CAboutDlg() = default;
