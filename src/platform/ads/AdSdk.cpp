/*
 * Simulates an ad network on the world's real-time clock: loads, shows and event deliveries become
 * entries in one time-ordered queue, which an end-of-frame hook empties as they fall due. A
 * request passes through WhenConsented to Schedule; when its time comes, RollFill decides whether
 * an advert arrives and the load state changes. A show uses up the loaded advert and ends in
 * FinishShow by timer or in CloseAd by the viewer. Events are raised only from the queue, and
 * tokens stop timers of replaced loads or finished shows from acting.
 */
#include "platform/ads/AdSdk.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ads {

namespace {
// Fixed frame steps add up with rounding error: a due time this close to the clock counts as reached,
// so a 1 s load completes after exactly 60 frames of 1/60 s.
constexpr double kDueSlack = 1e-6;

// Turns zero and negative settings into no delay, so callers can add and compare the results
// without checks.
double Seconds(float s) {
    return s > 0.0f ? double(s) : 0.0;
}
}  // namespace

AdSdk::AdSdk(engine::World& world, NetworkSettings s)
    : world(world), settings(std::move(s)), random(settings.seed) {
    // WatchScenes runs first, so handlers called by Pump see a level count that includes the scene
    // just entered, which PacingHold depends on.
    hookId = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] {
        WatchScenes();
        Pump();
    });
}

AdSdk::~AdSdk() {
    // The hook captures this, so it must not outlive the object. The clock is released as well,
    // since an advert or form still on screen would otherwise leave the world's time held.
    world.RemoveFrameHook(hookId);
    if (IsCoveringScreen()) world.time.SetHeld(false);
}

// Ownership passes to the world; callers get a reference to the instance it keeps.
AdSdk& AdSdk::Install(engine::World& world, NetworkSettings settings) {
    return world.SetService(std::make_unique<AdSdk>(world, std::move(settings)));
}

// ---------------------------------------------------------------- operations

void AdSdk::Init(const std::string& key, const std::vector<AdUnit>& requested) {
    Record("Init");
    if (initialised) {
        world.log.Line("ads: already initialised; the second initialise is ignored");
        return;
    }
    // initialised stays false here, so a later call with a proper key can still succeed.
    if (key.empty()) {
        world.log.Error("ads: initialise refused: the app key is empty, so no advert will load");
        return;
    }
    initialised = true;
    appKey = key;
    units = requested;
    // Settled before the first request below: a stored answer lets that request start at once,
    // while an open form makes it wait in heldForConsent.
    if (settings.consentRequired && !consent) {
        if (const std::optional<bool> stored = loadConsent ? loadConsent() : std::nullopt)
            SetConsent(*stored);
        else
            ShowConsentForm();
    }
    // Only the rewarded video loads by itself; the banner and the interstitial wait for their Load
    // calls.
    if (HasUnit(AdUnit::RewardedVideo))
        WhenConsented([this] { StartRewardedLoad(Seconds(settings.loadTime)); });
}

void AdSdk::LoadBanner(BannerSize size, BannerPosition position) {
    Record("LoadBanner");
    bannerSize = size;
    bannerPosition = position;
    bannerLoaded = false;
    if (!HasUnit(AdUnit::Banner)) {
        ++bannerLoadToken;  // a fetch still under way belongs to the banner this call replaced
        world.log.Line("ads: banner not loaded: the banner unit is not initialised");
        return;
    }
    // The token is tested when consent arrives, so of several calls made while the form is open
    // only the last starts a fetch: with tokens 1 and 2 held, the first finds 2 and does nothing.
    const std::uint64_t token = ++bannerLoadToken;
    WhenConsented([this, token] {
        if (token == bannerLoadToken) StartBannerLoad(Seconds(settings.loadTime));
    });
}

void AdSdk::DisplayBanner() {
    Record("DisplayBanner");
    // Sets the flag without asking for a loaded banner, so the call may come before or during a
    // load. LoadBanner leaves the flag alone, so a replacement banner inherits it.
    bannerDisplayed = true;
}

void AdSdk::HideBanner() {
    Record("HideBanner");
    bannerDisplayed = false;
}

void AdSdk::LoadInterstitial() {
    Record("LoadInterstitial");
    if (!HasUnit(AdUnit::Interstitial)) {
        FailLater(interstitialAdLoadFailed, AdErrorCode::NotInitialised,
                  "the interstitial unit is not initialised");
        return;
    }
    // A call while one is loading or ready is dropped without an event. The state changes before
    // the consent check, so repeated calls during the wait hold one request, not several.
    if (interstitial != LoadState::None) return;
    interstitial = LoadState::Loading;
    WhenConsented([this] { FetchInterstitial(); });
}

void AdSdk::FetchInterstitial() {
    Trace("ads: interstitial requested");
    Schedule(Seconds(settings.loadTime), [this] {
        if (RollFill(AdUnit::Interstitial)) {
            interstitial = LoadState::Ready;
            // The next failure starts again from the first backoff step, and a pacing refusal of
            // this new advert is traced afresh.
            interstitialBackoff = 0.0f;
            tracedHold.clear();
            Trace("ads: interstitial loaded");
            interstitialAdReady.Raise();
            return;
        }
        const std::string why =
            settings.online ? "no interstitial to fill the request" : "offline: no network";
        if (!settings.interstitialRetry) {
            interstitial = LoadState::None;
            Trace("ads: interstitial load failed (" + why + ")");
        } else {
            // Mediation SDKs keep trying by themselves, further apart after each failure; the state
            // stays loading meanwhile, so a load asked for by the game joins this one.
            const float first = std::max(settings.retryBackoffFirst, 0.0f);
            // Doubles up to the maximum: a first step of 5 s and a maximum of 30 s give 5, 10, 20,
            // 30, 30. A maximum below the first step is raised to it, so the wait does not shrink.
            // With a first step of 0 it stays 0 and only the load time separates attempts.
            interstitialBackoff =
                interstitialBackoff <= 0.0f
                    ? first
                    : std::min(interstitialBackoff * 2.0f, std::max(settings.retryBackoffMax, first));
            Trace("ads: interstitial load failed (" + why + "); trying again in " +
                  std::to_string(int(interstitialBackoff + 0.5f)) + " s");
            Schedule(Seconds(interstitialBackoff), [this] {
                if (interstitial == LoadState::Loading) FetchInterstitial();
            });
        }
        // Raised for each failed attempt, also when a retry is already queued. The state is
        // settled beforehand, so a handler that calls LoadInterstitial starts a new request
        // without retries and joins the running one with them.
        interstitialAdLoadFailed.Raise(AdError{AdErrorCode::NoFill, why});
    });
}

bool AdSdk::IsInterstitialReady() const {
    return interstitial == LoadState::Ready && PacingHold().empty();
}

bool AdSdk::IsInterstitialReady() {
    // as_const selects the const overload, which does the test without tracing; a plain call would
    // enter this function again without end.
    const bool ready = std::as_const(*this).IsInterstitialReady();
    if (interstitial == LoadState::Ready && !ready) {
        // Traced once a frame at most, so a caller that polls does not fill the transcript.
        const std::string hold = PacingHold();
        if (hold != tracedHold || world.time.FrameCount() != tracedFrame)
            Trace("ads: interstitial refused by pacing (" + hold + ")");
        tracedHold = hold;
        tracedFrame = world.time.FrameCount();
    }
    return ready;
}

// Gives the reason a loaded interstitial must wait, or an empty string for none. The string is
// also empty when nothing is loaded, so callers test for Ready themselves.
std::string AdSdk::PacingHold() const {
    if (interstitial != LoadState::Ready) return "";
    // The count is 1 during the first level, so the hold ends when a second level scene starts,
    // and a reload of the first counts as one.
    if (settings.firstLevelGrace && firstSession && levelScenesStarted < 2)
        return "none in the first level of a first session";
    // Measured from the close of the last interstitial, not from its start; rewarded videos do not
    // move that time. With an interval of 30 s and a close at 100 s, the next may show from 130 s.
    const double interval = Seconds(settings.minInterstitialInterval);
    if (world.time.RealTimeExact() + kDueSlack - lastInterstitialClose < interval)
        return "less than " + std::to_string(int(interval + 0.5)) + " s since the last one closed";
    return "";
}

void AdSdk::ShowInterstitial() {
    Record("ShowInterstitial");
    // The checks run from the most basic to the most specific, and the first that fails picks the
    // error. A refusal leaves a loaded interstitial in place for a later try; one caused by pacing
    // is reported as NotReady.
    if (!HasUnit(AdUnit::Interstitial)) {
        FailLater(interstitialAdShowFailed, AdErrorCode::NotInitialised,
                  "the interstitial unit is not initialised");
        return;
    }
    if (showing) {
        FailLater(interstitialAdShowFailed, AdErrorCode::AlreadyShowing, "another advert is on screen");
        return;
    }
    if (interstitial != LoadState::Ready) {
        FailLater(interstitialAdShowFailed, AdErrorCode::NotReady, "no interstitial is loaded");
        return;
    }
    if (const std::string hold = PacingHold(); !hold.empty()) {
        Trace("ads: interstitial refused by pacing (" + hold + ")");
        FailLater(interstitialAdShowFailed, AdErrorCode::NotReady, "held back by pacing: " + hold);
        return;
    }
    // The advert is used up by showing it. Unlike the rewarded video, nothing loads the next one
    // until LoadInterstitial is called.
    interstitial = LoadState::None;
    SetShowing(AdUnit::Interstitial);
    ++interstitialShows;
    Trace("ads: interstitial shown");
    const std::uint64_t token = ++showToken;
    // Both have the same due time, and Schedule keeps equal times in the order of the calls, so
    // opened arrives before succeeded.
    Schedule(0.0, [this] { interstitialAdOpened.Raise(); });
    Schedule(0.0, [this] { interstitialAdShowSucceeded.Raise(); });
    // Without this timer the interstitial stays up until CloseAd.
    if (settings.viewerActsAlone)
        Schedule(Seconds(settings.interstitialDuration), [this, token] { FinishShow(token); });
}

bool AdSdk::IsRewardedVideoAvailable() const {
    return rewarded == LoadState::Ready;
}

void AdSdk::ShowRewardedVideo() {
    Record("ShowRewardedVideo");
    if (!HasUnit(AdUnit::RewardedVideo)) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::NotInitialised,
                  "the rewarded video unit is not initialised");
        return;
    }
    if (showing) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::AlreadyShowing, "another advert is on screen");
        return;
    }
    if (rewarded != LoadState::Ready) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::NotReady, "no rewarded video is available");
        return;
    }
    // Tested before the state changes, so the video remains available after this failure.
    if (settings.rewardedOutcome == RewardedOutcome::FailedToShow) {
        FailLater(rewardedVideoAdShowFailed, AdErrorCode::ShowFailed,
                  "the rewarded video could not be presented");
        return;
    }
    rewarded = LoadState::None;
    SetShowing(AdUnit::RewardedVideo);
    // In the window the person watching decides whether to close early.
    showOutcome = settings.viewerActsAlone ? settings.rewardedOutcome : RewardedOutcome::Completed;
    ++rewardedShows;
    Trace("ads: rewarded video shown");
    const std::uint64_t token = ++showToken;
    Schedule(0.0, [this] { rewardedVideoAdOpened.Raise(); });
    // Tells the game that the one loaded video has been used; StartRewardedLoad raises true once
    // the next has arrived.
    Schedule(0.0, [this] { rewardedVideoAvailabilityChanged.Raise(false); });
    Schedule(0.0, [this] { rewardedVideoAdStarted.Raise(); });
    const double length = Seconds(settings.rewardedVideoDuration);
    // Scheduled even when a person is watching, because a video ends by itself. A 30 s video set
    // to close early ends after 15 s.
    Schedule(showOutcome == RewardedOutcome::ClosedEarly ? length / 2 : length,
             [this, token] { FinishShow(token); });
}

void AdSdk::OnApplicationPause(bool isPaused) {
    Record(isPaused ? "Pause" : "Resume");
    // Pump delivers nothing while this is set. Entries keep their due times, so those that fell
    // due meanwhile arrive in order at the first Pump after the resume.
    paused = isPaused;
}

void AdSdk::ValidateIntegration() {
    Record("ValidateIntegration");
    if (!initialised) {
        world.log.Line("ads: integration check: not initialised (initialise missing or refused)");
        return;
    }
    std::string line = "ads: integration check: app key \"" + appKey + "\"; units";
    for (std::size_t i = 0; i < units.size(); ++i) line += std::string(i ? ", " : " ") + AdUnitName(units[i]);
    if (units.empty()) line += " none";
    line += std::string("; banner ") + (bannerLoaded ? "loaded" : "not loaded");
    // An interstitial that is loaded but held by pacing counts as not ready here.
    line += std::string(", interstitial ") + (IsInterstitialReady() ? "ready" : "not ready");
    line += std::string(", rewarded video ") + (IsRewardedVideoAvailable() ? "available" : "not available");
    world.log.Line(line);
}

// ---------------------------------------------------------------- the advert on screen

bool AdSdk::CloseAd() {
    if (!showing) return false;
    const AdUnit unit = *showing;
    SetShowing(std::nullopt);
    ++showToken;  // the timed end of this show no longer applies
    if (unit == AdUnit::Interstitial) {
        lastInterstitialClose = world.time.RealTimeExact();
        Trace("ads: interstitial closed");
        // Queued and not raised directly, because this runs inside a button press or a game call.
        // FinishShow raises at once, as it already runs from the queue.
        Schedule(0.0, [this] { interstitialAdClosed.Raise(); });
    } else {
        Trace("ads: rewarded video closed early; no reward");
        Schedule(0.0, [this] { rewardedVideoAdClosed.Raise(); });
        // The next video is requested at once, so the game needs no load call for this unit.
        StartRewardedLoad(Seconds(settings.loadTime));
    }
    return true;
}

bool AdSdk::ClickAd() {
    // A click is reported for interstitials only and leaves the advert on screen.
    if (showing != AdUnit::Interstitial) return false;
    Schedule(0.0, [this] { interstitialAdClicked.Raise(); });
    return true;
}

void AdSdk::FinishShow(std::uint64_t token) {
    // A timer from a show that CloseAd has ended carries an old token and stops here, so it cannot
    // cut short a later advert.
    if (token != showToken || !showing) return;
    const AdUnit unit = *showing;
    // Cleared before the events, so a handler may show another advert without getting
    // AlreadyShowing.
    SetShowing(std::nullopt);
    if (unit == AdUnit::Interstitial) {
        lastInterstitialClose = world.time.RealTimeExact();
        Trace("ads: interstitial closed");
        interstitialAdClosed.Raise();
        return;
    }
    Trace(showOutcome == RewardedOutcome::Completed ? "ads: rewarded video watched; reward"
                                                    : "ads: rewarded video closed early; no reward");
    if (showOutcome == RewardedOutcome::Completed) {
        rewardedVideoAdEnded.Raise();
        const Placement placement = settings.placement;  // a handler may change the settings
        rewardedVideoAdRewarded.Raise(placement);
    }
    // The game hears ended, rewarded, closed in that order, and only closed when the video was cut
    // short. The reload follows, so a handler asking for another video at this point finds none
    // ready.
    rewardedVideoAdClosed.Raise();
    StartRewardedLoad(Seconds(settings.loadTime));
}

// ---------------------------------------------------------------- the simulated network

void AdSdk::ForceNextFill(AdUnit unit, bool filled) {
    forcedFill[int(unit)].push_back(filled);
}

bool AdSdk::RollFill(AdUnit unit) {
    std::deque<bool>& forced = forcedFill[int(unit)];
    // Forced results are used first, one per attempt in the order given, and come before the
    // online test, so a forced fill succeeds even offline.
    if (!forced.empty()) {
        const bool filled = forced.front();
        forced.pop_front();
        return filled;
    }
    if (!settings.online) return false;
    const float rate = settings.FillRate(unit);
    // Certain results return before the draw, so rates of 0 and 1 leave the seeded random sequence
    // where it was.
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return random.Value() < rate;
}

void AdSdk::StartBannerLoad(double delay) {
    // Taking a new token makes any earlier fetch still in the queue return without effect, so at
    // most one banner load counts.
    const std::uint64_t token = ++bannerLoadToken;
    Schedule(delay, [this, token] {
        if (token != bannerLoadToken) return;
        if (RollFill(AdUnit::Banner)) {
            bannerLoaded = true;
            Trace("ads: banner loaded");
        } else
            StartBannerLoad(Seconds(settings.retryDelay) + Seconds(settings.loadTime));
    });
}

void AdSdk::StartRewardedLoad(double delay) {
    // A failed attempt calls this function again after the retry delay plus the load time, without
    // limit and without an event, so the game hears only about a video that has arrived.
    rewarded = LoadState::Loading;
    Schedule(delay, [this] {
        if (rewarded != LoadState::Loading) return;
        if (RollFill(AdUnit::RewardedVideo)) {
            rewarded = LoadState::Ready;
            Trace("ads: rewarded video available");
            rewardedVideoAvailabilityChanged.Raise(true);
        } else {
            StartRewardedLoad(Seconds(settings.retryDelay) + Seconds(settings.loadTime));
        }
    });
}

bool AdSdk::HasUnit(AdUnit unit) const {
    return initialised && std::find(units.begin(), units.end(), unit) != units.end();
}

void AdSdk::FailLater(AdEvent<const AdError&>& event, AdErrorCode code, std::string description) {
    // The queue keeps a pointer to the event, which must therefore live as long as the entry; the
    // events passed here are the SDK's own members. The error is stored in the entry itself.
    AdEvent<const AdError&>* target = &event;
    Schedule(0.0, [target, error = AdError{code, std::move(description)}] { target->Raise(error); });
}

void AdSdk::Schedule(double delay, std::function<void()> fire) {
    Pending p;
    p.seq = nextSeq++;
    p.due = world.time.RealTimeExact() + std::max(0.0, delay);
    // Pump takes only entries from an earlier frame, so even a zero delay waits for a later one
    // and no event fires inside the call that caused it.
    p.frame = world.time.FrameCount();
    p.fire = std::move(fire);
    // After every entry due at the same moment, so equal times keep the order of happening.
    auto at = std::upper_bound(queue.begin(), queue.end(), p.due,
                               [](double due, const Pending& q) { return due < q.due; });
    queue.insert(at, std::move(p));
}

void AdSdk::Pump() {
    // The second test stops a nested call from a handler from delivering events in the middle of
    // another.
    if (paused || delivering) return;
    delivering = true;
    const double now = world.time.RealTimeExact() + kDueSlack;
    const std::int64_t frame = world.time.FrameCount();
    for (;;) {
        // The queue may change under each delivery, so the search starts over every time.
        auto it = std::find_if(queue.begin(), queue.end(),
                               [&](const Pending& p) { return p.due <= now && p.frame < frame; });
        if (it == queue.end()) break;
        // Moved out and erased before it runs, because a handler may schedule more and so
        // invalidate the iterator. The loop still ends: new entries carry the current frame number
        // and are passed over.
        std::function<void()> fire = std::move(it->fire);
        queue.erase(it);
        Fire(fire);
    }
    delivering = false;
}

// Catching here also lets Pump and DeliverPending reach the line that clears delivering; an
// escaping exception would leave it set and stop later deliveries.
void AdSdk::Fire(const std::function<void()>& fire) {
    // A failing handler ends its own delivery only; the SDK goes on with the next event.
    try {
        fire();
    } catch (const std::exception& e) {
        world.log.Error(std::string("ads: an event handler failed: ") + e.what());
    } catch (...) {
        world.log.Error("ads: an event handler failed");
    }
}

void AdSdk::DeliverPending() {
    if (delivering) {
        world.log.Line("ads: DeliverPending inside an event handler is ignored");
        return;
    }
    delivering = true;
    // Takes the whole queue whatever the due times, the frame or a pause, and fires it in due
    // order. What the handlers schedule goes into the emptied queue and waits for Pump or another
    // call.
    std::vector<Pending> batch = std::move(queue);
    queue.clear();
    for (Pending& p : batch) Fire(p.fire);
    delivering = false;
}

// ---------------------------------------------------------------- consent, sessions, trace

void AdSdk::SetConsent(bool personalised) {
    Record(personalised ? "SetConsent(personalised)" : "SetConsent(non-personalised)");
    Trace(personalised ? "ads: consent given for personalised adverts"
                       : "ads: consent given for non-personalised adverts");
    // Must be read before the assignment below: only the first answer releases held requests,
    // while a later change just replaces the value.
    const bool first = !consent.has_value();
    consent = personalised;
    if (consentForm) {  // answered: the form has done its work
        consentForm = false;
        UpdateHold();
    }
    if (!first) return;
    // Moved to a local list so the loop does not walk a member that other calls can change.
    // Requests start in the order they were made.
    std::vector<std::function<void()>> held = std::move(heldForConsent);
    heldForConsent.clear();
    for (auto& start : held) start();
}

// Set this before Init, the only place that calls load. The save function runs for an answer on
// the form, not for a direct SetConsent.
void AdSdk::SetConsentStore(std::function<std::optional<bool>()> load, std::function<void(bool)> save) {
    loadConsent = std::move(load);
    saveConsent = std::move(save);
}

void AdSdk::ShowConsentForm() {
    Record("ShowConsentForm");
    Trace("ads: consent form shown");
    // May be shown again after an answer; the new choice then replaces the old one without
    // starting any request.
    consentForm = true;
    UpdateHold();
}

void AdSdk::WhenConsented(std::function<void()> start) {
    // Either answer ends the wait, since the test is whether consent has a value and not what it
    // is: a refusal of personalised adverts still lets requests go out.
    if (settings.consentRequired && !consent) {
        if (heldForConsent.empty()) Trace("ads: requests wait for the player's consent");
        heldForConsent.push_back(std::move(start));
        return;
    }
    start();
}

// Without a levelScene function no scene counts as a level, which matters to the first-level rule
// in PacingHold.
void AdSdk::SetSession(bool first, std::function<bool(const engine::World&)> levelScene) {
    firstSession = first;
    isLevelScene = std::move(levelScene);
}

void AdSdk::SetTrace(std::function<void(const std::string&)> t) {
    trace = std::move(t);
}

void AdSdk::WatchScenes() {
    const void* scene = &world.ActiveScene();
    if (scene == lastScene) return;
    lastScene = scene;  // every load makes a new scene, so a reload of the same level counts too
    if (isLevelScene && isLevelScene(world)) ++levelScenesStarted;
}

void AdSdk::SetShowing(std::optional<AdUnit> unit) {
    showing = unit;
    // Both the start and the end of a show pass through here, so a warning left open by one video
    // cannot appear over the next.
    closeWarning = false;
    UpdateHold();
    if (unit) {
        showStart = world.time.RealTimeExact();
        // Counts shows and not closes, so the picture changes as an advert opens and then stays
        // the same for the banner afterwards.
        ++creativeCount;
    }
}

// ---------------------------------------------------------------- what the viewer sees

AdSdk::Screen AdSdk::GetScreen() const {
    Screen s;
    s.bannerVisible = IsBannerVisible();
    s.bannerPosition = bannerPosition;
    s.bannerSize = bannerSize;
    s.fullScreen = showing;
    // The first show gives 0, as does the time before it; the second gives 1.
    s.creative = creativeCount > 0 ? creativeCount - 1 : 0;
    s.consentForm = consentForm;
    // The fields below keep their defaults when only a banner or the consent form is up.
    if (!showing) return s;
    s.secondsShown = world.time.RealTimeExact() - showStart;
    if (*showing == AdUnit::Interstitial) {
        s.closeVisible = s.secondsShown + kDueSlack >= Seconds(settings.interstitialCloseDelay);
    } else {
        // Visible from the start, because pressing it opens the warning and does not end the
        // video.
        s.closeVisible = true;
        s.secondsLeft = std::max(0.0, Seconds(settings.rewardedVideoDuration) - s.secondsShown);
        s.closeWarning = closeWarning;
    }
    return s;
}

AdSdk::Layout AdSdk::LayoutFor(int width, int height) {
    // The lower limit of 1 prevents division by zero for a window without size.
    const float w = float(std::max(width, 1)), h = float(std::max(height, 1));
    // Buttons keep a thumb's size: 1/9 of the shorter side, whatever the aspect ratio.
    const float side = std::min(w, h) / 9.0f;
    Layout l;
    const float margin = side * 0.3f;
    // Boxes are fractions from the top-left corner. At 1920 x 1080 the side is 120 and the margin
    // 36, so the box starts at 0.919 across and 0.033 down and measures 0.0625 by 0.111.
    l.close = {(w - margin - side) / w, margin / h, side / w, side / h};
    // Two buttons and their gap take 3.2 + 3.2 + 0.4 = 6.8 sides, and the shorter edge of the
    // screen is 9 sides, so the pair fits in portrait as well as landscape.
    const float bw = side * 3.2f, bh = side * 1.1f, gap = side * 0.4f;
    const float top = (h * 0.5f + side * 0.4f) / h;
    l.warnResume = {(w * 0.5f - gap * 0.5f - bw) / w, top, bw / w, bh / h};
    l.warnClose = {(w * 0.5f + gap * 0.5f) / w, top, bw / w, bh / h};
    // Sits 0.6 of a side lower than the warning's buttons, as the consent form has more text above
    // them.
    const float ctop = (h * 0.5f + side * 1.0f) / h;
    l.consentNo = {(w * 0.5f - gap * 0.5f - bw) / w, ctop, bw / w, bh / h};
    l.consentYes = {(w * 0.5f + gap * 0.5f) / w, ctop, bw / w, bh / h};
    return l;
}

bool AdSdk::TapAd(float x, float y, int width, int height) {
    const Layout layout = LayoutFor(width, height);
    // The form goes first, so an advert underneath gets no tap until the question is answered. The
    // result is true when the SDK has used the tap and false when it belongs to the game.
    if (consentForm) {
        // The form answers only on its buttons; a tap beside them is swallowed.
        if (layout.consentYes.Contains(x, y))
            PressConsent(true);
        else if (layout.consentNo.Contains(x, y))
            PressConsent(false);
        return true;
    }
    if (!showing) return false;
    if (*showing == AdUnit::Interstitial) {
        // Until the close button is visible, a tap on its place counts as a click on the advert,
        // like a tap anywhere else.
        if (GetScreen().closeVisible && layout.close.Contains(x, y))
            PressClose();
        else
            ClickAd();
    } else if (closeWarning) {
        if (layout.warnClose.Contains(x, y))
            PressWarnClose();
        else if (layout.warnResume.Contains(x, y))
            PressWarnResume();
    } else if (layout.close.Contains(x, y)) {
        PressClose();
    }
    return true;
}

bool AdSdk::BackOnAd() {
    if (consentForm) return true;  // the question needs an answer; back does not dismiss it
    if (!showing) return false;
    // Back on the warning means keep watching, so pressing it twice returns to the video instead
    // of losing the reward. The result is true even when an interstitial cannot be closed yet.
    if (closeWarning)
        PressWarnResume();
    else
        PressClose();
    return true;
}

void AdSdk::PressClose() {
    if (!showing) return;
    if (*showing == AdUnit::Interstitial) {
        if (GetScreen().closeVisible) CloseAd();
    } else {
        // Only asks the question. The video's timer runs on beneath the warning, so a video that
        // ends meanwhile still gives its reward.
        closeWarning = true;
    }
}

void AdSdk::PressWarnClose() {
    // Both conditions are needed, so a press arriving after the video has ended cannot close
    // another advert.
    if (showing == AdUnit::RewardedVideo && closeWarning) CloseAd();
}

void AdSdk::PressWarnResume() {
    closeWarning = false;
}

void AdSdk::PressConsent(bool personalised) {
    // A second press after the answer is ignored. The answer is saved before SetConsent, which may
    // start the held requests.
    if (!consentForm) return;
    if (saveConsent) saveConsent(personalised);
    SetConsent(personalised);
}

int AdSdk::CallCount(std::string_view name) const {
    // Compares whole entries, so part of a name matches nothing and an unknown name gives 0.
    return int(std::count(calls.begin(), calls.end(), name));
}

}  // namespace ads
