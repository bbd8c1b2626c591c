#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/World.h"
#include "services/sdk/AppInfo.h"

namespace VantrelSDK::CrossPromotion {

/// The state every cross-promotion box of a run shares: the list from the last data file, the
/// slideshow's apps and its position. It lives as long as the world (one run of the game), so a
/// box in a later scene starts its slideshow from it at once; a fresh world (each test) starts
/// empty. Nothing clears it during a run except `Reset`, which tests use to stand for a new run.
///
/// It owns the pictures: the app records hold them, and pictures taken out of use by `Reset` are
/// kept until the world ends, because a raw image may still show one.
class SharedState : public engine::Service {
public:
    using AppList = std::vector<std::shared_ptr<Models::AppInfo>>;

    /// The apps of the last data file received; none before the first.
    std::optional<AppList> appsInfo;
    /// The apps in the slideshow, in the order their pictures arrived; an app whose picture arrives
    /// again (a later download of the file) is appended again.
    AppList appsToShow;
    /// Index in `appsToShow` of the next app to show.
    int currentAppIdx = 0;
    /// Pictures received so far, every received picture counted (this application's own too).
    int fetchedImagesCount = 0;
    /// Set once a box has said that there is no address for the data file.
    bool noAddressReported = false;
    /// Decoded bytes of the pictures held in `appsToShow` (each kept picture counted once).
    std::size_t keptPictureBytes = 0;

    /// The world's shared state, added empty on first use.
    static SharedState& Of(engine::World& world) {
        if (auto* s = world.GetService<SharedState>()) return *s;
        return world.SetService(std::make_unique<SharedState>());
    }

    /// Back to the state of a new run (for tests). Boxes that are active go on with what they hold.
    void Reset() {
        auto keep = [this](const AppList& list) {
            for (const auto& app : list)
                if (app && app->SharedImage()) retired.push_back(app->SharedImage());
        };
        if (appsInfo) keep(*appsInfo);
        keep(appsToShow);
        appsInfo.reset();
        appsToShow.clear();
        currentAppIdx = 0;
        fetchedImagesCount = 0;
        noAddressReported = false;
        keptPictureBytes = 0;
    }

private:
    std::vector<std::shared_ptr<const PictureTexture>> retired;
};

}  // namespace VantrelSDK::CrossPromotion
