/*
 * Passes the bytes to net::DecodePictureFile and returns its result or error unchanged.
 */
#include "platform/render/PictureDecoder.h"

namespace render {

engine::Result<DecodedPicture> DecodePicture(const std::vector<std::uint8_t>& bytes) {
    return net::DecodePictureFile(bytes);
}

}  // namespace render
