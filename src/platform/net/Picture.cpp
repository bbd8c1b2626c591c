#include "platform/net/Picture.h"

namespace net {

PictureResult CheckPicture(std::vector<std::uint8_t> bytes, int maxSide) {
    PictureResult result;
    int width = 0, height = 0;
    std::string format;
    if (!engine::ReadPictureSize(bytes, width, height, format)) {
        result.error = "not a PNG or JPEG picture (or its header is cut short or gives no size)";
        return result;
    }
    if (width > maxSide || height > maxSide) {
        result.error = format + " picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is larger than the limit of " + std::to_string(maxSide) + "x" +
                       std::to_string(maxSide);
        return result;
    }
    result.picture.format = format;
    result.picture.width = width;
    result.picture.height = height;
    result.picture.bytes = std::move(bytes);
    return result;
}

PictureResult ReadPicture(Response response, int maxSide) {
    PictureResult result;
    if (!response.Ok()) {
        result.error = response.error;
        return result;
    }
    result = CheckPicture(std::move(response.bytes), maxSide);
    if (!result.Ok()) result.error = ErrorText(response.url, result.error);
    return result;
}

}  // namespace net
