#pragma once
#include <memory>
#include <string>

#include "platform/engine/World.h"
#include "platform/net/Limits.h"

namespace VantrelSDK::CrossPromotion {

/// What the application sets for every cross-promotion box of a run, kept as a world service.
///
/// The data file's address is each box's own `fileUrl` (scene data); a box whose `fileUrl` is empty
/// uses `fileUrl` here instead, which the application sets from its command line (--promo-url).
/// With neither, the box says so once in the log and keeps its loading indicator.
class CrossPromotionSettings : public engine::Service {
public:
    /// Address of the data file for boxes that name none; empty for none.
    std::string fileUrl;
    /// No network (--offline): boxes fetch nothing and say "OFFLINE" where the loading indicator was.
    bool offline = false;
    /// Limits of the data file's download (64 KiB) and of each picture's (2 MiB); a connect and a
    /// total time limit for both. Tests shorten the times.
    net::Limits dataFileLimits = net::Limits::DataFile();
    net::Limits pictureLimits = net::Limits::Picture();
    /// Largest side of an app picture, in pixels: the box shows it at a few hundred, so anything
    /// bigger only costs memory and decoding time, and is refused before it is decoded.
    int pictureMaxSide = 1024;
    /// Decoded bytes (4 a pixel) of all the pictures the boxes keep for the run; a picture that would
    /// pass it is refused.
    std::size_t keptPictureBytes = 32u * 1024u * 1024u;

    /// The world's settings, added with the defaults on first use.
    static CrossPromotionSettings& Of(engine::World& world) {
        if (auto* s = world.GetService<CrossPromotionSettings>()) return *s;
        return world.SetService(std::make_unique<CrossPromotionSettings>());
    }
};

}  // namespace VantrelSDK::CrossPromotion
