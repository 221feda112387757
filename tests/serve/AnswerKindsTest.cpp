// Every error kind the answers use is explained where a till's developer looks: the manual page
// and the API document.
#include "Answer.h"
#include "Service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace dravlin::serve;

namespace {

TEST(AnswerKindsTest, EveryKindIsInTheManualAndTheApiDocument) {
    std::ifstream in(std::string(DRAVLIN_SOURCE_DIR) + "/doc/man/dravlin-serve.1.pod");
    ASSERT_TRUE(in);
    const std::string manual{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const nlohmann::json api = nlohmann::json::parse(Service::openApiText());
    const nlohmann::json& listed =
        api["components"]["schemas"]["Error"]["properties"]["error"]["properties"]["kind"]["enum"];
    ASSERT_EQ(listed.size(), errorKinds().size());
    for (const ErrorKind& kind : errorKinds()) {
        EXPECT_NE(manual.find(std::string("=item B<") + kind.kind + ">"), std::string::npos)
            << kind.kind;
        EXPECT_NE(std::find(listed.begin(), listed.end(), kind.kind), listed.end()) << kind.kind;
    }
}

} // namespace
