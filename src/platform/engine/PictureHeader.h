#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace engine {

/// Largest picture side accepted, in pixels: bigger ones are refused before decoding.
inline constexpr int kMaxPictureSide = 4096;

/// What a picture file's header says.
struct PictureSize {
    int width = 0;
    int height = 0;
    /// "PNG" or "JPEG".
    std::string format;
};

/// Width, height and format from the header of PNG or JPEG bytes; fails when the bytes are neither,
/// are cut short, or give a zero size.
Result<PictureSize> ReadPictureSize(const std::vector<std::uint8_t>& data);

}  // namespace engine
