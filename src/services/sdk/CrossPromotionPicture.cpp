#include "services/sdk/CrossPromotionPicture.h"

namespace VantrelSDK::CrossPromotion {

std::unique_ptr<PictureTexture> PictureTexture::FromPicture(net::Picture picture, std::string name,
                                                            std::string& error) {
    auto texture = std::make_unique<PictureTexture>();
    // The size always comes from the bytes' own header, whatever the record says.
    if (!texture->SetEncoded(std::move(picture.bytes), error)) return nullptr;
    texture->format = std::move(picture.format);
    texture->SetName(std::move(name));
    return texture;
}

}  // namespace VantrelSDK::CrossPromotion
