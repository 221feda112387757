/*
 * Shows the log's exchanges in a table, filters them and saves or records them. The dialog holds
 * no rows itself: it sets a filter on the log's model, and the table, the count and both saved
 * formats then read the rows that passed. The constructor wires the widgets and the model's
 * signals, and the scroll position sampled before an insertion decides whether the view follows
 * it. Recording belongs to the log, so the button and its label are set from the log's state after
 * each change, not from the click.
 */
#include "CProtocolDlg.h"

#include "CommandCatalog.h"
#include "ExchangeFormat.h"
#include "FileSave.h"

#include "ui_CProtocolDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Quotes a field only when a comma, a quote or a line end in it would break the row. A quote
// inside is doubled, so a,"b becomes "a,""b", which a CSV reader turns back into the original
// text.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

CProtocolDlg::CProtocolDlg(ScreenContext context, ProtocolLog& log, std::function<QString()> note)
    : QDialog(nullptr), context_(std::move(context)), log_(log), note_(std::move(note)),
      ui_(std::make_unique<Ui::CProtocolDlg>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);

    // The empty data of this first entry becomes an empty filter code, which the model takes as no
    // restriction. The box is filled before its signal is connected below, so adding entries does
    // not run the filter.
    ui_->commandCombo->addItem(QStringLiteral("Sve"), QString());
    // A code that serves two operations filters both: it lists both names.
    for (const auto& entry : dravlin::allCommands()) {
        QString names = QString::fromLatin1(entry.name);
        if (entry.otherName) {
            names += QStringLiteral(" / ") + QString::fromLatin1(entry.otherName);
        }
        ui_->commandCombo->addItem(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(entry.code), names),
            QString::fromLatin1(entry.code));
    }
    // Polls and busy periods carry no command; exchangeCode() gives both the text ENQ, which this
    // entry's data has to match exactly.
    ui_->commandCombo->addItem(QStringLiteral("ENQ"), QStringLiteral("ENQ"));

    QTableView& table = *ui_->table;
    table.setModel(&log_.model());
    // Fixed row heights: the view never measures rows, so 100,000 of them cost nothing to add.
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
    table.horizontalHeader()->setStretchLastSection(true);
    // One width for each column before Outcome, which is last and stretches over the rest. A
    // column added to the enum ahead of Outcome needs a width here too, or the loop reads past the
    // array.
    const int widths[] = {80, 60, 170, 260, 200, 190, 90};
    for (int column = 0; column < exchangeColumn::Outcome; ++column) {
        table.setColumnWidth(column, widths[column]);
    }

    ExchangeModel& model = log_.model();
    // The position has to be read before the rows go in: the new rows raise the bar's maximum, and
    // a view that stood at the end would then seem scrolled away.
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar* bar = ui_->table->verticalScrollBar();
        atEnd_ = bar->value() >= bar->maximum();
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this] { followTail(); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { showCount(); });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { showCount(); });

    context_.connect(ui_->commandCombo, &QComboBox::currentIndexChanged, this,
                     [this] { applyFilter(); });
    context_.connect(ui_->problemsCheck, &QCheckBox::toggled, this, [this] { applyFilter(); });
    // Filtering the full ring takes a moment: the text is taken when the typing pauses, or at
    // once on Enter.
    searchPause_.setSingleShot(true);
    searchPause_.setInterval(kSearchPauseMs);
    context_.connect(&searchPause_, &QTimer::timeout, this, [this] { applyFilter(); });
    // Each change of the text starts the timer again, so the filter runs once, 250 ms after the
    // last one. Enter goes straight to applyFilter(), which stops the timer.
    connect(ui_->searchEdit, &QLineEdit::textChanged, this, [this] { searchPause_.start(); });
    context_.connect(ui_->searchEdit, &QLineEdit::returnPressed, this, [this] { applyFilter(); });
    context_.connect(ui_->recordButton, &QPushButton::clicked, this,
                     [this](bool on) { toggleRecording(on); });
    context_.connect(ui_->saveTextButton, &QPushButton::clicked, this,
                     [this] { saveShown(false); });
    context_.connect(ui_->saveCsvButton, &QPushButton::clicked, this, [this] { saveShown(true); });
    context_.connect(ui_->closeButton, &QPushButton::clicked, this, [this] { hide(); });

    // The label is set after showRecording(), which clears it when nothing is being recorded; the
    // other way round the reason would be lost.
    log_.setRecordingStopped([this](const QString& why) {
        showRecording();
        ui_->recordLabel->setText(why);
    });
    showRecording();
    showCount();
}

// The log is only referenced and can outlive the dialog. Its callback captures this, so it is
// replaced with an empty one here; the model's connections need no such step, as Qt drops them
// with their receiver.
CProtocolDlg::~CProtocolDlg() {
    log_.setRecordingStopped({});
}

// Takes the three filter widgets together, whichever of them changed. Stopping the timer keeps a
// pending search from filtering the same text a second time. The model resets itself, which loses
// the old scroll position, so the view goes to the newest row.
void CProtocolDlg::applyFilter() {
    searchPause_.stop();
    ExchangeModel::Filter filter;
    filter.code = ui_->commandCombo->currentData().toString();
    filter.problemsOnly = ui_->problemsCheck->isChecked();
    filter.text = ui_->searchEdit->text();
    log_.model().setFilter(filter);
    ui_->table->scrollToBottom();
    atEnd_ = true;
    showCount();
}

// Rows come in bursts (a load test adds hundreds a second): the view moves to the newest once
// per turn of the event loop, and only when the user had not scrolled away from the end.
void CProtocolDlg::followTail() {
    if (!atEnd_ || followQueued_) {
        return;
    }
    followQueued_ = true;
    // The flag falls before the scroll, so rows that arrive later can queue another one. With 300
    // rows inserted in one turn, the first queues the scroll and the other 299 return early. The
    // dialog is the timer's context, so the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, this, [this] {
        followQueued_ = false;
        ui_->table->scrollToBottom();
        showCount();
    });
}

// Rows that pass the filter, then rows the model keeps: "12 / 4000" means the filter hides 3988.
void CProtocolDlg::showCount() {
    const ExchangeModel& model = log_.model();
    ui_->countLabel->setText(QStringLiteral("%1 / %2")
                                 .arg(model.rowCount())
                                 .arg(static_cast<qulonglong>(model.keptRows())));
}

// Setting the button from code emits toggled but not clicked, and toggleRecording() hangs on
// clicked, so this cannot start or stop a recording by itself.
void CProtocolDlg::showRecording() {
    const bool on = log_.isRecording();
    ui_->recordButton->setChecked(on);
    ui_->recordLabel->setText(on ? QStringLiteral("Snima se u %1").arg(log_.recordingPath())
                                 : QString());
}

// The click may already have flipped the button when this runs. Each path therefore ends in
// showRecording(), which puts the button back if the user cancelled the file choice or the
// recording did not start.
void CProtocolDlg::toggleRecording(bool on) {
    if (!on) {
        log_.stopRecording();
        showRecording();
        return;
    }
    const QString path = context_.prompts().chooseSaveFile(
        QStringLiteral("Snimi liniju"), QStringLiteral("Transkript (*.txt);;Svi fajlovi (*)"),
        QStringLiteral("linija.txt"));
    if (!path.isEmpty()) {
        // An empty result means the recording started; otherwise it is the error to show. The note
        // function may be unset, and calling an empty std::function throws, hence the test.
        if (const QString error = log_.startRecording(path, note_ ? note_() : QString());
            !error.isEmpty()) {
            context_.prompts().showWarning(QStringLiteral("Snimanje nije pocelo: %1").arg(error));
        }
    }
    showRecording();
}

// The path is asked for first, so a cancelled choice costs no formatting of the rows. Both formats
// are written as UTF-8, and an error text from the save is shown as it is.
void CProtocolDlg::saveShown(bool csv) {
    const QString path = context_.prompts().chooseSaveFile(
        csv ? QStringLiteral("Sacuvaj CSV") : QStringLiteral("Sacuvaj tekst"),
        csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Tekst (*.txt)"),
        csv ? QStringLiteral("protokol.csv") : QStringLiteral("protokol.txt"));
    if (path.isEmpty()) {
        return;
    }
    const QString text = csv ? shownAsCsv() : shownAsText();
    if (const QString error = saveWhole(path, text.toUtf8()); !error.isEmpty()) {
        context_.prompts().showWarning(error);
    }
}

// Goes over the rows twice: the widths have to be known from the headers and all rows before the
// first line can be padded.
QString CProtocolDlg::shownAsText() const {
    const ExchangeModel& model = log_.model();
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(model.rowCount()) + 1);
    rows.push_back(exchangeHeaders());
    for (int row = 0; row < model.rowCount(); ++row) {
        rows.push_back(model.shownTexts(row));
    }
    // Aligned, with no column wider than a screenful; the last one as it is.
    constexpr int kWidest = 60;
    std::vector<int> widths(exchangeColumn::Count, 0);
    for (const auto& texts : rows) {
        for (int column = 0; column < exchangeColumn::Count - 1; ++column) {
            widths[column] = std::min(kWidest, std::max(widths[column], int(texts[column].size())));
        }
    }
    QString text;
    for (const auto& texts : rows) {
        QString line;
        for (int column = 0; column < exchangeColumn::Count; ++column) {
            const bool last = column == exchangeColumn::Count - 1;
            line += last ? texts[column]
                         : texts[column].leftJustified(widths[column]) + QStringLiteral("  ");
        }
        // An empty last column would leave the padding of the columns before it at the end of the
        // line.
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

// Fields are quoted one by one before they are joined, so the commas added by the join stay the
// only unquoted ones. The header line and the last row end in CR LF like the others.
QString CProtocolDlg::shownAsCsv() const {
    const ExchangeModel& model = log_.model();
    QString text;
    auto addLine = [&text](const QStringList& texts) {
        QStringList fields;
        for (const QString& field : texts) {
            fields << csvField(field);
        }
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    addLine(exchangeHeaders());
    for (int row = 0; row < model.rowCount(); ++row) {
        addLine(model.shownTexts(row));
    }
    return text;
}

// Esc and Enter only hide it, as the monitor; it is still there from the menu.
void CProtocolDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Enter is accepted and goes no further, so QDialog does not press its default button. A
    // search confirmed with Enter in the text box thus leaves the dialog open.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
