#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A folder of the running test's own, removed with it, so that parallel runs share no files.
class TempFolder {
public:
    // `file` is the name write() gives a file when the test names none.
    explicit TempFolder(std::string file = "file.txt") : file_(std::move(file)) {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = std::filesystem::temp_directory_path() /
                ("dravlin-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() { std::filesystem::remove_all(root_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes the bytes as they are; gives the file's path.
    std::string write(const std::string& bytes) const { return write(bytes, file_); }
    std::string write(const std::string& bytes, const std::string& name) const {
        const auto file = path(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::filesystem::path path(const std::string& name) const { return root_ / name; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::string file_;
    std::filesystem::path root_;
};
