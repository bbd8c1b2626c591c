// Fitting text into its box: wrapping at spaces, shrinking what does not fit, breaking a word that is
// too long even at the smallest size. A monospaced stand-in font keeps the numbers readable: each
// character is half the pixel size wide and a line is the pixel size tall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/TextLayout.h"

namespace {

using render::FitText;
using render::TextLayout;
using Lines = std::vector<std::string>;

int Characters(const std::string& s) {
    int n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

const render::TextMetrics kMono{[](const std::string& s, int size) { return Characters(s) * size / 2; },
                                [](int size) { return size; }};

struct Case {
    const char* what;
    std::string text;
    int size;
    float width, height;
    int fittedSize;
    Lines lines;
};

TEST(FitText, WrapsAtSpacesAndShrinksOnlyWhatDoesNotFit) {
    const Case cases[] = {
        // 20 px: 10 px a character, 10 characters a line in 100 px.
        {"fits as it is", "GOT IT", 20, 100, 40, 20, {"GOT IT"}},
        {"wraps between words", "Your weapon is weak", 20, 100, 60, 20, {"Your", "weapon is", "weak"}},
        {"keeps its own line breaks", "one\ntwo three", 20, 100, 40, 20, {"one", "two three"}},
        {"shrinks when the wrapped block is too tall",
         "aaaa bbbb cccc",
         20,
         100,
         20,
         14,
         {"aaaa bbbb cccc"}},  // one line of 20 px is all the box holds: 14 px puts it on one
        {"shrinks a word wider than the box", "RECOMMENDED", 20, 100, 100, 18, {"RECOMMENDED"}},
        {"shrinks a long word as far as it takes", "ABCDEFGH", 20, 20, 100, 5, {"ABCDEFGH"}},
        {"breaks between characters at the smallest size",
         "ABCDEFGHIJ",
         20,
         8,
         100,
         4,
         {"ABCD", "EFGH", "IJ"}},
        {"never splits a character",
         "\xC3\xA9\xC3\xA9\xC3\xA9",
         20,
         4,
         100,
         4,
         {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"a box of no size keeps the text", "a b", 20, 0, 0, 20, {"a b"}},
        {"runs of spaces collapse at a break", "aaaa    bbbb", 20, 60, 60, 20, {"aaaa", "bbbb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLayout got = FitText(c.text, c.size, c.width, c.height, kMono, 4);
        EXPECT_EQ(got.pixelSize, c.fittedSize);
        EXPECT_EQ(got.lines, c.lines);
        if (c.width > 0 && c.fittedSize > 4) {
            for (const std::string& line : got.lines)
                EXPECT_LE(float(kMono.width(line, got.pixelSize)), c.width) << line;
        }
    }
}

}  // namespace
