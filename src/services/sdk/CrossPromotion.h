#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "services/sdk/AppInfo.h"
#include "services/sdk/AppsData.h"
#include "services/sdk/CrossPromotionPicture.h"
#include "services/sdk/CrossPromotionSettings.h"
#include "services/sdk/CrossPromotionState.h"

namespace VantrelSDK::CrossPromotion {

/// A box that advertises the makers' other apps. Each time it becomes active it downloads the data
/// file (CrossPromotionSettings for the address when `fileUrl` is empty), then every app's picture
/// at once, and shows the apps one after another: picture, position number, a shake of the box a
/// moment after each change, and a download button that opens the current app's page. The list and
/// the pictures are kept for the run (SharedState), so a box that becomes active once every picture
/// of the last file has arrived starts at once without downloading.
///
/// Timing: every wait counts real seconds unless `affectedByTimescale`, so with the defaults the box
/// keeps moving while the game's time is frozen; the animators are switched to the same clock each
/// time a trigger is fired. Every sequence belongs to the box and stops when it becomes inactive
/// (or the component is disabled); a download whose sequence stops is aborted.
///
/// Failures (no answer, an error status, a time limit, a body over its limit, text that is not JSON
/// or nested too deep, a file of the wrong shape, bytes that are not a whole PNG or JPEG picture, a
/// picture that does not decode, is larger than CrossPromotionSettings::pictureMaxSide on a side or
/// would pass what the boxes keep) each give one error line "Error: <reason>" and nothing more: no
/// retry, and while no picture of another app has arrived the box keeps its loading indicator. A
/// file listing more than Models::k_MaxApps apps shows its first ones, with a line. Nothing here
/// raises.
class CrossPromotion : public engine::Component {
public:
    /// Address of the data file (http or https); empty to use CrossPromotionSettings::fileUrl.
    std::string fileUrl;
    /// Seconds between two apps of the slideshow; 0 or less changes every frame.
    float updateAppAfter = 5.0f;
    /// Seconds after each change until the box shakes.
    float shakePromoBoxAfter = 2.0f;
    /// False: waits count real seconds and the animators run on real time. True: game seconds and
    /// the time scale.
    bool affectedByTimescale = false;
    /// Writes progress lines to the log.
    bool debug = false;

    engine::Ref<engine::GameObject> promoBox;         // carries the box's animator
    engine::Ref<engine::GameObject> appImg;           // carries the raw image and its animator
    engine::Ref<engine::GameObject> appNumberHolder;  // carries the number's animator
    engine::Ref<ui::Text> appNumberTxt;
    engine::Ref<ui::Button> downloadBtn;
    engine::Ref<engine::GameObject> loadingBar;

    // Found when the box is loaded.
    engine::Ref<anim::Animator> promoBoxAnimator;
    engine::Ref<ui::RawImage> appIconImg;
    engine::Ref<anim::Animator> appImgAnimator;
    engine::Ref<anim::Animator> appNumberAnimator;

    using AppPtr = std::shared_ptr<Models::AppInfo>;
    using TexturePtr = std::shared_ptr<const PictureTexture>;
    using DataSuccess = void (CrossPromotion::*)(Models::AppsData);
    using ImageSuccess = void (CrossPromotion::*)(AppPtr, TexturePtr);
    using Failure = void (CrossPromotion::*)(std::string);

    /// Hides the loading indicator, shows the picture and the number, shows the next app and from
    /// then on changes app every `updateAppAfter` seconds while the box is active. With no app to
    /// show it leaves the loading indicator up and starts nothing. Starting it again restarts the
    /// repetition (it never runs twice).
    void StartSlideShow();
    /// Shows the next app of the slideshow: picture, number, button target, then the slide and
    /// number animations, and the shake `shakePromoBoxAfter` seconds later. Does nothing while the
    /// slideshow has no app.
    void UpdateApp();

    /// Downloads the data file and reads it as AppsData, then calls exactly one of the callbacks.
    engine::Co FetchAppsDataFromServerCo(DataSuccess onSuccess, Failure onFailure);
    /// Downloads `app`'s picture, checks and decodes it, then calls exactly one of the callbacks.
    engine::Co FetchImgCo(AppPtr app, ImageSuccess onSuccess, Failure onFailure);

    void OnAppsDataFetchSuccess(Models::AppsData appsData);
    void OnAppsDataFetchFailure(std::string error);
    void OnFetchImageSuccess(AppPtr app, TexturePtr texture);
    void OnFetchImageFailure(std::string error);

    /// Puts `animator` on the box's clock and fires `trigger`; nothing for a missing animator.
    void PlayAnim(anim::Animator* animator, const std::string& trigger);

    /// Runs `action` once after `delay` seconds (real seconds when `timeIndependent`).
    void DoAfter(std::function<void()> action, float delay, bool timeIndependent);
    /// Runs `action` every `delay` seconds for as long as the box stays active.
    void DoAfterRepeated(std::function<void()> action, float delay, bool timeIndependent);
    engine::Co DoAfterCo(std::function<void()> action, float delay, bool timeIndependent);
    engine::Co DoAfterRepeatedCo(std::function<void()> action, float delay, bool timeIndependent);

    /// The address this box downloads: its `fileUrl`, or the settings' when that is empty.
    std::string DataFileUrl() const;
    /// True while this box's slideshow runs (from StartSlideShow with an app until it is inactive).
    bool IsSlideShowRunning() const { return slideShowRunning; }
    /// The shared state of `world`'s boxes.
    static SharedState& Shared(engine::World& world) { return SharedState::Of(world); }
    /// Forgets the shared list, slideshow and counts, as a new run would (tests).
    static void ResetSharedState(engine::World& world) { SharedState::Of(world).Reset(); }

    /// Registers "CrossPromotion": the fields above down to loadingBar, and the bindable methods
    /// StartSlideShow and UpdateApp.
    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool IsTimeIndependent() const { return !affectedByTimescale; }
    void SetActive(const engine::Ref<engine::GameObject>& object, bool on);
    /// The box's local x position: for a widget, its pivot's offset from its parent's pivot in
    /// canvas units (the parent being the nearest ancestor with a rectangle, or the screen);
    /// otherwise the transform's local x.
    float PromoBoxLocalX() const;
    void OpenDestination(const std::string& url);
    std::string Where() const;

    bool slideShowRunning = false;
    engine::Coroutine slideShow;
};

}  // namespace VantrelSDK::CrossPromotion
