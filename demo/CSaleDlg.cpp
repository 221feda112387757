#include "CSaleDlg.h"

#include "Amount.h"
#include "CAboutPellandorDlg.h"
#include "CAdvDlg.h"
#include "Cp1250.h"
#include "DemoPrompts.h"
#include "DialogKeys.h"
#include "DravlinApi.h"
#include "SaleRules.h"
#include "TextField.h"

#include "ui_CSaleDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QSignalBlocker>

namespace sale = dravlin::sale;

namespace {

std::int32_t money(const QString& text) {
    return sale::moneyOf(encodeCp1250(text));
}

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
    ui_->productList->setModel(&model_);
    ui_->productList->verticalHeader()->hide();
    ui_->productList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui_->productList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    model_.setProducts(products_);

    connect(ui_->productList, &QAbstractItemView::clicked, this, [this] { pickRow(); });
    connect(ui_->productList, &QAbstractItemView::doubleClicked, this, [this] { sellFromList(); });
    // Only the user's edits filter: showing the fields never does.
    connect(ui_->nameEdit, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    connect(ui_->sellButton, &QPushButton::clicked, this, [this] { sellByBarcode(); });
    connect(ui_->subtotalButton, &QPushButton::clicked, this, [this] { subtotal(); });
    connect(ui_->payButton, &QPushButton::clicked, this, [this] { pay(); });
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

void CSaleDlg::loadProducts(const std::string& path) {
    std::vector<dravlin::RefusedLine> refused;
    if (!dravlin::loadProductFile(path, products_, &refused)) {
        prompts_.showMessage(decodeCp1250(dravlin::productFileOpenMessage(path)),
                             QString::fromLatin1(dravlin::kProductFileCaption));
    } else if (!refused.empty()) {
        prompts_.showMessage(decodeCp1250(dravlin::refusedLinesMessage(path, refused)),
                             QString::fromLatin1(dravlin::kProductFileCaption));
    }
    // The model indexes into the products: it must not outlive their old number.
    model_.setProducts(products_);
}

void CSaleDlg::takeOver() {
    fields.name = ui_->nameEdit->text();
    fields.barcode = ui_->barcodeEdit->text();
    fields.quantity = ui_->quantityEdit->text();
    fields.cash = ui_->cashEdit->text();
    fields.card = ui_->cardEdit->text();
    fields.cheque = ui_->chequeEdit->text();
    fields.voidFlag = ui_->voidCheck->isChecked();
}

void CSaleDlg::showFields() {
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui_->nameEdit),   QSignalBlocker(ui_->barcodeEdit),
        QSignalBlocker(ui_->cashEdit),   QSignalBlocker(ui_->cardEdit),
        QSignalBlocker(ui_->chequeEdit), QSignalBlocker(ui_->quantityEdit),
        QSignalBlocker(ui_->voidCheck)};
    ui_->nameEdit->setText(fields.name);
    ui_->barcodeEdit->setText(fields.barcode);
    ui_->quantityEdit->setText(fields.quantity);
    ui_->cashEdit->setText(fields.cash);
    ui_->cardEdit->setText(fields.card);
    ui_->chequeEdit->setText(fields.cheque);
    ui_->voidCheck->setChecked(fields.voidFlag);
}

void CSaleDlg::refillList() {
    showFields();
    ui_->productList->setUpdatesEnabled(false);
    model_.setProducts(products_);
    model_.filter(fields.name);
    sizeColumns();
    ui_->productList->setUpdatesEnabled(true);
}

// Half, a quarter, a quarter, an eighth and an eighth of the list's outer width: together wider
// than the list, as the screen has always looked.
void CSaleDlg::sizeColumns() {
    const int width = ui_->productList->frameGeometry().width();
    const int shares[ProductListModel::ColumnCount] = {2, 4, 4, 8, 8};
    for (int column = 0; column < ProductListModel::ColumnCount; ++column) {
        ui_->productList->setColumnWidth(column, width / shares[column]);
    }
}

// The list has its real width only once the window is laid out.
void CSaleDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sizeColumns();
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
            sellByBarcode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSaleDlg::nameEdited() {
    takeOver();
    if (sale::nameEditFilters(static_cast<std::size_t>(fields.name.size()),
                              dravlin::EmptyName::ShowsAll)) {
        refillList();
    }
}

int CSaleDlg::takeSelectedRow() {
    takeOver();
    const QModelIndexList rows = ui_->productList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    const int row = rows.first().row();
    fields.name = model_.cellText(row, ProductListModel::Name);
    fields.barcode = model_.cellText(row, ProductListModel::Barcode);
    return row;
}

void CSaleDlg::pickRow() {
    if (takeSelectedRow() < 0) {
        return;
    }
    showFields();
    ui_->quantityEdit->setFocus();
}

DravlinApi* CSaleDlg::boundLibrary() {
    if (!library_) {
        prompts_.showMessage(QStringLiteral("Biblioteka Dravlin nije ucitana!"));
    }
    return library_;
}

void CSaleDlg::focusBarcode() {
    ui_->barcodeEdit->setFocus();
    ui_->barcodeEdit->selectAll();
}

void CSaleDlg::sellByBarcode() {
    takeOver();
    const std::optional<dravlin::SaleLine> line = sale::lineForBarcode(
        products_, encodeCp1250(fields.barcode), encodeCp1250(fields.quantity), fields.voidFlag);
    if (!line) {
        prompts_.showMessage(QStringLiteral("Nepoznat barkod ?"));
        return;
    }
    DravlinApi* library = boundLibrary();
    if (!library) {
        return;
    }
    fields.name = decodeCp1250(line->name);
    send(*library, *line);
    sale::clearAfterLine(fields, dravlin::LineSource::Barcode);
    showFields();
    focusBarcode();
}

// What is sold is what the row shows; the product is not looked up again.
void CSaleDlg::sellFromList() {
    const int row = takeSelectedRow();
    if (row < 0) {
        return;
    }
    DravlinApi* library = boundLibrary();
    if (!library) {
        return;
    }
    std::string name;
    try {
        name = encodeCp1250(fields.name, "naziv artikla");
    } catch (const dravlin::TextFieldError& error) {
        prompts_.showMessage(QStringLiteral("Artikal nije prodat: %1.")
                                 .arg(QString::fromStdString(error.message())));
        return;
    }
    send(*library,
         sale::lineForRow(name, encodeCp1250(model_.cellText(row, ProductListModel::Price)),
                          encodeCp1250(model_.cellText(row, ProductListModel::Rate)),
                          encodeCp1250(fields.quantity), fields.voidFlag));
    sale::clearAfterLine(fields, dravlin::LineSource::ListRow);
    showFields();
}

void CSaleDlg::send(DravlinApi& library, const dravlin::SaleLine& line) {
    bool done = false;
    {
        const BusyCursor busy;
        done = line.isVoid ? library.voidPlu(line.name, line.price, line.quantity)
                           : library.sellPlu(line.name, line.price, line.quantity, line.rate,
                                             line.unitCode);
    }
    const QString name = decodeCp1250(line.name);
    tellOutcome(library, done,
                line.isVoid ? QStringLiteral("Storno nije uspeo (%1)").arg(name)
                            : QStringLiteral("Prodaja nije uspela (%1)").arg(name));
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
        fields.cash = QString::fromStdString(dravlin::formatAmount(total, 2));
        clearOutcome();
    } else {
        tellFailure(QStringLiteral("Medjusuma nije procitana"), error);
    }
    // The void flag is the one field kept as the user left it: a tick that "Medjusuma" undid
    // would turn the next void into a sale.
    fields.voidFlag = ui_->voidCheck->isChecked();
    showFields();
    focusBarcode();
}

// The card amount stands between the other two on the screen but goes last.
void CSaleDlg::pay() {
    takeOver();
    DravlinApi* library = boundLibrary();
    if (!library) {
        return;
    }
    bool done = false;
    {
        const BusyCursor busy;
        done = library->pay(money(fields.cash), money(fields.cheque), money(fields.card));
    }
    tellOutcome(*library, done, QStringLiteral("Naplata nije uspela"));
    sale::clearAfterPayment(fields, dravlin::PaymentClears::ProductAndAmounts);
    showFields();
    focusBarcode();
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
