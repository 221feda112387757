#include "FuzzTempFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

// A file written and read a few thousand times a second belongs in memory: on a disk the writes
// alone slow the target down tenfold. TMPDIR, when set, still decides.
std::filesystem::path tempRoot() {
    std::error_code ignored;
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path(ignored);
}

struct TempFolder {
    TempFolder() {
        std::string pattern = (tempRoot() / "dravlin-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

} // namespace

std::string writeTempFile(const std::uint8_t* data, std::size_t size) {
    static const TempFolder temp;
    const std::string path = (temp.folder / "input.txt").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

} // namespace fuzz
