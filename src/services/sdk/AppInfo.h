#pragma once
#include <memory>
#include <string>

#include "services/sdk/CrossPromotionPicture.h"

namespace VantrelSDK::CrossPromotion::Models {

/// One promoted app, as the data file lists it. A key missing from the file reads as an empty
/// string. Shared (std::shared_ptr) between the last list received and the slideshow.
class AppInfo {
public:
    /// The app's package identifier; an app whose identifier is this application's own is never
    /// shown.
    std::string packageId;
    /// Address of the app's picture (http or https; anything else fails its download).
    std::string imageUrl;
    /// Address the download button opens (http or https; anything else is refused by the device).
    std::string destinationUrl;

    /// The picture once it has arrived; nullptr before. Kept alive by the app record.
    const PictureTexture* Image() const { return image.get(); }
    const std::shared_ptr<const PictureTexture>& SharedImage() const { return image; }
    void SetImage(std::shared_ptr<const PictureTexture> texture) { image = std::move(texture); }

    /// The same app: the three fields of the file are equal (the picture plays no part).
    bool SameRecord(const AppInfo& other) const {
        return packageId == other.packageId && imageUrl == other.imageUrl &&
               destinationUrl == other.destinationUrl;
    }

private:
    std::shared_ptr<const PictureTexture> image;
};

}  // namespace VantrelSDK::CrossPromotion::Models
