#include "platform/render/PictureDecoder.h"

namespace render {

bool DecodePicture(const std::vector<std::uint8_t>& bytes, DecodedPicture& out, std::string& error) {
    return net::DecodePictureFile(bytes, out, error);
}

}  // namespace render
