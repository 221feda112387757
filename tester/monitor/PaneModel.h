#pragma once

#include "PaneLog.h"

#include <QAbstractListModel>

#include <string>

// A monitor pane's lines for a view, newest first: a new line is a row inserted at the top and
// the oldest row goes from the bottom once the pane is full, so that a line costs the same
// however many there are.
class PaneModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PaneModel(std::size_t lineLimit, QObject* parent = nullptr);

    void addText(const QString& text);
    void addFrame(const std::string& bytes);

    const PaneLog& log() const { return log_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The shown line for the display role; nothing else.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    template <typename Add> void addOnTop(int lines, Add add);

    PaneLog log_;
};
