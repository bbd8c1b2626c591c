#pragma once
// A fresh folder under the system temporary folder, removed with everything in it when the owner is
// done. No test framework here: the tests (through TempDir.h), the benchmarks and the fuzz harnesses
// share it.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

class TempFolder {
public:
    /// `tag` goes into the folder's name ("mfps-<tag>-XXXXXX"), so a folder left by a crash says whose.
    /// `path` stays empty when no folder could be made (`Made()`).
    explicit TempFolder(const std::string& tag) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string pattern = (base / ("mfps-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Made() const { return !path.empty(); }
    /// Empties the folder and keeps it (a fresh start for the next run of a harness).
    void Clear() const {
        if (!Made()) return;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

    /// The path of `name` in the folder.
    std::string File(const std::string& name) const { return (path / name).string(); }
    /// Writes `text` to `relative` under the folder, making folders as needed.
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    /// Names in the folder starting with `prefix`, sorted.
    std::vector<std::string> Names(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path path;

private:
    void Remove() {
        std::error_code ec;
        if (Made()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace testsupport
