// The article list against dravlin-sim in a process of its own, on its pseudo-terminal: the load
// test, the walk and the save as a user does them. The line is not paced: nothing here depends on
// its timing.
#include "MainMenu.h"
#include "ShellFixture.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"
#include "articles/CPLUListDialog.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/CProgressUnivDlg.h"
#include "screens/ShellHooks.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Few enough that the walk stays within seconds, enough for many progress repaints.
constexpr int kProgrammed = 300;

// Every prompt the user saw, for a failure message.
QString promptTexts(const ShellFixture& shell) {
    QStringList texts;
    for (const RecordingPrompts::Prompt& prompt : shell.prompts.prompts) {
        texts.append(prompt.text);
    }
    return texts.join(QStringLiteral(" | "));
}

QByteArray savedLine(int number) {
    return "Artikal" + QByteArray::number(number) + ',' + QByteArray::number(number * 100) +
           ",0,3,2";
}

} // namespace

class ArticlesOnSimTest : public QObject {
    Q_OBJECT
private slots:
    void theLoadTestStoppedThenReadAndSaved() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const SimulatorProcess simulator(
            {"--articles", "0", "--roll", folder.filePath(QStringLiteral("rolna.txt"))});
        QVERIFY2(!simulator.device().isEmpty(), qPrintable(simulator.startText()));
        const ScopedVariable port("DRAVLIN_COM1", simulator.device());

        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.choose(command::Connect);
        QVERIFY2(shell.window->isConnected(), qPrintable(promptTexts(shell)));
        QVERIFY2(shell.prompts.prompts.empty(), qPrintable(promptTexts(shell)));

        const QString savedPath = folder.filePath(QStringLiteral("lista.txt"));
        int openings = 0;
        shell.onScreen = [&](QDialog& screen) {
            ++openings;
            useTheList(shell, static_cast<CPLUListDialog&>(screen), savedPath);
            return int(QDialog::Rejected);
        };
        shell.choose(command::ArticleList);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(openings, 1);
        QCOMPARE(shell.screensOpened, QStringList{QStringLiteral("PLU Operacije")});
        QVERIFY(shell.window->isConnected());
    }

private:
    // Inside the opened screen: the load test stopped after kProgrammed articles, a read of all
    // of them, and the list saved.
    static void useTheList(ShellFixture& shell, CPLUListDialog& list, const QString& savedPath) {
        auto button = [&list](const char* name) { return list.findChild<QPushButton*>(name); };
        dravlin::EcrSession& ecr = *shell.window->session();

        // "Prekini" pressed as the reply to the last wanted article comes in, as a user would
        // between two of them.
        int answered = 0;
        ecr.setStatusHook([&shell, &answered](const std::string&) {
            if (++answered == kProgrammed) {
                shell.window->progress().findChild<QPushButton*>("stopButton")->click();
            }
        });
        button("generateButton")->click();
        ecr.setStatusHook(shell.window->screenContext().hooks().statusText);
        QCOMPARE(answered, kProgrammed);
        QVERIFY(!shell.window->progress().isVisible());
        const QString stopped = shell.window->monitor().debugText();
        QVERIFY2(stopped.startsWith(QStringLiteral("*** Prekinuto posle %1 / %2")
                                        .arg(kProgrammed)
                                        .arg(CPLUListDialog::kLastGenerated -
                                             CPLUListDialog::kFirstGenerated + 1)),
                 qPrintable(stopped.left(200)));
        QVERIFY2(shell.prompts.prompts.empty(), qPrintable(promptTexts(shell)));

        button("readButton")->click();
        QVERIFY2(shell.prompts.prompts.empty(), qPrintable(promptTexts(shell)));
        QVERIFY(!shell.window->progress().isVisible());
        QVERIFY(ecr.articlesComplete());
        const ArticleListModel& rows = list.listModel();
        QCOMPARE(rows.rowCount(), kProgrammed);
        for (int row = 0; row < kProgrammed; ++row) {
            const int number = CPLUListDialog::kFirstGenerated + row;
            const QStringList expected{QStringLiteral("Artikal%1").arg(number),
                                       QString::number(number * 100), QStringLiteral("3"),
                                       QStringLiteral("2")};
            QStringList shown;
            for (int column = 0; column < ArticleListModel::ColumnCount; ++column) {
                shown.append(rows.cellText(row, column));
            }
            QCOMPARE(shown, expected);
        }
        // The hook given back: the walk's replies reached the monitor again.
        QVERIFY2(shell.window->monitor().debugText().startsWith("Operacija je uspesna"),
                 qPrintable(shell.window->monitor().debugText().left(200)));
        QVERIFY(button("saveButton")->isEnabled());

        shell.prompts.fileAnswers = {savedPath};
        button("saveButton")->click();
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].kind, RecordingPrompts::Kind::SaveFile);

        QFile saved(savedPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\r'), kProgrammed);
        QCOMPARE(bytes.count('\n'), kProgrammed);
        const QList<QByteArray> lines =
            QByteArray(bytes).replace("\r\n", "\n").chopped(1).split('\n');
        QCOMPARE(lines.size(), kProgrammed);
        QCOMPARE(lines.front(), QByteArray("Artikal2,200,0,3,2"));
        QCOMPARE(lines.back(), QByteArray("Artikal301,30100,0,3,2"));
        for (int row = 0; row < kProgrammed; ++row) {
            QCOMPARE(lines[row], savedLine(CPLUListDialog::kFirstGenerated + row));
        }
    }
};

REGISTER_TEST(ArticlesOnSimTest);
#include "ArticlesOnSimTest.moc"
