/*
 * Binds the article menu commands to actions in the table. The list dialog is made once, kept by
 * the host and captured by reference; the delete and report dialogs are built anew for each run.
 * The actions also hold the host by reference, so it must outlive them.
 */
#include "ArticleScreens.h"

#include "CPLUDeleteDlg.h"
#include "CPLUListDialog.h"
#include "CPLUREPORTSDlg.h"
#include "Cp1250.h"
#include "MainMenu.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenTable.h"

void registerArticleScreens(ScreenTable& table, ScreenHost& host) {
    CPLUListDialog& list =
        host.keep(std::make_unique<CPLUListDialog>(host.screenContext(), host.screenParent()));
    table.add(command::ArticleList, [&host, &list] {
        // The same dialog object is shown again, so the rows of the last opening must go first.
        list.prepareOpening();
        host.runScreen(list);
    });

    // The name goes exactly as typed, blanks included and possibly empty, without a question.
    table.add(command::DeleteArticle, [&host] {
        CPLUDeleteDlg screen(host.screenContext(), host.screenParent());
        if (host.runScreen(screen) == QDialog::Accepted) {
            host.screenContext().session().deleteArticle(
                encodeCp1250(screen.fields.name, "naziv artikla"));
        }
    });

    table.add(command::DeleteAllArticles,
              [&host] { host.screenContext().session().deleteAllArticles(); });

    table.add(command::ArticleReports, [&host] {
        CPLUREPORTSDlg screen(host.screenContext(), host.screenParent());
        host.runScreen(screen);
    });
}
