#include "CSaleDlg.h"

#include "Amount.h"
#include "CAboutPellandorDlg.h"
#include "CAdvDlg.h"
#include "Cp1250.h"
#include "DemoPrompts.h"
#include "DialogKeys.h"
#include "DravlinApi.h"

#include "ui_CSaleDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

namespace {

// A library call may take many seconds where the line is noisy and the library asks the
// register what happened: the wait cursor says the window is working, not hung.
class BusyCursor {
public:
    BusyCursor() {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

constexpr int kOutcomeUnknown = -107; // DRAVLIN_ERROR_OUTCOME_UNKNOWN

} // namespace

QString CSaleDlg::outcomeText(const QString& failed, const LibraryError& error) {
    const QString reason = QStringLiteral("%1 (%2)").arg(decodeCp1250(error.text)).arg(error.code);
    if (error.code == kOutcomeUnknown) {
        return QStringLiteral("%1 - ishod nepoznat: pogledajte odstampani racun pre nego sto bilo "
                              "sta ponovite. %2")
            .arg(failed, reason);
    }
    return QStringLiteral("%1: %2").arg(failed, reason);
}

CSaleDlg::CSaleDlg(DemoPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts), ui_(std::make_unique<Ui::CSaleDlg>()) {
    ui_->setupUi(this);
    buildMenu();
    sale_ = std::make_unique<SaleScreenCore>(
        SaleControls::of(*ui_),
        SaleHabits{dravlin::EmptyName::ShowsAll, dravlin::PaymentClears::ProductAndAmounts, false},
        prompts_, static_cast<SaleSender&>(*this));
    sale_->connectActions([this](auto* control, auto signal, auto action) {
        connect(control, signal, this, std::move(action));
    });
    connect(ui_->subtotalButton, &QPushButton::clicked, this, [this] { subtotal(); });
    ui_->outcomeLabel->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    ui_->outcomeLabel->hide();
    ui_->barcodeEdit->installEventFilter(this);
}

CSaleDlg::~CSaleDlg() = default;

void CSaleDlg::buildMenu() {
    auto* bar = new QMenuBar(this);
    QMenu* dravlinMenu = bar->addMenu(QStringLiteral("Dravlin"));
    QAction* adverts = dravlinMenu->addAction(QStringLiteral("Reklame"));
    adverts->setObjectName(QStringLiteral("advertAction"));
    connect(adverts, &QAction::triggered, this, [this] { openAdverts(); });
    infoMenu_ = bar->addMenu(QStringLiteral("Info"));
    QAction* about = infoMenu_->addAction(QStringLiteral("O Programu"));
    about->setObjectName(QStringLiteral("aboutAction"));
    connect(about, &QAction::triggered, this, [this] { openAbout(); });
    layout()->setMenuBar(bar);
}

// Linux windows have no system menu; the entry goes where a user looks for the About box.
void CSaleDlg::addAboutEntry() {
    infoMenu_->addSeparator();
    QAction* about = infoMenu_->addAction(QStringLiteral("&About Pellandor..."));
    about->setObjectName(QStringLiteral("aboutPellandorAction"));
    connect(about, &QAction::triggered, this, [this] { openAbout(); });
}

void CSaleDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sale_->sizeColumns();
}

void CSaleDlg::keyPressEvent(QKeyEvent* event) {
    if (!handleEnter(*this, *event)) {
        QDialog::keyPressEvent(event);
    }
}

// A scanner ends each code with Enter: in the barcode field that sells, and never reaches the
// window's default action, which would end the program.
bool CSaleDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->barcodeEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sale_->sellByBarcode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

DravlinApi* CSaleDlg::boundLibrary() {
    if (!library_) {
        prompts_.showMessage(QStringLiteral("Biblioteka Dravlin nije ucitana!"));
    }
    return library_;
}

bool CSaleDlg::canSend() {
    return boundLibrary() != nullptr;
}

void CSaleDlg::sendLine(const dravlin::SaleLine& line) {
    bool done = false;
    {
        const BusyCursor busy;
        done = line.isVoid ? library_->voidPlu(line.name, line.price, line.quantity)
                           : library_->sellPlu(line.name, line.price, line.quantity, line.rate,
                                               line.unitCode);
    }
    const QString name = decodeCp1250(line.name);
    tellOutcome(*library_, done,
                line.isVoid ? QStringLiteral("Storno nije uspeo (%1)").arg(name)
                            : QStringLiteral("Prodaja nije uspela (%1)").arg(name));
}

void CSaleDlg::pay(std::int32_t cash, std::int32_t cheque, std::int32_t card) {
    bool done = false;
    {
        const BusyCursor busy;
        done = library_->pay(cash, cheque, card);
    }
    tellOutcome(*library_, done, QStringLiteral("Naplata nije uspela"));
}

void CSaleDlg::refuseName(const dravlin::TextFieldError& error) {
    prompts_.showMessage(
        QStringLiteral("Artikal nije prodat: %1.").arg(QString::fromStdString(error.message())));
}

void CSaleDlg::tellOutcome(DravlinApi& library, bool done, const QString& failed) {
    if (done) {
        clearOutcome();
    } else {
        tellFailure(failed, library.lastError());
    }
}

void CSaleDlg::tellFailure(const QString& failed, const LibraryError& error) {
    ui_->outcomeLabel->setText(outcomeText(failed, error));
    ui_->outcomeLabel->show();
}

void CSaleDlg::clearOutcome() {
    ui_->outcomeLabel->clear();
    ui_->outcomeLabel->hide();
}

QString CSaleDlg::outcomeLine() const {
    return ui_->outcomeLabel->isVisible() ? ui_->outcomeLabel->text() : QString();
}

// Not taken over first: what was typed since the last action gives way to the fields it left.
void CSaleDlg::subtotal() {
    DravlinApi* library = boundLibrary();
    if (!library) {
        return;
    }
    std::int32_t total = 0;
    LibraryError error;
    {
        const BusyCursor busy;
        total = library->readSubtotal();
        error = library->lastError();
    }
    // A failed read is no total of 0.00: the cash field keeps what it had.
    if (error.code == 0) {
        sale_->fields.cash = QString::fromStdString(dravlin::formatAmount(total, 2));
        clearOutcome();
    } else {
        tellFailure(QStringLiteral("Medjusuma nije procitana"), error);
    }
    // The void flag is the one field kept as the user left it: a tick that "Medjusuma" undid
    // would turn the next void into a sale.
    sale_->fields.voidFlag = ui_->voidCheck->isChecked();
    sale_->showFields();
    sale_->focusBarcode();
}

void CSaleDlg::openAdverts() {
    DravlinApi* library = boundLibrary();
    if (!library) {
        return;
    }
    CAdvDlg screen(*library, prompts_, this);
    screen.readFromRegister();
    prompts_.runModal(screen);
}

// The version is asked for again each time: the box shows the library that answers now.
void CSaleDlg::openAbout() {
    const QString version = library_ ? decodeCp1250(library_->readVersionText())
                                     : QStringLiteral("Biblioteka Dravlin nije ucitana");
    CAboutPellandorDlg box(version, this);
    prompts_.runModal(box);
}
