#include "CGrafikaDlg.h"

#include "LogoImage.h"
#include "LogoUpload.h"

#include "ui_CGrafikaDlg.h"

#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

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
    fitPictureArea();
}

// The picture at its own pixels: the area grows to it as far as the screen has room and scrolls
// beyond that, so that nothing of it is hidden without a scroll bar saying so. The picture itself
// is never scaled; what is sent is what was loaded.
void CGrafikaDlg::fitPictureArea() {
    QScrollArea& area = *ui_->pictureArea;
    const int frame = 2 * area.frameWidth();
    QSize wanted = (shown_.size() + QSize(frame, frame)).expandedTo(kSmallestArea);
    if (const QScreen* screen = this->screen()) {
        // Room for the buttons beside the area and for the window's frame and title.
        const QSize others = sizeHint() - area.sizeHint().expandedTo(area.minimumSize());
        // The window manager's frame where it is known (both sides, the title), else a title bar.
        const QSize decoration =
            (frameGeometry().size() - size()).expandedTo(QSize(0, kTitleBarRoom));
        const QSize room = screen->availableGeometry().size() - others - decoration;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
        // A scroll bar in one direction takes room in the other.
        if (wanted.height() > room.height()) {
            wanted.rwidth() += bar;
        }
        if (wanted.width() > room.width()) {
            wanted.rheight() += bar;
        }
        wanted = wanted.boundedTo(room).expandedTo(kSmallestArea);
    }
    area.setMinimumSize(wanted);
    adjustSize();
    keepOnScreen();
}

// Grown for a tall picture where it stood, the window would run off the screen's bottom: it moves
// up (and left) as far as needed, never off the top.
void CGrafikaDlg::keepOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr || !isWindow()) {
        return;
    }
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QPoint kept(
        std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())),
        std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    if (kept != frame.topLeft()) {
        move(kept);
    }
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
