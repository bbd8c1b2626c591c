// Downloaded picture bytes: the check, then the decode of whatever the check lets through.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/net/Picture.h"
#include "platform/net/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const net::PictureResult checked = net::CheckPicture(bytes, 1024);
    net::DecodedPicture decoded;
    std::string error;
    const bool ok = net::DecodePictureFile(bytes, decoded, error, 1024);
    // Only what the check passes may decode, and a decoded picture has the size its header gave.
    if (ok && !checked.Ok()) std::abort();
    if (ok && (decoded.width != checked.picture.width || decoded.height != checked.picture.height ||
               decoded.rgba.size() != std::size_t(decoded.width) * std::size_t(decoded.height) * 4u))
        std::abort();
    if (!ok && error.empty()) std::abort();
    return 0;
}
