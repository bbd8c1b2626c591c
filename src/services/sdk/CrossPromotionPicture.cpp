#include "services/sdk/CrossPromotionPicture.h"

namespace VantrelSDK::CrossPromotion {

engine::Result<std::unique_ptr<PictureTexture>> PictureTexture::FromPicture(net::Picture picture,
                                                                            std::string name) {
    auto texture = std::make_unique<PictureTexture>();
    // The size always comes from the bytes' own header, whatever the record says.
    if (const engine::Result<void> set = texture->SetEncoded(std::move(picture.bytes)); !set)
        return engine::Result<std::unique_ptr<PictureTexture>>::Fail(set.Error());
    texture->format = std::move(picture.format);
    texture->SetName(std::move(name));
    return texture;
}

}  // namespace VantrelSDK::CrossPromotion
