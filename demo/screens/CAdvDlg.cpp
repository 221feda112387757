/*
 * Moves advertising settings between the register, the fields and the controls. Reading goes from
 * the library into fields and then to the controls by showFields(); sending goes the other way,
 * with takeOver() first bringing the controls into fields. The logo takes its own path:
 * loadPicture() keeps an image in picture_, and sendLogo() turns it into rows for the library.
 */
#include "CAdvDlg.h"

#include "DemoPrompts.h"
#include "DialogKeys.h"
#include "LogoImage.h"
#include "TextField.h"

#include "ui_CAdvDlg.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QSignalBlocker>

CAdvDlg::CAdvDlg(DravlinApi& library, DemoPrompts& prompts, QWidget* parent)
    : QDialog(parent), library_(library), prompts_(prompts), ui_(std::make_unique<Ui::CAdvDlg>()) {
    ui_->setupUi(this);
    lineControls_ = AdvertLineControls::of(*ui_);
    connect(ui_->readButton, &QPushButton::clicked, this, [this] { readLines(); });
    connect(ui_->sendLinesButton, &QPushButton::clicked, this, [this] { sendLines(); });
    // clicked, not toggled: only the user's click switches, never the screen showing its fields.
    connect(ui_->advertOnCheck, &QCheckBox::clicked, this, [this] { switchAdvert(); });
    connect(ui_->logoOnCheck, &QCheckBox::clicked, this, [this] { switchLogo(); });
    connect(ui_->loadPictureButton, &QPushButton::clicked, this, [this] { loadPicture(); });
    connect(ui_->sendLogoButton, &QPushButton::clicked, this, [this] { sendLogo(); });
}

CAdvDlg::~CAdvDlg() = default;

void CAdvDlg::takeOver() {
    lineControls_.takeOver(fields);
    fields.advertOn = ui_->advertOnCheck->isChecked();
    fields.logoOn = ui_->logoOnCheck->isChecked();
}

void CAdvDlg::showFields() {
    lineControls_.show(fields);
    // Both boxes stay silent until this returns, so ticking them from code sets off nothing.
    const QSignalBlocker advertBlocker(ui_->advertOnCheck);
    const QSignalBlocker logoBlocker(ui_->logoOnCheck);
    ui_->advertOnCheck->setChecked(fields.advertOn);
    ui_->logoOnCheck->setChecked(fields.logoOn);
}

// The switches come first because readLines() ends by showing all fields; read after it, they
// would not reach the boxes.
void CAdvDlg::readFromRegister() {
    fields.advertOn = library_.isAdvertOn();
    fields.logoOn = library_.isGraphOn();
    readLines();
}

// Serves the read button too: typed lines give way to the register's, while the boxes are shown
// again from fields.
void CAdvDlg::readLines() {
    const AdvertLines advert = library_.readAdvertLines();
    fields.lines = decodeAdvertLines(advert.lines);
    fields.doubleSize = advert.doubleSize;
    showFields();
}

// No length limit here: a line the register cannot print is the register's to refuse.
void CAdvDlg::sendLines() {
    takeOver();
    AdvertLines advert;
    // All the lines are encoded before anything is sent, so one that cannot be encoded leaves the
    // register's set as it was.
    try {
        advert.lines = encodeAdvertLines(fields.lines);
    } catch (const dravlin::TextFieldError& error) {
        prompts_.showMessage(QStringLiteral("Reklamni redovi nisu poslati: %1.")
                                 .arg(QString::fromStdString(error.message())));
        return;
    }
    advert.doubleSize = fields.doubleSize;
    library_.writeAdvertLines(advert);
}

void CAdvDlg::switchAdvert() {
    // Until this runs, fields.advertOn still holds the state before the click, and that would be
    // sent.
    takeOver();
    library_.switchAdvert(fields.advertOn);
}

void CAdvDlg::switchLogo() {
    takeOver();
    library_.switchGraphics(fields.logoOn);
}

// A file the decoder cannot read leaves the picture that was there.
void CAdvDlg::loadPicture() {
    const QString path = prompts_.chooseOpenFile();
    if (path.isEmpty()) {
        return;
    }
    const QImage decoded(path);
    if (decoded.isNull()) {
        return;
    }
    picture_ = decoded;
    ui_->pictureBox->setPixmap(QPixmap::fromImage(picture_));
    takeOver();
}

// With no picture loaded there is nothing 360 pixels wide: the width message says what is needed.
void CAdvDlg::sendLogo() {
    const dravlin::LogoRows logo = logoRowsOf(picture_);
    if (!logo.ok()) {
        prompts_.showMessage(QString::fromLatin1(logo.refusal));
        return;
    }
    const int height = static_cast<int>(logo.rows.size());
    // Rows go up singly from 0 and are then confirmed by their count: a picture 64 rows high sends
    // 0 to 63, then confirms 64. A refused picture has returned before the first row.
    for (int row = 0; row < height; ++row) {
        library_.sendLogoRow(row, logo.rows[static_cast<std::size_t>(row)]);
    }
    library_.confirmLogo(height);
}

// QDialog sees the key only when handleEnter() declines it, since its own answer to Enter is to
// click the default button.
void CAdvDlg::keyPressEvent(QKeyEvent* event) {
    if (!handleEnter(*this, *event)) {
        QDialog::keyPressEvent(event);
    }
}
