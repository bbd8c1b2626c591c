#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdError.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdUnit.h"
#include "platform/ads/BannerLayout.h"
#include "platform/ads/NetworkSettings.h"
#include "platform/ads/Placement.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"

namespace ads {

/// The ad-mediation SDK: one banner, interstitials and rewarded videos over a simulated network whose
/// fill, load time and video outcome are `NetworkSettings`. Kept by the world as a platform service, so
/// game code reaches it from any component.
///
/// Every result comes back as an event, delivered on the main thread by the SDK's own pump at the end
/// of a frame, in the order things happened, and always in a frame after the one whose call caused it
/// (never inside the call). The state the queries report changes when its event is delivered: a
/// loaded interstitial reads ready from the moment its ready event is raised. Shows take effect at
/// once: the advert is up (`IsAdShowing`) and no longer ready from the show call on.
///
/// No operation throws or fails loudly: refusals come back as failure events, or, for the banner
/// (which has no events), as one log line.
class AdSdk : public engine::Service {
public:
    /// Makes an SDK for `world` and hooks its pump into the end of every frame. `world` must outlive it
    /// (the world destroys its services last).
    AdSdk(engine::World& world, NetworkSettings settings);
    ~AdSdk() override;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    /// Makes an SDK with `settings` and keeps it as `world`'s service (replacing an earlier one).
    static AdSdk& Install(engine::World& world, NetworkSettings settings = {});

    // ---- operations ----

    /// Starts the SDK with the app key and the ad units the game will use. Once only: a second call is
    /// ignored with a log line; an empty key is refused with an error line and leaves the SDK
    /// uninitialised, so every later load and show fails. Starts the SDK's own rewarded-video loading
    /// when `units` holds the rewarded unit.
    void Init(const std::string& appKey, const std::vector<AdUnit>& units);
    /// Loads a banner (replacing the current one). It appears only while displayed (`DisplayBanner`);
    /// a no-fill is retried after `retryDelay`.
    void LoadBanner(BannerSize size, BannerPosition position);
    /// Shows the banner: at once when loaded, else as soon as it loads.
    void DisplayBanner();
    /// Takes the banner off the screen; it stays loaded.
    void HideBanner();
    /// Fetches one interstitial: ready or load-failed after `loadTime`. Ignored while one is loading
    /// or ready.
    void LoadInterstitial();
    /// True while a loaded interstitial waits to be shown and the pacing allows a show now (a loaded
    /// one that the pacing holds back reads as not ready).
    bool IsInterstitialReady() const;
    /// The same; when the pacing holds a loaded interstitial back, the refusal is traced (at most once
    /// a frame), since to the caller it is the refused show.
    bool IsInterstitialReady();
    /// Why a loaded interstitial may not be shown now ("" when it may, or when none is loaded).
    std::string PacingHold() const;
    /// Puts the ready interstitial on screen (opened, show succeeded; closed after
    /// `interstitialDuration` or `CloseAd`), or reports show failed when none is ready.
    void ShowInterstitial();
    /// True while a loaded rewarded video waits to be shown. The SDK keeps one loading by itself.
    bool IsRewardedVideoAvailable() const;
    /// Plays the available rewarded video, ending as `rewardedOutcome` says; show failed when none is
    /// available. A video that has been shown is replaced by a new load once it closes.
    void ShowRewardedVideo();
    /// The application went to the background (true) or came back (false). Nothing is delivered while
    /// paused; what came due is delivered, in order, after the resume.
    void OnApplicationPause(bool paused);
    /// Writes one log line on the state of the integration: app key, units, what is loaded.
    void ValidateIntegration();

    // ---- consent, sessions and the trace (the game's set-up, beside the operations above) ----

    /// The player's answer to the consent question: adverts may be personalised (true) or not. With
    /// `consentRequired` no load goes to the network before the first answer; loads asked for earlier
    /// wait and start with it. Later answers apply from the next load. Recorded in `Calls` as
    /// "SetConsent(personalised)" or "SetConsent(non-personalised)".
    void SetConsent(bool personalised);
    /// The last answer, if any.
    std::optional<bool> Consent() const { return consent; }
    /// Where the answer is kept between runs: `load` gives the stored answer (none when never
    /// asked), `save` stores a new one. Without it every run asks again.
    void SetConsentStore(std::function<std::optional<bool>()> load, std::function<void(bool)> save);
    /// Puts the consent form on screen (the settings' privacy button; `Init` does it by itself when
    /// consent is required and no answer is stored). While it shows, game time is held and taps go to
    /// the form; its two buttons answer (`SetConsent`, stored) and close it.
    void ShowConsentForm();
    bool IsConsentFormShowing() const { return consentForm; }
    /// Tells the SDK whether this is the install's first session and how to tell a level scene from a
    /// menu (for `firstLevelGrace`). Without a call no session counts as the first.
    void SetSession(bool firstSession, std::function<bool(const engine::World&)> isLevelScene);
    /// Receives one line per happening, as it happens: requests, fills, failures, shows, closes,
    /// rewards, refusals by pacing, consent (the headless transcript prints them). Empty: no trace.
    void SetTrace(std::function<void(const std::string&)> trace);

    // ---- events (their arguments as the handlers receive them) ----

    AdEvent<> interstitialAdReady;
    AdEvent<const AdError&> interstitialAdLoadFailed;
    AdEvent<> interstitialAdShowSucceeded;
    AdEvent<const AdError&> interstitialAdShowFailed;
    AdEvent<> interstitialAdClicked;
    AdEvent<> interstitialAdOpened;
    AdEvent<> interstitialAdClosed;
    AdEvent<> rewardedVideoAdOpened;
    AdEvent<> rewardedVideoAdClosed;
    AdEvent<bool> rewardedVideoAvailabilityChanged;
    AdEvent<> rewardedVideoAdStarted;
    AdEvent<> rewardedVideoAdEnded;
    AdEvent<const Placement&> rewardedVideoAdRewarded;
    AdEvent<const AdError&> rewardedVideoAdShowFailed;

    // ---- the full-screen advert (for the window's ad view) ----

    /// True while an interstitial or a rewarded video is on screen. Game time is held meanwhile
    /// (`Time::SetHeld`), and with it the sound; the window sends taps to the advert only.
    bool IsAdShowing() const { return showing.has_value(); }
    /// True while anything of the SDK covers the screen and takes the taps: a full-screen advert or
    /// the consent form.
    bool IsCoveringScreen() const { return showing.has_value() || consentForm; }
    /// What the viewer sees of the full-screen advert and the banner (for the renderer).
    struct Screen {
        bool bannerVisible = false;
        BannerPosition bannerPosition = BannerPosition::Bottom;
        BannerSize bannerSize = BannerSize::Standard;
        std::optional<AdUnit> fullScreen;  // the advert on screen, if any
        int creative = 0;                  // which house advert (0, 1, 2, ...), for the picture
        double secondsShown = 0.0;         // real seconds since the show
        bool closeVisible = false;         // the close button may be tapped
        double secondsLeft = 0.0;          // rewarded video: until the reward
        bool closeWarning = false;         // rewarded video: "closing now pays nothing" is asked
        bool consentForm = false;          // the consent question is on screen
    };
    Screen GetScreen() const;
    /// Where the viewer taps on a full-screen advert, as fractions of the screen from its top-left
    /// corner: the close button, and the two answers of the early-close warning.
    struct Layout {
        struct Box {
            float x = 0, y = 0, w = 0, h = 0;
            bool Contains(float px, float py) const {
                return px >= x && px <= x + w && py >= y && py <= y + h;
            }
        };
        Box close, warnClose, warnResume;
        Box consentYes, consentNo;  // the consent form's answers: personalised, not personalised
    };
    /// The layout for a screen of `width` x `height` pixels (buttons keep their size in points).
    static Layout LayoutFor(int width, int height);
    /// A tap at (x, y), fractions from the top-left, on a screen of `width` x `height`: the close
    /// button closes an interstitial (once visible) or asks the early-close warning of a video, whose
    /// answers close it (no reward) or go back to it; elsewhere an interstitial counts a click.
    /// Returns false when no full-screen advert is up.
    bool TapAd(float x, float y, int width, int height);
    /// The phone's back key on a full-screen advert: as the close button (ignored until it shows).
    bool BackOnAd();
    /// The buttons themselves (the view's widgets press them; `TapAd` finds them by the layout):
    /// close (an interstitial once its button shows; a video asks the warning), the warning's two
    /// answers, and the consent form's answers (stored, then `SetConsent`). Each does nothing when its
    /// button is not on screen.
    void PressClose();
    void PressWarnClose();
    void PressWarnResume();
    void PressConsent(bool personalised);
    /// The unit on screen, if any.
    std::optional<AdUnit> ShowingUnit() const { return showing; }
    /// The close button: takes the advert off the screen now (closed event next frame). A rewarded
    /// video closed before its end pays nothing. Returns false when nothing was showing.
    bool CloseAd();
    /// A tap on the advert: raises interstitial clicked for an interstitial. Returns false when no
    /// interstitial is showing.
    bool ClickAd();

    // ---- the simulated network ----

    /// The settings; changes apply from the next load or show on.
    NetworkSettings& Network() { return settings; }
    const NetworkSettings& Network() const { return settings; }
    /// Scripts the result of the next load of `unit` that completes (queued; each one is used once),
    /// in place of the fill roll.
    void ForceNextFill(AdUnit unit, bool filled);
    /// Delivers at once, in order, everything that was pending at this call, whether due or not
    /// (tests; a fast-forward). What those deliveries cause waits for the pump or the next call.
    /// Must not be called from inside an SDK event handler.
    void DeliverPending();
    /// Number of happenings (loads, show ends, events) still to deliver.
    std::size_t PendingCount() const { return queue.size(); }

    // ---- what the game called (tests) ----

    bool IsInitialised() const { return initialised; }
    const std::string& AppKey() const { return appKey; }
    /// The units given to the successful `Init`, in its order.
    const std::vector<AdUnit>& Units() const { return units; }
    bool IsBannerLoaded() const { return bannerLoaded; }
    /// Loaded and displayed: what the player sees.
    bool IsBannerVisible() const { return bannerLoaded && bannerDisplayed; }
    /// Size and position of the last banner load.
    BannerSize GetBannerSize() const { return bannerSize; }
    BannerPosition GetBannerPosition() const { return bannerPosition; }
    bool IsApplicationPaused() const { return paused; }
    /// Interstitials and rewarded videos actually put on screen.
    int InterstitialShowCount() const { return interstitialShows; }
    int RewardedShowCount() const { return rewardedShows; }
    /// Every operation called, by name ("Init", "LoadBanner", "DisplayBanner", "HideBanner",
    /// "LoadInterstitial", "ShowInterstitial", "ShowRewardedVideo", "Pause", "Resume",
    /// "ValidateIntegration"), in order. Queries are not recorded.
    const std::vector<std::string>& Calls() const { return calls; }
    /// How often `name` appears in `Calls`.
    int CallCount(std::string_view name) const;

private:
    enum class LoadState { None, Loading, Ready };
    struct Pending {
        std::uint64_t seq = 0;
        double due = 0.0;        // real seconds
        std::int64_t frame = 0;  // the frame that caused it; delivered in a later one only
        std::function<void()> fire;
    };

    /// Queues `fire` for `delay` real seconds from now.
    void Schedule(double delay, std::function<void()> fire);
    /// Delivers what is due and was caused in an earlier frame (end-of-frame hook).
    void Pump();
    /// Runs one delivery; an exception from a handler is logged and delivery goes on.
    void Fire(const std::function<void()>& fire);
    bool HasUnit(AdUnit unit) const;
    bool RollFill(AdUnit unit);
    void Record(std::string name) { calls.push_back(std::move(name)); }
    void FailLater(AdEvent<const AdError&>& event, AdErrorCode code, std::string description);
    /// Starts a load now, or holds it until consent when that is required and not given yet.
    void WhenConsented(std::function<void()> start);
    /// The interstitial fetch itself (after consent).
    void FetchInterstitial();
    /// Puts a full-screen advert up or takes it down: game time and sound are held meanwhile.
    void SetShowing(std::optional<AdUnit> unit);
    void UpdateHold() { world.time.SetHeld(showing.has_value() || consentForm); }
    /// The level-scene tracking of the first-level grace (end-of-frame).
    void WatchScenes();
    void Trace(const std::string& line) const {
        if (trace) trace(line);
    }

    /// Starts a banner or rewarded-video fetch that completes `delay` real seconds from now and
    /// tries again after `retryDelay` on a no-fill.
    void StartBannerLoad(double delay);
    void StartRewardedLoad(double delay);
    /// Ends the current show (by its token, so a show already closed is left alone).
    void FinishShow(std::uint64_t token);

    engine::World& world;
    NetworkSettings settings;
    engine::Random random;
    int hookId = 0;

    std::vector<Pending> queue;  // sorted by (due, seq)
    std::uint64_t nextSeq = 1;
    bool paused = false;
    bool delivering = false;
    std::deque<bool> forcedFill[3];

    bool initialised = false;
    std::string appKey;
    std::vector<AdUnit> units;

    bool bannerLoaded = false;
    bool bannerDisplayed = false;
    std::uint64_t bannerLoadToken = 0;
    BannerSize bannerSize = BannerSize::Standard;
    BannerPosition bannerPosition = BannerPosition::Bottom;

    LoadState interstitial = LoadState::None;
    LoadState rewarded = LoadState::None;

    std::optional<AdUnit> showing;
    RewardedOutcome showOutcome = RewardedOutcome::Completed;  // of the video on screen
    std::uint64_t showToken = 0;
    int interstitialShows = 0;
    int rewardedShows = 0;

    std::vector<std::string> calls;

    std::optional<bool> consent;
    bool consentForm = false;
    std::function<std::optional<bool>()> loadConsent;
    std::function<void(bool)> saveConsent;
    std::vector<std::function<void()>> heldForConsent;
    std::function<void(const std::string&)> trace;
    bool firstSession = false;
    std::function<bool(const engine::World&)> isLevelScene;
    const void* lastScene = nullptr;       // the scene seen last frame, to notice loads
    int levelScenesStarted = 0;            // this session
    double lastInterstitialClose = -1e30;  // real seconds
    double showStart = 0.0;
    int creativeCount = 0;
    bool closeWarning = false;
    float interstitialBackoff = 0.0f;  // the next retry's delay; 0 before the first failure
    std::string tracedHold;            // the last pacing refusal traced, and in which frame
    std::int64_t tracedFrame = -1;
};

}  // namespace ads
