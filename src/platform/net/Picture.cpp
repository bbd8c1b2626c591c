/*
 * Turns a finished download, or bare bytes, into a checked but still encoded Picture. ReadPicture
 * hands the body to CheckPicture, which knows nothing of the address, and puts the address before
 * whatever reason comes back.
 */
#include "platform/net/Picture.h"

#include "platform/net/PictureFile.h"

namespace net {

engine::Result<Picture> CheckPicture(std::vector<std::uint8_t> bytes, int maxSide) {
    engine::Result<std::string> format = CheckPictureFile(bytes, maxSide);
    if (!format) return engine::Result<Picture>::Fail(format.Error());
    // The checker has read the header already, so its size is there.
    const engine::PictureSize size = engine::ReadPictureSize(bytes).ValueOr({});
    Picture picture;
    picture.width = size.width;
    picture.height = size.height;
    picture.format = size.format;
    // Moved last, because the check and the header read above still need the bytes.
    picture.bytes = std::move(bytes);
    return picture;
}

engine::Result<Picture> ReadPicture(Response response, int maxSide) {
    // This error already names the address, so ErrorText would repeat it.
    if (!response.Ok()) return engine::Result<Picture>::Fail(response.error);
    engine::Result<Picture> picture = CheckPicture(std::move(response.bytes), maxSide);
    if (!picture) return engine::Result<Picture>::Fail(ErrorText(response.url, picture.Error()));
    return picture;
}

}  // namespace net
