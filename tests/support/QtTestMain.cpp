/*
 * Runs test objects made by the registry's factories under one QApplication; the exit code is
 * QTest's failure count, or 2 for an unknown class name.
 */
#include "TestRegistry.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <vector>

// tester_tests [Class [QTest options]]: runs one registered class, or all of them in turn.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = testRegistry().find(argv[1]);
        if (found == testRegistry().end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 2;
        }
        // The class name is left out, since QTest would take it for a test function to run.
        std::vector<char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        const auto test = found->second();
        return QTest::qExec(test.get(), static_cast<int>(rest.size()), rest.data());
    }
    int failures = 0;
    for (const auto& [name, factory] : testRegistry()) {
        const auto test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}
