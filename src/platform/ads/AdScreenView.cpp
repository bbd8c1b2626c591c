/*
 * Builds the advert widgets once, then copies the SDK's state onto them frame by frame. Awake
 * calls Build, which creates the whole tree; each Update fetches the AdSdk service and hands it to
 * Mirror, which switches objects on or off, moves buttons and sets texts and pictures. No advert
 * logic lives here: a press goes back to the SDK, and its effect shows when Mirror next reads
 * GetScreen.
 */
#include "platform/ads/AdScreenView.h"

#include <cmath>
#include <functional>

#include "platform/ads/AdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace ads {

namespace {

const math::Vector4 kBackdrop{0.02f, 0.02f, 0.03f, 0.94f};
const math::Vector4 kStrip{0.10f, 0.11f, 0.14f, 1.0f};
const math::Vector4 kPanel{0.12f, 0.13f, 0.17f, 1.0f};
const math::Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const math::Vector4 kMuted{0.75f, 0.78f, 0.84f, 1.0f};
const math::Vector4 kAccent{0.98f, 0.76f, 0.18f, 1.0f};
const math::Vector4 kGreen{0.18f, 0.55f, 0.24f, 1.0f};
const math::Vector4 kGrey{0.30f, 0.32f, 0.38f, 1.0f};

// The made-up games the house adverts promote, one per picture.
const char* const kTitles[AdScreenView::kHousePictures] = {"DUSK TOWER - climb, defend, survive",
                                                           "IRON CONVOY - lead the armour home",
                                                           "SKY RESCUE - fly into the storm"};

// Adds the RectTransform at once because Rect and Place fetch it and use it without a null check,
// so objects meant for them should be made here.
engine::GameObject* Child(engine::World& world, engine::GameObject* parent, const std::string& name) {
    engine::GameObject* go = world.CreateGameObject(name, parent);
    go->AddComponent<ui::RectTransform>();
    return go;
}

ui::RectTransform* Rect(engine::GameObject* go) {
    return go->GetComponent<ui::RectTransform>();
}

// Anchors the object to a box of the screen given as fractions from the top-left corner.
void Place(engine::GameObject* go, float x, float y, float w, float h) {
    ui::RectTransform* r = Rect(go);
    // Anchors count upwards while y counts downwards, so the box is turned over: y 0.12 with h
    // 0.62 gives anchors from 0.26 to 0.88. With a zero sizeDelta the object is exactly that box
    // of its parent, at any resolution.
    r->anchorMin = {x, 1.0f - y - h};
    r->anchorMax = {x + w, 1.0f - y};
    r->sizeDelta = {0.0f, 0.0f};
    r->anchoredPosition = {0.0f, 0.0f};
}
void Place(engine::GameObject* go, const AdSdk::Layout::Box& b) {
    Place(go, b.x, b.y, b.w, b.h);
}

// Pass true for panels and buttons that must stop a tap, and false for pictures, so the tap goes
// to whatever lies beneath them.
ui::Image* Fill(engine::GameObject* go, const math::Vector4& color, bool takesTaps) {
    ui::Image* img = go->AddComponent<ui::Image>();
    img->color = color;
    img->raycastTarget = takesTaps;
    return img;
}

// The text fills its parent, so callers first place a box object and put the label inside it. It
// is no raycast target, which leaves the tap to the button or panel under it.
ui::Text* Label(engine::World& world, engine::GameObject* parent, const std::string& name,
                const std::string& text, int size, ui::TextAnchor anchor, const math::Vector4& color) {
    engine::GameObject* go = Child(world, parent, name);
    Place(go, 0, 0, 1, 1);
    ui::Text* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = anchor;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

// Leaves the button unplaced: Mirror positions it from AdSdk::LayoutFor. The fill takes taps
// because the label above it does not.
ui::Button* MakeButton(engine::World& world, engine::GameObject* parent, const std::string& name,
                       const std::string& text, const math::Vector4& color, std::function<void()> onClick) {
    engine::GameObject* go = Child(world, parent, name);
    Fill(go, color, true);
    ui::Button* b = go->AddComponent<ui::Button>();
    b->onClick.AddListener(std::move(onClick));
    Label(world, go, "Label", text, 34, ui::TextAnchor::MiddleCenter, kWhite);
    return b;
}

}  // namespace

// The world is searched instead of a static variable, so separate worlds get separate views.
AdScreenView& AdScreenView::Install(engine::World& world) {
    if (AdScreenView* v = world.FindObjectOfType<AdScreenView>(true)) return *v;
    engine::GameObject* go = world.CreateGameObject("Ad Screen");
    world.DontDestroyOnLoad(go);
    return *go->AddComponent<AdScreenView>();
}

// Returns a reference, so a static empty string stands in until Build has made the label. Mirror
// writes the label only while an advert is up, so the last text remains after it closes.
const std::string& AdScreenView::CountdownText() const {
    static const std::string none;
    return countdown ? countdown->text : none;
}

void AdScreenView::Awake() {
    Build();
}

// The SDK's buttons are children of the backdrop and not of their panels, because LayoutFor gives
// fractions of the whole screen, which the backdrop fills. Mirror must therefore switch each
// button together with its panel.
void AdScreenView::Build() {
    engine::World& w = world();
    engine::GameObject* self = &gameObject();
    ui::Canvas* canvas = self->AddComponent<ui::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    root = self;
    auto sdk = [&w]() -> AdSdk* { return w.GetService<AdSdk>(); };

    // Everything that covers the screen sits on one backdrop, which takes every tap beside the buttons.
    engine::GameObject* back = Child(w, self, "Backdrop");
    Place(back, 0, 0, 1, 1);
    Fill(back, kBackdrop, true);
    backdrop = back;

    engine::GameObject* strip = Child(w, self, "Banner");
    Fill(strip, kStrip, true);
    engine::GameObject* pic = Child(w, strip, "Picture");
    ui::RectTransform* pr = Rect(pic);
    pr->anchorMin = {0, 0};
    pr->anchorMax = {0, 1};
    pr->pivot = {0, 0.5f};
    // The width is fixed at 120 * 16 / 9, about 213 units, while the height follows the strip less
    // 12, which is 108. The pivot on the left edge makes the offset below a plain 8 unit margin.
    pr->sizeDelta = {kBannerHeight * 16.0f / 9.0f, -12.0f};
    pr->anchoredPosition = {8.0f, 0.0f};
    bannerPicture = Fill(pic, kWhite, false);
    engine::GameObject* words = Child(w, strip, "Words");
    ui::RectTransform* wr = Rect(words);
    wr->anchorMin = {0, 0};
    wr->anchorMax = {1, 1};
    // Leaves room for the picture: of the strip's 768 units the text gets about 515. Shifted right
    // by about 119 from the centre, it starts near 245, which is 24 past the picture's end at 221,
    // and stops 8 short of the right edge.
    wr->sizeDelta = {-(kBannerHeight * 16.0f / 9.0f + 40.0f), 0};
    wr->anchoredPosition = {(kBannerHeight * 16.0f / 9.0f + 24.0f) * 0.5f, 0};
    bannerTitle = Label(w, words, "Title", "", 34, ui::TextAnchor::MiddleLeft, kWhite);
    Label(w, strip, "Tag", "AD  ", 22, ui::TextAnchor::UpperRight, kAccent);
    banner = strip;

    // The interstitial and the video share a picture and a title; each has its own words.
    engine::GameObject* full = Child(w, back, "Advert");
    Place(full, 0.1f, 0.12f, 0.8f, 0.62f);
    fullPicture = Fill(full, kWhite, false);
    engine::GameObject* titleBox = Child(w, back, "Title");
    Place(titleBox, 0.1f, 0.76f, 0.8f, 0.1f);
    fullTitle = Label(w, titleBox, "Text", "", 44, ui::TextAnchor::MiddleCenter, kWhite);
    engine::GameObject* countBox = Child(w, back, "Countdown");
    Place(countBox, 0.1f, 0.86f, 0.8f, 0.08f);
    countdown = Label(w, countBox, "Text", "", 34, ui::TextAnchor::MiddleCenter, kAccent);
    engine::GameObject* tagBox = Child(w, back, "Tag");
    Place(tagBox, 0.01f, 0.01f, 0.3f, 0.06f);
    Label(w, tagBox, "Text", "Advertisement", 26, ui::TextAnchor::UpperLeft, kMuted);
    advertTag = tagBox;

    // These two get no graphics here; Mirror switches them so that Interstitial() and Rewarded()
    // tell which kind of advert is up.
    interstitial = Child(w, back, "Interstitial");
    rewarded = Child(w, back, "Rewarded");

    // The handler looks the SDK up at each press instead of keeping a pointer, so a press does
    // nothing when the world has no AdSdk.
    ui::Button* x = MakeButton(w, back, "Close", "X", kGrey, [sdk] {
        if (AdSdk* s = sdk()) s->PressClose();
    });
    close = x;
    closeObject = &x->gameObject();

    engine::GameObject* warn = Child(w, back, "Warning");
    // The panel must surround the buttons that LayoutFor places on its own. At 1920 x 1080 they
    // span 0.54 to 0.67 of the height, inside the panel's 0.30 to 0.72 and below the words, which
    // end at 0.51. A change to either side needs the other checked.
    Place(warn, 0.2f, 0.3f, 0.6f, 0.42f);
    Fill(warn, kPanel, true);
    engine::GameObject* warnWords = Child(w, warn, "Words");
    Place(warnWords, 0.05f, 0.05f, 0.9f, 0.45f);
    Label(w, warnWords, "Text", "Close the video now?\nYou will not get the reward.", 36,
          ui::TextAnchor::MiddleCenter, kWhite);
    warning = warn;
    warnResume = MakeButton(w, back, "Keep Watching", "KEEP WATCHING", kGreen, [sdk] {
        if (AdSdk* s = sdk()) s->PressWarnResume();
    });
    warnClose = MakeButton(w, back, "Close Video", "CLOSE", kGrey, [sdk] {
        if (AdSdk* s = sdk()) s->PressWarnClose();
    });

    engine::GameObject* form = Child(w, back, "Consent");
    // The same bond with LayoutFor holds here: at 1920 x 1080 the consent buttons span 0.61 to
    // 0.73, below the words, which end near 0.57, and inside the panel, which ends at 0.84.
    Place(form, 0.12f, 0.16f, 0.76f, 0.68f);
    Fill(form, kPanel, true);
    engine::GameObject* formTitle = Child(w, form, "Title");
    Place(formTitle, 0.05f, 0.04f, 0.9f, 0.16f);
    Label(w, formTitle, "Text", "Your privacy", 48, ui::TextAnchor::MiddleCenter, kAccent);
    engine::GameObject* formWords = Child(w, form, "Words");
    Place(formWords, 0.05f, 0.2f, 0.9f, 0.4f);
    Label(w, formWords, "Text",
          "This free game shows adverts.\nMay our ad partners use data about this device\nto choose adverts "
          "that suit you?\nYou can change this at any time in Settings.",
          32, ui::TextAnchor::MiddleCenter, kWhite);
    consent = form;
    consentNo = MakeButton(w, back, "Not Personalised", "NO, THANKS", kGrey, [sdk] {
        if (AdSdk* s = sdk()) s->PressConsent(false);
    });
    consentYes = MakeButton(w, back, "Personalised", "YES, PERSONALISE", kGreen, [sdk] {
        if (AdSdk* s = sdk()) s->PressConsent(true);
    });
}

void AdScreenView::Update() {
    if (AdSdk* sdk = world().GetService<AdSdk>()) Mirror(*sdk);
}

void AdScreenView::Mirror(AdSdk& sdk) {
    engine::World& w = world();
    // One snapshot serves the whole pass. If Escape changes the SDK's state below, the widgets
    // follow in the next frame.
    const AdSdk::Screen s = sdk.GetScreen();
    const bool covering = s.fullScreen.has_value() || s.consentForm;
    ui::EventSystem& events = ui::EventSystem::Of(w);
    const int width = events.ScreenWidth(), height = events.ScreenHeight();
    const AdSdk::Layout layout = AdSdk::LayoutFor(width, height);

    // The game hears no key while the SDK covers the screen; Escape (back) is the advert's.
    w.input.SetBlocked(covering);
    // The raw query is used because the line above has just blocked the game's input.
    if (covering && w.input.GetKeyDownRaw(engine::Key::Escape)) sdk.BackOnAd();

    // shownCreative starts at -1, a value GetScreen does not give, so the first pass sets the
    // pictures and titles; later passes skip the resource lookup until the number changes.
    if (s.creative != shownCreative) {
        shownCreative = s.creative;
        // Adding the count before the second remainder keeps a negative number in range: 4 gives
        // 1, and -1 gives 2.
        const int n = ((s.creative % kHousePictures) + kHousePictures) % kHousePictures;
        // Content without the house pictures (a test folder, a mod) shows plain strips.
        const std::string picture = "Data/Ads/House" + std::to_string(n);
        const ui::Sprite* sprite =
            w.resources.Exists(picture) ? w.resources.Load<ui::Sprite>(picture) : nullptr;
        bannerPicture->sprite = sprite;
        fullPicture->sprite = sprite;
        bannerTitle->text = kTitles[n];
        fullTitle->text = kTitles[n];
    }

    // Banner: a strip at the edge the game asked for.
    banner->SetActive(s.bannerVisible && !covering);
    ui::RectTransform* br = Rect(banner.Get());
    // Anchor and pivot share one value, 1 for the top and 0 for the bottom, so the strip touches
    // its edge and extends inwards without an offset.
    const bool top = s.bannerPosition == BannerPosition::Top;
    br->anchorMin = {0.5f, top ? 1.0f : 0.0f};
    br->anchorMax = {0.5f, top ? 1.0f : 0.0f};
    br->pivot = {0.5f, top ? 1.0f : 0.0f};
    br->sizeDelta = {kBannerWidth, kBannerHeight};
    br->anchoredPosition = {0.0f, 0.0f};

    backdrop->SetActive(covering);
    // Everything below sits under the backdrop, now inactive, so stale flags there do not show;
    // they are all set again in the pass that brings the backdrop back.
    if (!covering) return;
    // An empty optional compares unequal to any unit, so the consent form on its own leaves both
    // video and advert false.
    const bool video = s.fullScreen == AdUnit::RewardedVideo;
    const bool advert = s.fullScreen.has_value();
    fullPicture->gameObject().SetActive(advert);
    advertTag->SetActive(advert);
    fullTitle->gameObject().SetActive(advert);
    countdown->gameObject().SetActive(advert);
    interstitial->SetActive(advert && !video);
    rewarded->SetActive(video);

    // Hidden while the warning is open, so that its two buttons are the only answers on screen.
    closeObject->SetActive(advert && s.closeVisible && !s.closeWarning);
    // Placed again on every covered frame, because the fractions change with the window's size and
    // shape.
    Place(closeObject.Get(), layout.close);
    if (video) {
        // Rounds up, so 3.2 s reads as 4. The small subtraction absorbs clock rounding: 3.0000005
        // reads as 3 and not 4.
        countdown->text = s.secondsLeft > 0.0
                              ? "Reward in " + std::to_string(int(std::ceil(s.secondsLeft - 1e-6))) + " s"
                              : "Reward earned";
    } else if (advert) {
        // The hint is written only while closeVisible is false, when more than the SDK's own
        // tolerance of 1e-6 s is left, so it counts down to 1 and does not read 0.
        const double wait = sdk.Network().interstitialCloseDelay - s.secondsShown;
        countdown->text = s.closeVisible
                              ? ""
                              : "You can close this in " + std::to_string(int(std::ceil(wait - 1e-6))) + " s";
    }
    warning->SetActive(video && s.closeWarning);
    warnClose->gameObject().SetActive(video && s.closeWarning);
    warnResume->gameObject().SetActive(video && s.closeWarning);
    Place(&warnClose->gameObject(), layout.warnClose);
    Place(&warnResume->gameObject(), layout.warnResume);

    consent->SetActive(s.consentForm);
    consentYes->gameObject().SetActive(s.consentForm);
    consentNo->gameObject().SetActive(s.consentForm);
    Place(&consentYes->gameObject(), layout.consentYes);
    Place(&consentNo->gameObject(), layout.consentNo);
}

}  // namespace ads
