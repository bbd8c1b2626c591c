/*
 * Finds the largest tried pixel size at which a text fits its box. FitText wraps the whole text
 * afresh at each size, going down until the block fits or the minimum is reached. Wrap splits
 * paragraphs into words and fills lines greedily, reporting any word wider than the box; only at
 * the minimum size does it have BreakWord cut such words. All widths come from the caller's
 * metrics, so no font is touched here.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>

namespace render {

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        // The rest after the last separator is pushed too, even when empty: "a\n" gives "a" and
        // "", and an empty text gives one empty piece.
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

std::vector<std::string> Paragraphs(const std::string& text) {
    std::vector<std::string> out = Split(text, '\n');
    for (std::string& line : out)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return out;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// Breaks a word too wide for `width` between characters; every piece holds at least one character.
void BreakWord(const std::string& word, int size, float width, const TextMetrics& m,
               std::vector<std::string>& out) {
    std::string piece;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t next = i + 1;
        while (next < word.size() && IsContinuation(word[next])) ++next;
        const std::string ch = word.substr(i, next - i);
        // The check for an empty piece lets a character wider than the box stand alone, where
        // otherwise an empty piece would be pushed.
        if (!piece.empty() && float(m.width(piece + ch, size)) > width) {
            out.push_back(piece);
            piece.clear();
        }
        piece += ch;
        i = next;
    }
    if (!piece.empty()) out.push_back(piece);
}

struct Wrapped {
    std::vector<std::string> lines;
    bool brokeWord = false;
};

Wrapped Wrap(const std::string& text, int size, float width, const TextMetrics& m, bool mayBreakWords) {
    Wrapped w;
    for (const std::string& paragraph : Paragraphs(text)) {
        std::string line;
        for (const std::string& word : Split(paragraph, ' ')) {
            if (word.empty()) continue;  // runs of spaces collapse at breaks
            const std::string joined = line.empty() ? word : line + ' ' + word;
            // The joined line is measured whole, so the space and any kerning between words count
            // towards its width.
            if (float(m.width(joined, size)) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty()) w.lines.push_back(line);
            line.clear();
            if (float(m.width(word, size)) <= width) {
                line = word;
                continue;
            }
            w.brokeWord = true;
            // The word stays whole because FitText rejects this wrap on brokeWord and tries a
            // smaller size.
            if (!mayBreakWords) {
                line = word;
                continue;
            }
            std::vector<std::string> pieces;
            BreakWord(word, size, width, m, pieces);
            // The last piece stays open so that following words can join it. There is at least one
            // piece, as the word is not empty.
            line = pieces.back();
            pieces.pop_back();
            w.lines.insert(w.lines.end(), pieces.begin(), pieces.end());
        }
        // Pushed even when empty, which keeps blank lines as part of the height.
        w.lines.push_back(line);
    }
    return w;
}

}  // namespace

TextLayout FitText(const std::string& text, int pixelSize, float boxWidth, float boxHeight,
                   const TextMetrics& metrics, int minPixelSize) {
    // A minimum above the requested size is lowered to it, so text is not enlarged.
    minPixelSize = std::min(minPixelSize, pixelSize);
    // Written as negated comparisons so that a NaN size also ends up here.
    if (!(boxWidth > 0.0f) || !(boxHeight > 0.0f)) return {pixelSize, Paragraphs(text)};
    // Steps are a tenth of the size but at least 1, so the loop ends: from 24 with a minimum of 10
    // it tries 24, 22, 20, 18, 17 and so on down to 10.
    for (int size = pixelSize;; size -= std::max(1, size / 10)) {
        // Stops a step from jumping past the minimum, which the test for the last round needs to
        // hit exactly.
        size = std::max(size, minPixelSize);
        const bool last = size == minPixelSize;
        Wrapped w = Wrap(text, size, boxWidth, metrics, last);
        const float height = float(metrics.lineSkip(size)) * float(w.lines.size());
        if (last || (!w.brokeWord && height <= boxHeight)) return {size, std::move(w.lines)};
    }
}

}  // namespace render
