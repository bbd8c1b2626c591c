#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/PictureFile.h"

namespace render {

/// A decoded picture: `width` x `height` pixels, RGBA, top row first, rows packed.
using DecodedPicture = net::DecodedPicture;

/// Decodes PNG or JPEG bytes for a texture: net::DecodePictureFile with the largest side a picture
/// may have (engine::kMaxPictureSide). The file is walked whole before any decoder sees it, so a
/// picture cut short, of another kind or too large is refused, saying why.
engine::Result<DecodedPicture> DecodePicture(const std::vector<std::uint8_t>& bytes);

}  // namespace render
