// Every shipped level and the tour from the main menu, played headless for a few seeds, print what
// the stored transcripts in tests/transcripts/ say, line for line. A change of rules or content that
// alters them records them again with `make transcripts` and says why in its commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The transcripts are recorded from the RelWithDebInfo build and compared in every build type: the
// simulation gives the same numbers (and state hashes, printed at the end of each run) in all of them.

const char* const kRegenerate = "record them again with `make transcripts` (scripts/record-transcripts)";

struct HeadlessRun {
    std::string name;  // the transcript's file name without .txt
    std::string args;
};
void PrintTo(const HeadlessRun& run, std::ostream* os) {
    *os << run.name;
}

/// level<N>-seed<S> for every Level<N>.json the content ships, and tour-seed<S>, for seeds 1 to 3.
std::vector<HeadlessRun> Runs() {
    int levels = 0;
    const std::regex levelFile(R"(Level[0-9]+\.json)");
    for (const auto& e : fs::directory_iterator(MFPS_SOURCE_DIR "/content/Data/Levels"))
        if (std::regex_match(e.path().filename().string(), levelFile)) ++levels;
    std::vector<HeadlessRun> runs;
    for (int seed = 1; seed <= 3; ++seed) {
        const std::string s = std::to_string(seed);
        for (int level = 1; level <= levels; ++level)
            runs.push_back({"level" + std::to_string(level) + "-seed" + s,
                            "--level " + std::to_string(level) + " --seed " + s});
        runs.push_back({"tour-seed" + s, "--seed " + s});
    }
    return runs;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Transcript : public ::testing::TestWithParam<HeadlessRun> {};

TEST_P(Transcript, AHeadlessRunPrintsTheStoredTranscript) {
    const HeadlessRun& run = GetParam();
    const fs::path stored = fs::path(MFPS_SOURCE_DIR) / "tests/transcripts" / (run.name + ".txt");
    ASSERT_TRUE(fs::exists(stored)) << stored << " is missing: " << kRegenerate;

    testsupport::TempDir dir("transcript");
    const std::string out = dir.File("out.txt");
    const std::string cmd = std::string("'") + MFPS_GAME_EXE + "' play --headless " + run.args +
                            " --content '" + MFPS_SOURCE_DIR + "/content' --data-dir '" + dir.File("data") +
                            "' > '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const std::vector<std::string> want = SplitLines(Slurp(stored));
    const std::vector<std::string> got = SplitLines(Slurp(out));
    // The first line that differs says most; the whole run follows from it.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<end of transcript>";
        const std::string g = i < got.size() ? got[i] : "<end of output>";
        ASSERT_EQ(g, w) << run.name << " differs from line " << i + 1
                        << " on. If the rules or content changed on purpose, " << kRegenerate
                        << " and say why in the commit.";
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, Transcript, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<HeadlessRun>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
