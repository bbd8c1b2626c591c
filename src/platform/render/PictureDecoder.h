#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace render {

/// A decoded picture: `width` x `height` pixels, four bytes each (red, green, blue, alpha), top row
/// first, rows packed without padding.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Decodes PNG or JPEG bytes with SDL_image's loader for that format alone (the format is read from
/// the bytes' header, so a file of another kind is never handed to some other loader). False, with
/// `error` saying why, for anything else, for a picture with a side above engine::kMaxPictureSide
/// (refused before decoding) and for bytes the loader rejects.
bool DecodePicture(const std::vector<std::uint8_t>& bytes, DecodedPicture& out, std::string& error);

}  // namespace render
