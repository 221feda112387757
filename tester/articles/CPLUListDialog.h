#pragma once

#include "ArticleListModel.h"
#include "screens/ScreenContext.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CPLUListDialog;
}

// The register's article memory: read it all into a list, save that list, program articles from a
// load file or the 14,999 of the load test, delete one or all, and hand a listed article to the
// sale screen. The main window's one instance lives for the run; the list itself is the session's,
// the rows here only show it. Reads, loads and the load test run as long operations that can be
// stopped between two commands.
class CPLUListDialog : public QDialog {
    Q_OBJECT
public:
    // The load test programs Artikal2 .. Artikal15000.
    static constexpr int kFirstGenerated = 2;
    static constexpr int kLastGenerated = 15000;

    explicit CPLUListDialog(ScreenContext context, QWidget* parent = nullptr);
    ~CPLUListDialog() override;

    // Each opening starts with an empty list without columns and "Snimi listu" disabled.
    void prepareOpening();

    const ArticleListModel& listModel() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readFromRegister();
    void saveList();
    void loadFromFile();
    void sendGenerated();
    void deleteAll();
    void deleteSelected();
    void showSelectedName();
    void sellRow(const QPoint& at);
    int selectedRow() const;
    void sizeColumns();

    ScreenContext context_;
    std::unique_ptr<Ui::CPLUListDialog> ui_;
    ArticleListModel model_;
};
