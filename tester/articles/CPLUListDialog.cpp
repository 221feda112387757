/*
 * Drives the article list dialog: the buttons and the mouse lead to session commands, files or the
 * sale screen. Only a complete read from the register fills the rows; saving writes the session's
 * own list, not the rows. Loading, generating and deleting leave the rows as they are, so a new
 * read is needed to see their effect. The single-row actions go through selectedRow and do nothing
 * when it returns -1.
 */
#include "CPLUListDialog.h"

#include "Amount.h"
#include "ArticleFile.h"
#include "Cp1250.h"
#include "FileSave.h"
#include "sales/CTransactDlg.h"

#include "ui_CPLUListDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

#include <sstream>

CPLUListDialog::CPLUListDialog(ScreenContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), ui_(std::make_unique<Ui::CPLUListDialog>()) {
    ui_->setupUi(this);
    ui_->articleList->setModel(&model_);
    ui_->articleList->verticalHeader()->hide();
    // The row height follows the dialog's font, with 4 pixels to spare.
    ui_->articleList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The chosen row stays marked while a button has the focus.
    QPalette palette = ui_->articleList->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    ui_->articleList->setPalette(palette);

    context_.connect(ui_->readButton, &QPushButton::clicked, this, [this] { readFromRegister(); });
    context_.connect(ui_->saveButton, &QPushButton::clicked, this, [this] { saveList(); });
    context_.connect(ui_->loadButton, &QPushButton::clicked, this, [this] { loadFromFile(); });
    context_.connect(ui_->generateButton, &QPushButton::clicked, this, [this] { sendGenerated(); });
    context_.connect(ui_->deleteAllButton, &QPushButton::clicked, this, [this] { deleteAll(); });
    context_.connect(ui_->deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    context_.connect(ui_->articleList, &QAbstractItemView::doubleClicked, this,
                     [this] { showSelectedName(); });
    context_.connect(ui_->articleList, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { sellRow(at); });
    prepareOpening();
}

CPLUListDialog::~CPLUListDialog() = default;

void CPLUListDialog::prepareOpening() {
    model_.clear();
    ui_->saveButton->setEnabled(false);
}

void CPLUListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sizeColumns();
}

// Shares the list's width equally: 402 pixels give four columns of 100, the remainder staying
// unused. A cleared model has no columns, so the loop then does nothing, and readFromRegister
// calls this again after its fill.
void CPLUListDialog::sizeColumns() {
    const int quarter = ui_->articleList->width() / 4;
    for (int column = 0; column < model_.columnCount(); ++column) {
        ui_->articleList->setColumnWidth(column, quarter);
    }
}

int CPLUListDialog::selectedRow() const {
    // selectedRows reports only rows selected across all their columns; the first one counts.
    const QModelIndexList rows = ui_->articleList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The rows go first: a walk that fails, is refused or is stopped leaves the list empty, never a
// part of the register's database that could pass for the whole of it.
void CPLUListDialog::readFromRegister() {
    model_.clear();
    dravlin::EcrSession& ecr = context_.session();
    // Declared outside the try so that the handler can still report the last count.
    std::size_t readSoFar = 0;
    try {
        // The scope lives inside the try, so it has already ended when the handler shows its
        // message.
        LongOperation::Scope scope(context_.longOperation(), 0);
        ecr.readAllArticles([&](std::size_t read) {
            readSoFar = read;
            scope.advance(static_cast<int>(read));
        });
    } catch (const OperationStopped&) {
        context_.prompts().showMessage(
            QStringLiteral("Citanje artikala je prekinuto posle %1 procitanih artikala; lista "
                           "nije prikazana.")
                .arg(readSoFar));
        return;
    }
    // A refused walk ends as a failed one; the monitor shows the refusal as for every command.
    if (!ecr.articlesComplete()) {
        return;
    }
    // The model takes a copy, which later changes to the session's list do not touch. Its columns
    // exist only from here on, so their widths can be set only after this.
    model_.setArticles(ecr.articles());
    sizeColumns();
    ui_->saveButton->setEnabled(true);
}

void CPLUListDialog::saveList() {
    dravlin::EcrSession& ecr = context_.session();
    // The button may still be enabled from an earlier good read when a later one was stopped or
    // refused, so the session is asked again before anything is saved.
    if (!ecr.articlesComplete()) {
        context_.prompts().showMessage(
            QStringLiteral("Poslednje citanje sa kase nije zavrseno, pa lista nije cela baza "
                           "artikala. Procitajte je ponovo pre snimanja."));
        return;
    }
    const QString path =
        context_.prompts().chooseSaveFile(QStringLiteral("Snimi listu"), QString(), QString());
    if (path.isEmpty()) {
        return;
    }
    // The list is first built in memory, so that saveWhole gets all its bytes at once. Passing the
    // length along keeps a zero byte from cutting the content short.
    std::ostringstream list(std::ios::binary);
    ecr.saveArticleList(list);
    const std::string bytes = list.str();
    const QString failure =
        saveWhole(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // An empty text means the save succeeded; any other is the reason to show.
    if (!failure.isEmpty()) {
        context_.prompts().showMessage(failure);
    }
}

void CPLUListDialog::loadFromFile() {
    const QString path =
        context_.prompts().chooseOpenFile(QStringLiteral("Ucitaj Iz fajla"), QString());
    if (path.isEmpty()) {
        return;
    }
    std::vector<dravlin::ArticleRecord> records;
    std::vector<dravlin::RefusedLine> refused;
    // The absolute path serves the messages only; the file is opened by the path as chosen.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (!dravlin::readArticleFile(QFile::encodeName(path).toStdString(), records, &refused)) {
        context_.prompts().showMessage(
            QString::fromUtf8(dravlin::articleFileOpenMessage(fullPath.toStdString())),
            QString::fromLatin1(dravlin::kFileErrorCaption));
        return;
    }
    // Said before the load, which then goes on with the lines that were read.
    if (!refused.empty()) {
        context_.prompts().showMessage(
            QString::fromUtf8(dravlin::refusedLinesMessage(fullPath.toStdString(), refused)),
            QString::fromLatin1(dravlin::kFileErrorCaption));
    }
    // A refusal goes to the monitor and the next record follows; a link error ends the load at
    // its record, on the general error path.
    dravlin::EcrSession& ecr = context_.session();
    // Records go out in the order they were read, one command per step. A file without a usable
    // record gives a count of 0.
    context_.longOperation().run(static_cast<int>(records.size()), [&](int index) {
        ecr.writeArticle(records[static_cast<std::size_t>(index)]);
        return true;
    });
}

void CPLUListDialog::sendGenerated() {
    dravlin::EcrSession& ecr = context_.session();
    // The count includes both ends: 15000 - 2 + 1 = 14999 steps, where index 0 makes Artikal2 and
    // index 14998 makes Artikal15000.
    context_.longOperation().run(kLastGenerated - kFirstGenerated + 1, [&](int index) {
        const int number = kFirstGenerated + index;
        dravlin::ArticleRecord article;
        article.name = "Artikal" + std::to_string(number);
        // The price is in hundredths, so Artikal2 gets 200, which is 2.00, and Artikal15000 gets
        // 1500000, which is 15000.00.
        article.price = number * 100;
        article.taxRate = 3;
        article.unit = 2;
        ecr.writeArticle(article);
        return true;
    });
}

void CPLUListDialog::deleteAll() {
    if (context_.prompts().askOkCancel(QStringLiteral("Obrisati sve artikle ?"))) {
        context_.session().deleteAllArticles();
    }
}

void CPLUListDialog::deleteSelected() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // Taken before the question opens, so the name the user confirms is the one sent, encoded back
    // to CP1250 for the register.
    const QString name = model_.cellText(row, ArticleListModel::Name);
    if (context_.prompts().askOkCancel(QStringLiteral("Obrisati artikal: ") + name +
                                       QStringLiteral(" ?"))) {
        context_.session().deleteArticle(encodeCp1250(name, "naziv artikla"));
    }
}

void CPLUListDialog::showSelectedName() {
    const int row = selectedRow();
    if (row >= 0) {
        context_.prompts().showMessage(model_.cellText(row, ArticleListModel::Name));
    }
}

// The row's price is in whole hundredths; the sale screen reads its price with two decimals, so
// it gets the same amount written with its point (1250 becomes 12.50).
void CPLUListDialog::sellRow(const QPoint& at) {
    // For a scroll area the menu signal gives its position in viewport coordinates, as indexAt
    // expects. A click below the last row hits no cell, and the row selected earlier, if there is
    // one, is used instead.
    const QModelIndex clicked = ui_->articleList->indexAt(at);
    if (clicked.isValid()) {
        ui_->articleList->selectRow(clicked.row());
    }
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // This reference points into the model's vector and would dangle after a refill, so its values
    // are copied into the sale fields before that screen runs.
    const dravlin::ArticleRecord& article = model_.article(row);
    CTransactDlg sale(context_, this);
    sale.fields.name = decodeCp1250(article.name);
    sale.fields.price = QString::fromStdString(dravlin::formatAmount(article.price, 2));
    sale.fields.taxRate = article.taxRate;
    sale.fields.unit = article.unit;
    // The fields were set after the dialog was built, so they must be shown before it runs.
    sale.showFields();
    context_.runScreen(sale);
}
