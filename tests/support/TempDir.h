#pragma once
// A fresh folder under the system temporary folder for one test, removed with everything in it when
// the test is done.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    /// `tag` goes into the folder's name ("mfps-<tag>-XXXXXX"), so a folder left by a crash says whose.
    explicit TempDir(const std::string& tag) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("mfps-" + tag + "-XXXXXX")).string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
        if (made) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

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
};

}  // namespace testsupport
