// The register's article (PLU) database.
#include "Dravlin.h"

#include "EntryGuard.h"
#include "WholeFileSave.h"

#include <sstream>

using namespace dravlin;
using namespace dravlin::driver;

int DravlinSendPLU(const char* name, int price, int rate, int unit) {
    return runCommand({name}, [&](EcrSession& session) {
        ArticleRecord article;
        article.name = name;
        article.price = price;
        article.taxRate = rate;
        article.unit = unit;
        session.writeArticle(article);
    });
}

int DravlinSavePLU(const char* path) {
    return runEntry(DRAVLIN_FAILED, [&](DriverState& state) {
        requireArguments({path});
        EcrSession& session = state.session();
        session.readAllArticles();
        if (!session.articlesComplete()) {
            // A walk ends early without raising only at a refusal, whose status this reports.
            requireAccepted(session);
            throw CommError{kErrorSync};
        }
        std::ostringstream list(std::ios::binary);
        session.saveArticleList(list);
        // A save that fails part-way must not cost the user the list saved before.
        if (!replaceFileWhole(path, list.str()).empty()) {
            throw CommError{kErrorOpeningFile};
        }
        return DRAVLIN_DONE;
    });
}

int DravlinErasePLU(const char* name) {
    return runCommand({name}, [&](EcrSession& session) { session.deleteArticle(name); });
}

int DravlinEraseAllPLU(void) {
    return runCommand({}, [](EcrSession& session) { session.deleteAllArticles(); });
}
