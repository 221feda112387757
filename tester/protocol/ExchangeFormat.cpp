/*
 * Turns one exchange record into the texts of its table row. The kind of the record decides first:
 * commands and raw frames are decoded into fields, while polls, busy periods, loose bytes and a
 * lost link get short fixed wordings. exchangeTexts() collects the columns in enum order, the
 * order in which the headers stand and by which the model later finds a column again. Nothing is
 * stored here, so a record that changes has to be formatted again.
 */
#include "ExchangeFormat.h"

#include "Cp1250.h"
#include "Errors.h"
#include "ProtocolDecoder.h"
#include "Text.h"

using dravlin::ExchangeKind;
using dravlin::ExchangeOutcome;
using dravlin::ExchangeRecord;

namespace {

// Control bytes inside a value would break the row: each shows as its hex value in brackets.
QString readable(const std::string& bytes) {
    // The bytes are decoded first and tested as characters. A line feed becomes <0A>: two digits,
    // padded with a zero and put in upper case.
    QString text;
    for (const QChar c : decodeCp1250(bytes)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            text += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            text += c;
        }
    }
    return text;
}

// Each value is followed directly by the mark of the terminator that ended it, and a space
// separates the fields, so the row shows how the frame was divided as well as what it held.
QString fieldsText(const std::vector<dravlin::DecodedField>& fields) {
    QStringList parts;
    for (const auto& field : fields) {
        parts << readable(dravlin::readableValue(field)) +
                     QString::fromStdString(dravlin::terminatorMark(field.terminator));
    }
    return parts.join(QLatin1Char(' '));
}

// Cuts after 64 bytes to keep the row short: 64 bytes show in full, 65 show as the first 64 pairs
// and an ellipsis. The Outcome column still gives the full count.
QString hexText(const std::string& bytes) {
    constexpr std::size_t kShown = 64;
    QString text = QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(std::min(bytes.size(), kShown)))
            .toHex(' ')
            .toUpper());
    return bytes.size() > kShown ? text + QStringLiteral(" \u2026") : text;
}

// Judges by the first byte alone; an empty state gives an empty text. The busy test comes first,
// and a byte that is neither busy nor ESC counts as ready.
QString stateText(const std::string& state) {
    if (state.empty()) {
        return {};
    }
    // Through unsigned char, since a plain char may be signed and a byte from 0x80 up would turn
    // negative.
    const auto byte = static_cast<unsigned char>(state[0]);
    const QString name = dravlin::isBusyByte(state[0])   ? QStringLiteral("busy")
                         : state[0] == dravlin::ctl::ESC ? QStringLiteral("reply")
                                                         : QStringLiteral("ready");
    // Upper case is applied before the name is filled in: 0x1b gives "1B %2" first, and the name
    // then keeps its small letters.
    return QStringLiteral("%1 %2").arg(byte, 2, 16, QLatin1Char('0')).toUpper().arg(name);
}

// Frame rows are the ones whose request and reply are decoded as frames. For the other kinds the
// same members hold loose bytes or a state byte, which must not go to the decoder.
bool isFrameRow(const ExchangeRecord& row) {
    return row.kind == ExchangeKind::Command || row.kind == ExchangeKind::Raw;
}

// Busy periods, polls and loose bytes are described by their kind and return at once. The others
// go on to the second switch, where the outcome gives the wording; a raw frame still waiting reads
// "raw, waiting".
QString outcomeText(const ExchangeRecord& row) {
    switch (row.kind) {
    case ExchangeKind::Busy:
        return QString::fromStdString(dravlin::ExchangeAssembler::busyText(row));
    case ExchangeKind::Poll:
        return row.count == 1 ? QStringLiteral("1 poll")
                              : QStringLiteral("%1 polls").arg(row.count);
    case ExchangeKind::Bytes:
        return QStringLiteral("%1 %2 %3")
            .arg(row.received ? QStringLiteral("received") : QStringLiteral("sent"))
            .arg(row.count)
            .arg(row.count == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
    case ExchangeKind::Command:
    case ExchangeKind::Raw:
    case ExchangeKind::Loss:
        break;
    }
    QString text;
    switch (row.outcome) {
    case ExchangeOutcome::Pending:
        text = QStringLiteral("waiting");
        break;
    case ExchangeOutcome::Done:
    case ExchangeOutcome::Seen:
        text = QStringLiteral("done");
        break;
    case ExchangeOutcome::Refused:
        text = QStringLiteral("refused %1").arg(row.status);
        break;
    case ExchangeOutcome::LinkError:
        text = QStringLiteral("link error %1: %2")
                   .arg(row.errorCode)
                   .arg(QString::fromLatin1(dravlin::linkErrorText(row.errorCode)));
        break;
    }
    return row.kind == ExchangeKind::Raw ? QStringLiteral("raw, ") + text : text;
}

} // namespace

// The order must match the exchangeColumn enum, because the model picks a header by its column
// number.
QStringList exchangeHeaders() {
    return {QStringLiteral("Vreme (ms)"),    QStringLiteral("Br."),     QStringLiteral("Komanda"),
            QStringLiteral("Zahtev"),        QStringLiteral("Odgovor"), QStringLiteral("Status"),
            QStringLiteral("Trajanje (ms)"), QStringLiteral("Ishod")};
}

QString exchangeCode(const ExchangeRecord& row) {
    if (isFrameRow(row)) {
        // A request shorter than two bytes gives what there is, down to an empty code; substr()
        // from position 0 does not throw.
        return readable(row.request.substr(0, 2));
    }
    return row.kind == ExchangeKind::Bytes || row.kind == ExchangeKind::Loss
               ? QString()
               : QStringLiteral("ENQ");
}

QString exchangeText(const ExchangeRecord& row, int column) {
    switch (column) {
    case exchangeColumn::Time:
        return QString::number(row.startMs);
    case exchangeColumn::Sequence:
        return QString::number(row.sequence);
    // A lost link is named first, since it is not a frame row and would otherwise show as ENQ.
    // Loose bytes leave this column empty and appear as hex under Request. A code without a known
    // name is followed by a question mark.
    case exchangeColumn::Command: {
        if (row.kind == ExchangeKind::Loss) {
            return QStringLiteral("link lost");
        }
        if (!isFrameRow(row)) {
            return row.kind == ExchangeKind::Bytes ? QString() : QStringLiteral("ENQ");
        }
        const dravlin::DecodedRequest request = dravlin::decodeRequest(row.request);
        const QString code = readable(request.code);
        return request.name.empty()
                   ? code + QStringLiteral(" ?")
                   : code + QLatin1Char(' ') + QString::fromStdString(request.name);
    }
    case exchangeColumn::Request:
        if (row.kind == ExchangeKind::Bytes) {
            return hexText(row.request);
        }
        return isFrameRow(row) ? fieldsText(dravlin::decodeRequest(row.request).fields) : QString();
    case exchangeColumn::Reply:
        if (!isFrameRow(row)) {
            return stateText(row.reply);
        }
        if (row.reply.empty()) {
            return {};
        }
        return fieldsText(dravlin::decodeReply(row.request, row.reply).fields);
    case exchangeColumn::Status:
        // A negative status means that there is none to show; 0 is a status and is shown.
        if (!isFrameRow(row) || row.status < 0) {
            return {};
        }
        return QStringLiteral("%1 %2")
            .arg(row.status)
            .arg(readable(dravlin::statusText(row.status)));
    case exchangeColumn::Duration:
        // A frame still waiting has no final duration, so the cell stays empty until the record is
        // updated. Other kinds show theirs whatever their outcome says.
        return row.outcome == ExchangeOutcome::Pending && isFrameRow(row)
                   ? QString()
                   : QString::number(row.durationMs);
    case exchangeColumn::Outcome:
        return outcomeText(row);
    default:
        return {};
    }
}

QStringList exchangeTexts(const ExchangeRecord& row) {
    QStringList texts;
    for (int column = 0; column < exchangeColumn::Count; ++column) {
        texts << exchangeText(row, column);
    }
    return texts;
}

// A waiting exchange is not a problem yet. It can become one when its reply or error arrives, so
// the answer has to be asked for again after an update.
bool isProblem(const ExchangeRecord& row) {
    return row.outcome == ExchangeOutcome::Refused || row.outcome == ExchangeOutcome::LinkError;
}
