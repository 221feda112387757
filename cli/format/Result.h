#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dravlin::cli {

// An amount in hundredths: JSON shows the number and its text, a person the text.
struct Hundredths {
    std::int32_t value = 0;
};

struct Result;

// One named value of a result. Texts are UTF-8.
struct Field {
    std::string name;
    std::variant<std::string, std::int64_t, bool, Hundredths, std::vector<Result>> value;
};

// What one command reports: its fields for JSON, and the lines a person reads (the fields as
// "name: value" when a command gives none of its own).
struct Result {
    std::vector<Field> fields;
    std::vector<std::string> lines;

    Result& add(std::string name, std::string text) {
        fields.push_back({std::move(name), std::move(text)});
        return *this;
    }
    Result& add(std::string name, std::int64_t number) {
        fields.push_back({std::move(name), number});
        return *this;
    }
    Result& add(std::string name, bool flag) {
        fields.push_back({std::move(name), flag});
        return *this;
    }
    Result& add(std::string name, Hundredths amount) {
        fields.push_back({std::move(name), amount});
        return *this;
    }
    Result& add(std::string name, std::vector<Result> rows) {
        fields.push_back({std::move(name), std::move(rows)});
        return *this;
    }
    Result& line(std::string text) {
        lines.push_back(std::move(text));
        return *this;
    }
};

} // namespace dravlin::cli
