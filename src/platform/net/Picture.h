#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/PictureHeader.h"
#include "platform/engine/Result.h"
#include "platform/net/Response.h"

namespace net {

/// A downloaded picture, checked but not decoded: PNG or JPEG by its first bytes, with the size its
/// header gives, its chunks or segments complete. DecodePictureFile decodes the bytes.
struct Picture {
    std::string format;  // "PNG" or "JPEG"
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

/// Checks `bytes` as a picture without decoding it: PNG or JPEG (whatever the address or the
/// server's content type claims), a size read from the header, neither side above `maxSide` pixels,
/// and the whole file walked (see CheckPictureFile), so a picture cut short is refused here. A header
/// claiming a huge picture costs nothing. The error names the reason only.
engine::Result<Picture> CheckPicture(std::vector<std::uint8_t> bytes, int maxSide = engine::kMaxPictureSide);

/// The body of a finished download checked as a picture; the error names the address. A failed
/// download passes its own error on. Pass the response with std::move to keep the bytes uncopied.
engine::Result<Picture> ReadPicture(Response response, int maxSide = engine::kMaxPictureSide);

}  // namespace net
