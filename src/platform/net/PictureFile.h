#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/PictureHeader.h"
#include "platform/engine/Result.h"

namespace net {

/// A decoded picture: `width` x `height` pixels, four bytes each (red, green, blue, alpha), top row
/// first, rows packed without padding.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Most scans a JPEG may have. A progressive JPEG is decoded once per scan, so thousands of tiny
/// scans would keep the decoder busy for seconds; real pictures have about ten.
inline constexpr int k_MaxJpegScans = 64;

/// Checks that `bytes` are a whole PNG or JPEG file before anything decodes them, so that a picture
/// cut short by the network is refused instead of being handed to a decoder that may read past its
/// end for ever. PNG: IHDR first, every chunk inside the file with its CRC right, image data, IEND
/// reached. JPEG: every segment complete, one frame header with a size, a scan, the end marker
/// reached. Either way neither side may pass `maxSide`. The format ("PNG" or "JPEG") when the file is
/// whole, else the reason.
engine::Result<std::string> CheckPictureFile(const std::vector<std::uint8_t>& bytes,
                                             int maxSide = engine::kMaxPictureSide);

/// Decodes PNG or JPEG bytes, checked first with CheckPictureFile, into RGBA: PNG with the PNG
/// library (every colour type and depth, its transparency kept: palette alpha, a tRNS colour), JPEG
/// with the image library's JPEG loader alone. Neither reads past the end of the bytes.
/// The reason instead for anything refused or that the loader rejects.
engine::Result<DecodedPicture> DecodePictureFile(const std::vector<std::uint8_t>& bytes,
                                                 int maxSide = engine::kMaxPictureSide);

}  // namespace net
