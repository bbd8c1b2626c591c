#pragma once
#include <memory>
#include <string>

#include "platform/net/Picture.h"
#include "platform/ui/Sprite.h"

namespace VantrelSDK::CrossPromotion {

/// A downloaded app picture kept as a texture asset for a raw image: the PNG or JPEG bytes as they
/// arrived, with their format and the size their header gives. The bytes were walked whole and
/// decoded once before they got here (net::ReadPicture, net::DecodePictureFile); the renderer
/// decodes them again with the decoder the format names, never with a loader that guesses. Being a sprite, it
/// is drawn like any picture shipped with the game.
///
/// Owned by the cross-promotion shared state (see SharedState) for the rest of the run, not by the
/// world's resources: it has no resource path.
class PictureTexture : public ui::Sprite {
public:
    /// "PNG" or "JPEG".
    const std::string& Format() const { return format; }

    /// A texture holding `picture`'s bytes, named `name`; refused, saying why, when the bytes are
    /// not a PNG or JPEG of an accepted size (a picture that did not come through the checker).
    static engine::Result<std::unique_ptr<PictureTexture>> FromPicture(net::Picture picture,
                                                                       std::string name);

private:
    std::string format;
};

}  // namespace VantrelSDK::CrossPromotion
