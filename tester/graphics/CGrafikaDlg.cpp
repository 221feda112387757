#include "CGrafikaDlg.h"

#include "LogoImage.h"
#include "LogoUpload.h"

#include "ui_CGrafikaDlg.h"

#include <QPixmap>
#include <QSignalBlocker>

CGrafikaDlg::CGrafikaDlg(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CGrafikaDlg>()) {
    ui_->setupUi(this);
    show(sampleLogo());
    context_.connect(ui_->loadButton, &QPushButton::clicked, this, [this] { loadPicture(); });
    context_.connect(ui_->sendButton, &QPushButton::clicked, this, [this] { sendPicture(); });
    context_.connect(ui_->logoOnCheck, &QCheckBox::clicked, this, [this] { switchLogo(); });
}

CGrafikaDlg::~CGrafikaDlg() = default;

QImage CGrafikaDlg::sampleLogo() {
    return QImage(QStringLiteral(":/trelvanda/sample-logo.png"));
}

void CGrafikaDlg::prepareOpening() {
    show(sampleLogo());
    fields.logoOn = context_.session().readLogoEnabled() == 1;
    showFields();
}

void CGrafikaDlg::takeOver() {
    fields.logoOn = ui_->logoOnCheck->isChecked();
}

void CGrafikaDlg::showFields() {
    const QSignalBlocker blocker(ui_->logoOnCheck);
    ui_->logoOnCheck->setChecked(fields.logoOn);
}

void CGrafikaDlg::show(const QImage& picture) {
    shown_ = picture;
    ui_->pictureLabel->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

// A file that is no picture changes nothing but what is shown: the last good picture of the run,
// or none.
void CGrafikaDlg::loadPicture() {
    const QString path =
        context_.prompts().chooseOpenFile(QStringLiteral("Ucitaj Sliku"), QString());
    if (path.isEmpty()) {
        return;
    }
    const QImage picture(path);
    if (!picture.isNull()) {
        loaded_ = picture;
    }
    show(loaded_);
}

// All rows are built before the first goes out. A stopped upload sends no confirm, so the
// register keeps the logo it had.
void CGrafikaDlg::sendPicture() {
    const dravlin::LogoRows logo = logoRowsOf(shown_);
    if (!logo.ok()) {
        context_.prompts().showMessage(QString::fromLatin1(logo.refusal.c_str()));
        return;
    }
    dravlin::EcrSession& ecr = context_.session();
    LongOperation::Scope scope(context_.longOperation(), static_cast<int>(logo.rows.size()));
    dravlin::sendLogoRows(ecr, logo.rows, [&scope](int sent) { scope.advance(sent); });
}

void CGrafikaDlg::switchLogo() {
    takeOver();
    context_.session().setLogoEnabled(fields.logoOn);
}
