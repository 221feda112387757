// The register's article (PLU) database.
#include "Dravlin.h"

#include "EntryGuard.h"
#include "StatusCodes.h"
#include "WholeFile.h"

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
        // An empty database answers the walk's reads with a refusal the walk takes for a name.
        const bool empty =
            lastStatus() == status::kUnknownArticle && session.articles().size() == 1;
        if (!empty) {
            requireAccepted(session);
        }
        std::ostringstream list(std::ios::binary);
        if (!empty) {
            session.saveArticleList(list);
        }
        // A save that fails part-way must not cost the user the list saved before.
        if (!replaceFileWhole(path, list.str())) {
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
