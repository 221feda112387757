#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

// All QTest classes of the folder live in one executable; each registers itself here under its
// class name, and CTest runs each class as a test of its own.
using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::map<std::string, TestFactory>& testRegistry() {
    static std::map<std::string, TestFactory> registry;
    return registry;
}

inline bool registerTest(const char* name, TestFactory factory) {
    testRegistry().emplace(name, std::move(factory));
    return true;
}

#define REGISTER_TEST(Class)                                                                       \
    [[maybe_unused]] static const bool registered##Class =                                         \
        registerTest(#Class, [] { return std::make_unique<Class>(); })
