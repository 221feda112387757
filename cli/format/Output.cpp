/*
 * Renders command results and failures either as JSON, one object a line, or as plain text. A
 * result's fields pass through a visitor that picks the form for the type each one holds, and
 * tables of rows recurse through jsonFields. Output chooses between the two forms by its json_
 * flag and flushes after each report, so a reader on a pipe sees it at once.
 */
#include "Output.h"

#include "Amount.h"

#include <cstdio>

namespace dravlin::cli {

namespace {

// Declared ahead because jsonValue and jsonFields call each other for nested rows.
std::string jsonFields(const std::vector<Field>& fields);

std::string jsonValue(const Field& field) {
    struct Visitor {
        std::string operator()(const std::string& text) const { return jsonString(text); }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        // An amount of 850 becomes an object with "hundredths":850 and its formatted text beside
        // it, so a script need not parse the text.
        std::string operator()(Hundredths amount) const {
            return "{\"hundredths\":" + std::to_string(amount.value) +
                   ",\"text\":" + jsonString(formatAmount(amount.value, 2)) + "}";
        }
        std::string operator()(const std::vector<Result>& rows) const {
            std::string out = "[";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // Only the fields of a nested row are written; its lines are dropped. The comma
                // goes before every row but the first.
                out += (i ? "," : "") + std::string("{") + jsonFields(rows[i].fields) + "}";
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, field.value);
}

std::string jsonFields(const std::vector<Field>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fields keep the order they were added in, and a name added twice appears twice.
        out += (i ? "," : "") + jsonString(fields[i].name) + ":" + jsonValue(fields[i]);
    }
    return out;
}

std::string humanValue(const Field& field) {
    struct Visitor {
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(bool flag) const { return flag ? "da" : "ne"; }
        std::string operator()(Hundredths amount) const { return formatAmount(amount.value, 2); }
        // A table is shown to a person only as its number of rows; a command that wants more
        // detail supplies its own lines.
        std::string operator()(const std::vector<Result>& rows) const {
            return std::to_string(rows.size());
        }
    };
    return std::visit(Visitor{}, field.value);
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be escaped as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonObject(const std::string& command, const Result& result) {
    std::string fields = jsonFields(result.fields);
    // The comma depends on there being fields, so an empty result is still valid JSON.
    return "{\"command\":" + jsonString(command) + (fields.empty() ? "" : ",") + fields + "}";
}

void Output::result(const std::string& command, const Result& result) {
    if (json_) {
        std::fprintf(out_, "%s\n", jsonObject(command, result).c_str());
    } else if (!result.lines.empty()) {
        // Lines given by the command replace the fields; the two are not mixed.
        for (const std::string& line : result.lines) {
            std::fprintf(out_, "%s\n", line.c_str());
        }
    } else {
        for (const Field& field : result.fields) {
            std::fprintf(out_, "%s: %s\n", field.name.c_str(), humanValue(field).c_str());
        }
    }
    std::fflush(out_);
}

void Output::failure(const std::string& command, const Failure& failure) {
    if (json_) {
        std::string error = "{\"kind\":" + jsonString(failure.kind);
        // Code 0 means there is none, and the key is then left out.
        if (failure.code != 0) {
            error += ",\"code\":" + std::to_string(failure.code);
        }
        error += ",\"text\":" + jsonString(failure.text) + "}";
        // In JSON mode a failure goes to the same stream as results, so a script reads one stream
        // for both.
        std::fprintf(out_, "{\"command\":%s,\"error\":%s}\n", jsonString(command).c_str(),
                     error.c_str());
        std::fflush(out_);
        return;
    }
    std::fprintf(err_, "dravlin: %s\n", failure.text.c_str());
    std::fflush(err_);
}

void Output::note(const std::string& text) {
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
}

} // namespace dravlin::cli
