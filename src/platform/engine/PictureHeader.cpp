/*
 * Reads a picture's size from its leading bytes without decoding pixels. The signature picks the
 * format: a PNG has its size at fixed offsets, while a JPEG is walked segment by segment to its
 * frame header. Lengths are checked before each read, since the big-endian helpers check nothing.
 */
#include "platform/engine/PictureHeader.h"

#include <algorithm>

namespace engine {

namespace {
std::uint32_t Be32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           d[at + 3];
}
std::uint32_t Be16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t(d[at]) << 8) | d[at + 1];
}
}  // namespace

Result<PictureSize> ReadPictureSize(const std::vector<std::uint8_t>& d) {
    const auto bad = [] {
        return Result<PictureSize>::Fail(
            "not a PNG or JPEG picture (or its header is cut short or gives no size)");
    };
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (d.size() >= 24 && std::equal(png, png + 8, d.begin())) {
        // The first chunk of a PNG is IHDR: length, "IHDR", width, height.
        if (d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R') return bad();
        const std::uint32_t w = Be32(d, 16), h = Be32(d, 20);
        // Both sides must fit the int fields of the result.
        if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return bad();
        return PictureSize{int(w), int(h), "PNG"};
    }
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        // Walk the JPEG segments up to a start-of-frame marker, which carries the size.
        std::size_t at = 2;
        while (at + 4 <= d.size()) {
            if (d[at] != 0xFF) return bad();
            const std::uint8_t marker = d[at + 1];
            // Extra 0xFF bytes may pad a marker, so move one byte and look again.
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            // These markers stand alone, with no length field to read.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                at += 2;
                continue;
            }
            const std::uint32_t len = Be16(d, at + 2);
            if (len < 2) return bad();
            // C4, C8 and CC lie inside the range but are not frame headers.
            const bool sof =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                if (at + 9 > d.size()) return bad();
                const std::uint32_t h = Be16(d, at + 5), w = Be16(d, at + 7);
                if (w == 0 || h == 0) return bad();
                return PictureSize{int(w), int(h), "JPEG"};
            }
            // The length counts its own two bytes but not the marker's: from 2 with length 16, the
            // next marker is at 20.
            at += 2 + len;
        }
        return bad();
    }
    return bad();
}

}  // namespace engine
