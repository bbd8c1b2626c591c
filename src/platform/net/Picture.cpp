#include "platform/net/Picture.h"

#include "platform/net/PictureFile.h"

namespace net {

PictureResult CheckPicture(std::vector<std::uint8_t> bytes, int maxSide) {
    PictureResult result;
    int width = 0, height = 0;
    std::string format;
    result.error = CheckPictureFile(bytes, maxSide, &format);
    if (!result.Ok()) return result;
    ui::ReadPictureSize(bytes, width, height, format);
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
