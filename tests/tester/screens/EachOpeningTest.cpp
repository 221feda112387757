// Every screen the menu opens anew starts afresh: whatever the user did at one opening, the next
// shows the screen's start again. One table over the screens, each opened twice from the menu.
// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"
#include "articles/CPLUListDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Closed with Esc, as a user leaves it; the screen must be gone then.
int escape(QDialog& screen) {
    QTest::keyClick(&screen, Qt::Key_Escape);
    [&] { QVERIFY(!screen.isVisible()); }();
    return screen.result();
}

// What the named fields show, once the screen is shown.
std::function<QStringList(QDialog&)> textsOf(QList<const char*> fields) {
    return [fields](QDialog& screen) {
        screen.show();
        QStringList texts;
        for (const char* field : fields) {
            texts.append(edit(screen, field)->text());
        }
        return texts;
    };
}

// Types into the fields and presses the button; the screen is then left with Esc, or by the
// button itself.
std::function<int(QDialog&)> typeAndPress(QList<std::pair<const char*, const char*>> typed,
                                          const char* pressed, bool thenEscape) {
    return [=](QDialog& screen) {
        for (const auto& [field, text] : typed) {
            edit(screen, field)->setText(text);
        }
        button(screen, pressed)->click();
        return thenEscape ? escape(screen) : screen.result();
    };
}

QStringList totalsOf(QStringList first) {
    while (first.size() < 13) {
        first.append(QString());
    }
    return first;
}

// The window a screen opens from: logged on to the virtual register unless said otherwise.
// Held as made, so that it is destroyed as what it is; the second is the same window when it is
// on the virtual register.
using Shell = std::pair<std::shared_ptr<ShellFixture>, SimShell*>;
using ShellMaker = std::function<Shell()>;

Shell loggedOn() {
    auto shell = std::make_shared<SimShell>();
    return {shell, shell.get()};
}

struct Opening {
    const char* name;
    ShellMaker shell;
    int command;
    QString title;
    // What the screen shows when it opens, and what the user then does with it.
    std::function<QStringList(QDialog&)> shown;
    std::function<int(QDialog&)> use;
    QList<QStringList> expected; // shown, at the first and the second opening
    // Optional: before each opening (0, 1), and after both with the requests from the first on.
    std::function<void(ShellFixture&, int)> beforeOpening = {};
    std::function<void(ShellFixture&, const QStringList&)> after = {};
};

const std::vector<Opening>& openings() {
    static const std::vector<Opening> table = {
        {"transaction start: empty, after OK at the one before",
         loggedOn,
         command::StartTransaction,
         "Podesavanje Kase",
         textsOf({"cashierEdit", "registerEdit"}),
         typeAndPress({{"cashierEdit", "Pera"}, {"registerEdit", "1"}}, "okButton", false),
         {{"", ""}, {"", ""}}},

        {"article reports: the first choices",
         loggedOn,
         command::ArticleReports,
         "PLU Reports",
         [](QDialog& screen) {
             QStringList checked;
             for (const char* name : {"shortRadio", "readRadio", "soldRadio"}) {
                 checked.append(onOff(screen.findChild<QRadioButton*>(name)->isChecked()));
             }
             checked.append(onOff(screen.findChild<QComboBox*>("rateCombo")->currentIndex() == 0));
             return checked;
         },
         [](QDialog& screen) {
             screen.findChild<QRadioButton*>("longRadio")->click();
             screen.findChild<QComboBox*>("rateCombo")->setCurrentIndex(5);
             return int(QDialog::Rejected);
         },
         {{"on", "on", "on", "on"}, {"on", "on", "on", "on"}}},

        // The session keeps the list it read; the screen does not.
        {"article list: empty, saving off",
         loggedOn,
         command::ArticleList,
         "PLU Operacije",
         [](QDialog& screen) {
             auto& list = static_cast<CPLUListDialog&>(screen);
             return QStringList{QString::number(list.listModel().rowCount()),
                                onOff(button(screen, "saveButton")->isEnabled())};
         },
         [](QDialog& screen) {
             button(screen, "readButton")->click();
             return int(QDialog::Rejected);
         },
         {{"0", "off"}, {"0", "off"}},
         [](ShellFixture& shell, int opening) {
             if (opening == 0) {
                 dravlin::EcrSession& ecr = *shell.window->session();
                 ecr.deleteAllArticles();
                 for (const dravlin::ArticleRecord& record :
                      {dravlin::ArticleRecord{.name = "Hleb", .price = 4550, .taxRate = 1},
                       dravlin::ArticleRecord{
                           .name = "Mleko", .price = 9900, .taxRate = 2, .unit = 4},
                       dravlin::ArticleRecord{
                           .name = "Sok", .price = 1250, .taxRate = 2, .unit = 1}}) {
                     ecr.writeArticle(record);
                 }
             }
         },
         [](ShellFixture& shell, const QStringList&) {
             QCOMPARE(shell.window->session()->articles().size(), std::size_t{3});
         }},

        // Both saves come before a read of their opening.
        {"memory read: Program and no buffer",
         loggedOn,
         command::ReadMemory,
         "Memory Read",
         [](QDialog& screen) {
             screen.show();
             return QStringList{
                 onOff(screen.findChild<QRadioButton*>("programRadio")->isChecked())};
         },
         [](QDialog& screen) {
             button(screen, "saveButton")->click();
             screen.findChild<QRadioButton*>("fiscalRadio")->click();
             button(screen, "readButton")->click();
             return escape(screen);
         },
         {{"on"}, {"on"}},
         {},
         [](ShellFixture& shell, const QStringList& requests) {
             QCOMPARE(shell.prompts.prompts.size(), std::size_t{2});
             for (const auto& prompt : shell.prompts.prompts) {
                 QCOMPARE(prompt.text, QStringLiteral("Bafer prazan!"));
             }
             QCOMPARE(requests.count("$q2\x1F"), 2);
             QCOMPARE(shell.prompts.beeps, 2);
         }},

        {"display test: both lines empty",
         loggedOn,
         command::DisplayTest,
         "Display tekst test",
         textsOf({"line1Edit", "line2Edit"}),
         typeAndPress({{"line1Edit", "A"}, {"line2Edit", "B"}}, "sendButton", true),
         {{"", ""}, {"", ""}},
         {},
         [](ShellFixture&, const QStringList& requests) { QCOMPARE(requests.size(), 4); }},

        {"info print: the text empty and the number 0",
         loggedOn,
         command::InfoPrint,
         "Info Print",
         textsOf({"textEdit", "numberEdit"}),
         typeAndPress({{"textEdit", "Red"}, {"numberEdit", "1"}}, "printButton", true),
         {{"", "0"}, {"", "0"}},
         {},
         [](ShellFixture&, const QStringList& requests) {
             QCOMPARE(requests, QStringList({"#l1\x1FRed\n", "#l1\x1FRed\n"}));
         }},

        // A box built anew each time: one marked at its first opening never comes back.
        {"about box: built anew",
         [] {
             return Shell{std::make_shared<ShellFixture>(), nullptr};
         },
         command::About,
         "O Programu",
         [](QDialog& about) {
             QLabel* icon = about.findChild<QLabel*>("iconLabel");
             return QStringList{about.property("seenBefore").toBool() ? "seen before" : "new",
                                onOff(icon && !icon->pixmap().isNull()),
                                about.findChild<QLabel*>("versionLabel")->text()};
         },
         [](QDialog& about) {
             about.setProperty("seenBefore", true);
             button(about, "okButton")->click();
             return about.result();
         },
         {{"new", "on", "Vorsanka Dravlin Verzija 1.0"},
          {"new", "on", "Vorsanka Dravlin Verzija 1.0"}}},

        // Each opening reads the totals again; a shorter answer leaves nothing of the last one.
        {"totals: read again, nothing of the last one",
         [] {
             auto shell = std::make_shared<ShellFixture>();
             shell->choose(command::Connect);
             return Shell{shell, nullptr};
         },
         command::ReadTotalizers,
         "Totalajzeri",
         [](QDialog& screen) {
             QStringList texts;
             for (int i = 1; i <= 13; ++i) {
                 texts.append(edit(screen, qPrintable(QStringLiteral("total%1").arg(i)))->text());
             }
             return texts;
         },
         [](QDialog&) { return int(QDialog::Rejected); },
         {{"000123", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5"}, totalsOf({"7"})},
         [](ShellFixture& shell, int opening) {
             shell.fakeRegister.replies = {QueuedRegister::frame(
                 opening == 0 ? "$T000123\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t" : "$T7\t")};
         },
         [](ShellFixture& shell, const QStringList&) {
             const auto& writes = shell.fakeRegister.writes;
             QCOMPARE(int(std::count(writes.begin(), writes.end(), QueuedRegister::frame("$t"))),
                      2);
         }},
    };
    return table;
}

} // namespace

class EachOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void startsAfresh_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(openings().size()); ++row) {
            QTest::newRow(openings()[std::size_t(row)].name) << row;
        }
    }
    void startsAfresh() {
        QFETCH(int, row);
        const Opening& opening = openings()[std::size_t(row)];
        const auto [shell, onSim] = opening.shell();
        QList<QStringList> shown;
        shell->onScreen = [&](QDialog& screen) {
            shown.append(opening.shown(screen));
            return opening.use(screen);
        };
        std::size_t mark = 0;
        for (int n = 0; n < 2; ++n) {
            if (opening.beforeOpening) {
                opening.beforeOpening(*shell, n);
            }
            if (n == 0 && onSim) {
                mark = onSim->mark();
            }
            shell->choose(opening.command);
        }

        QCOMPARE(shell->screensOpened, QStringList({opening.title, opening.title}));
        QCOMPARE(shown, opening.expected);
        if (opening.after) {
            opening.after(*shell, onSim ? onSim->requestTextsSince(mark) : QStringList());
        }
    }
};

REGISTER_TEST(EachOpeningTest);
#include "EachOpeningTest.moc"
