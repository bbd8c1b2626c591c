// Downloaded picture bytes: the check, then the decode of whatever the check lets through.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/net/Picture.h"
#include "platform/net/PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const engine::Result<net::Picture> checked = net::CheckPicture(bytes, 1024);
    const engine::Result<net::DecodedPicture> result = net::DecodePictureFile(bytes, 1024);
    // Only what the check passes may decode, and a decoded picture has the size its header gave.
    if (!result) {
        if (result.Error().empty()) std::abort();
        return 0;
    }
    if (!checked) std::abort();
    const net::DecodedPicture& decoded = result.Value();
    if (decoded.width != checked.Value().width || decoded.height != checked.Value().height ||
        decoded.rgba.size() != std::size_t(decoded.width) * std::size_t(decoded.height) * 4u)
        std::abort();
    return 0;
}
