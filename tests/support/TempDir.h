#pragma once
// A fresh folder under the system temporary folder for one test, removed with everything in it when
// the test is done; a test fails when the folder cannot be made.
#include <gtest/gtest.h>

#include <string>

#include "support/TempFolder.h"

namespace testsupport {

class TempDir : public TempFolder {
public:
    /// `tag` goes into the folder's name ("mfps-<tag>-XXXXXX"), so a folder left by a crash says whose.
    explicit TempDir(const std::string& tag) : TempFolder(tag) {
        EXPECT_TRUE(Made()) << "cannot make a temporary folder";
    }
};

}  // namespace testsupport
