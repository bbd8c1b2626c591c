#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ads {

class AdSdk;

/// What the player sees of the ad SDK: the banner strip, the full-screen interstitial and rewarded
/// video, and the consent form, as widgets on a canvas of its own drawn above every other
/// (`kSortingOrder`). Each frame it mirrors `AdSdk::GetScreen()`; its buttons sit where
/// `AdSdk::LayoutFor` puts them and press the SDK's own buttons (`Press...`). While the SDK covers the
/// screen, a full-screen backdrop takes every tap (nothing reaches the game's widgets or the 3D view),
/// the game's keys are held (`engine::Input::SetBlocked`), and Escape (the phone's back key) goes to
/// the advert.
///
/// One per world, on an object kept across scene changes: `Install` makes it. Pictures are the house
/// adverts `Data/Ads/House<N>` of the content, taken in turn.
class AdScreenView : public engine::Component {
public:
    static constexpr int kSortingOrder = 32000;
    static constexpr int kHousePictures = 3;
    /// The banner's size in canvas units: a standard 320 x 50 point banner, centred on its edge as
    /// phones show it, so the corners (where the game keeps its buttons) stay free.
    static constexpr float kBannerHeight = 120.0f;
    static constexpr float kBannerWidth = kBannerHeight * 6.4f;

    /// Adds the view to `world` (once; later calls give the same one).
    static AdScreenView& Install(engine::World& world);

    /// The objects the view shows, for tests: the banner strip, the full-screen panels, the buttons.
    engine::GameObject* Banner() const { return banner.Get(); }
    engine::GameObject* Interstitial() const { return interstitial.Get(); }
    engine::GameObject* Rewarded() const { return rewarded.Get(); }
    engine::GameObject* Warning() const { return warning.Get(); }
    engine::GameObject* ConsentForm() const { return consent.Get(); }
    ui::Button* CloseButton() const { return close.Get(); }
    ui::Button* WarnCloseButton() const { return warnClose.Get(); }
    ui::Button* WarnResumeButton() const { return warnResume.Get(); }
    ui::Button* ConsentYesButton() const { return consentYes.Get(); }
    ui::Button* ConsentNoButton() const { return consentNo.Get(); }
    /// The rewarded video's countdown ("Reward in 8 s") and the interstitial's close hint.
    const std::string& CountdownText() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void Build();
    void Mirror(AdSdk& sdk);

    engine::Ref<engine::GameObject> root, backdrop, banner, interstitial, rewarded, warning, consent;
    engine::Ref<ui::Image> bannerPicture, fullPicture;
    engine::Ref<ui::Text> bannerTitle, fullTitle, countdown;
    engine::Ref<ui::Button> close, warnClose, warnResume, consentYes, consentNo;
    engine::Ref<engine::GameObject> closeObject, advertTag;
    int shownCreative = -1;
    int screenW = 0, screenH = 0;
};

}  // namespace ads
