/*
 * Fetches a JSON list of apps, downloads and decodes their pictures side by side, and cycles one
 * box through the apps whose pictures arrived. OnEnable either starts from the state shared by the
 * world's boxes or launches FetchAppsDataFromServerCo, whose list goes to OnAppsDataFetchSuccess
 * and on to one FetchImgCo per app. OnFetchImageSuccess appends to appsToShow and starts the
 * slideshow, whose repeating sequence calls UpdateApp. The position is shared too, so several
 * boxes advance one common index. Waits and downloads run as coroutines of the component, which
 * OnDisable stops.
 */
#include "services/sdk/CrossPromotion.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/engine/Reflect.h"
#include "platform/net/Net.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace VantrelSDK::CrossPromotion {

namespace {
// Trigger names handed to PlayAnim; the animators in the content must define the same names.
constexpr const char* k_SlideLeft = "SlideLeft";
constexpr const char* k_SlideRight = "SlideRight";
constexpr const char* k_Update = "Update";
constexpr const char* k_Shake = "Shake";

// Whole units, rounded down: 1,572,864 bytes read "1 MiB", 1,048,575 read "1023 KiB", and less
// than 1,024 reads "0 KiB".
std::string Size(std::size_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}
}  // namespace

void CrossPromotion::Register(engine::TypeRegistry& types) {
    // Makes a repeated call harmless: the type is registered once per registry.
    if (types.Find("CrossPromotion")) return;
    engine::RegisterComponent<CrossPromotion>(types, "CrossPromotion")
        .Field("fileUrl", &CrossPromotion::fileUrl)
        .Field("updateAppAfter", &CrossPromotion::updateAppAfter)
        .Field("shakePromoBoxAfter", &CrossPromotion::shakePromoBoxAfter)
        .Field("affectedByTimescale", &CrossPromotion::affectedByTimescale)
        .Field("debug", &CrossPromotion::debug)
        .Field("promoBox", &CrossPromotion::promoBox)
        .Field("appImg", &CrossPromotion::appImg)
        .Field("appNumberHolder", &CrossPromotion::appNumberHolder)
        .Field("appNumberTxt", &CrossPromotion::appNumberTxt)
        .Field("downloadBtn", &CrossPromotion::downloadBtn)
        .Field("loadingBar", &CrossPromotion::loadingBar)
        .Method("StartSlideShow", &CrossPromotion::StartSlideShow)
        .Method("UpdateApp", &CrossPromotion::UpdateApp);
}

std::string CrossPromotion::Where() const {
    return "CrossPromotion on " + gameObject().Path();
}

void CrossPromotion::Awake() {
    // The lookups are stored once here, so an Animator or RawImage added to these objects later is
    // not picked up.
    if (promoBox) promoBoxAnimator = promoBox->GetComponent<anim::Animator>();
    if (appImg) {
        appIconImg = appImg->GetComponent<ui::RawImage>();
        appImgAnimator = appImg->GetComponent<anim::Animator>();
    }
    if (appNumberHolder) appNumberAnimator = appNumberHolder->GetComponent<anim::Animator>();

    // The box works with what it has: each missing part is skipped where it is used. One line says
    // what is missing, so the content can be fixed.
    std::string missing;
    // Builds one comma-separated list: with promoBox and loadingBar absent, missing becomes
    // "promoBox, loadingBar".
    auto need = [&missing](bool present, const char* what) {
        if (!present) missing += std::string(missing.empty() ? "" : ", ") + what;
    };
    need(bool(promoBox), "promoBox");
    need(bool(appImg), "appImg");
    need(bool(appNumberHolder), "appNumberHolder");
    need(bool(appNumberTxt), "appNumberTxt");
    need(bool(downloadBtn), "downloadBtn");
    need(bool(loadingBar), "loadingBar");
    // The leading test keeps an absent object from being listed twice, once for itself and once
    // for the component it would have carried.
    need(!promoBox || promoBoxAnimator, "an Animator on promoBox");
    need(!appImg || appIconImg, "a RawImage on appImg");
    need(!appImg || appImgAnimator, "an Animator on appImg");
    need(!appNumberHolder || appNumberAnimator, "an Animator on appNumberHolder");
    if (!missing.empty()) world().log.Error(Where() + ": missing " + missing + "; those parts are left out");

    // A delay that is not a number would never come due (or always): keep the defaults then.
    if (!std::isfinite(updateAppAfter)) {
        world().log.Error(Where() + ": updateAppAfter is not a number; 5 seconds are used");
        updateAppAfter = 5.0f;
    }
    if (!std::isfinite(shakePromoBoxAfter)) {
        world().log.Error(Where() + ": shakePromoBoxAfter is not a number; 2 seconds are used");
        shakePromoBoxAfter = 2.0f;
    }
}

void CrossPromotion::OnEnable() {
    slideShowRunning = false;
    // Back to the loading look, because an earlier activation may have left the picture and number
    // visible. StartSlideShow reverses these three once there is an app to show.
    SetActive(loadingBar, true);
    SetActive(appImg, false);
    SetActive(appNumberHolder, false);

    const SharedState& shared = Shared(world());
    if (shared.appsInfo && shared.appsInfo->size() == std::size_t(shared.fetchedImagesCount)) {
        StartSlideShow();
        return;
    }
    StartCoroutine(FetchAppsDataFromServerCo(&CrossPromotion::OnAppsDataFetchSuccess,
                                             &CrossPromotion::OnAppsDataFetchFailure));
}

void CrossPromotion::OnDisable() {
    // Deactivating the object drops the sequences anyway; disabling only the component must too.
    StopAllCoroutines();
    // Without this reset, a picture arriving after the next activation would find the flag still
    // set and not start the slideshow.
    slideShowRunning = false;
    slideShow = engine::Coroutine();
}

std::string CrossPromotion::DataFileUrl() const {
    if (!fileUrl.empty()) return fileUrl;
    return CrossPromotionSettings::Of(world()).fileUrl;
}

engine::Co CrossPromotion::FetchAppsDataFromServerCo(DataSuccess onSuccess, Failure onFailure) {
    // This exit and the one for an empty address call neither callback. Offline is tested first,
    // so an offline box does not use up the once-per-run notice about the address.
    if (CrossPromotionSettings::Of(world()).offline) {
        // Nothing will arrive: say so on the box instead of loading for ever.
        if (engine::GameObject* bar = loadingBar.Get())
            if (ui::Text* label = bar->GetComponentInChildren<ui::Text>(true)) label->text = "OFFLINE";
        world().log.Line(Where() + ": offline; the box says so");
        co_return;
    }
    const std::string url = DataFileUrl();
    if (url.empty()) {
        // Not configured is not a failure of the network: say it once per run, not per menu visit.
        SharedState& shared = Shared(world());
        if (!shared.noAddressReported)
            world().log.Line(
                Where() +
                ": no address for the data file (fileUrl is empty and no --promo-url was given); "
                "the box keeps its loading indicator");
        shared.noAddressReported = true;
        co_return;
    }
    net::Download download = net::HttpGet(world(), url, CrossPromotionSettings::Of(world()).dataFileLimits);
    // The sequence is suspended here until the download ends. Other boxes may change the shared
    // state meanwhile, so read that state after this point rather than carrying values across it.
    co_await download;
    const net::Response response = download.Result();
    if (!response.Ok()) {
        (this->*onFailure)(response.error);
        co_return;
    }
    if (debug) {
        world().log.Line("Data retrieved from server file.");
        world().log.Line(response.Text());
    }
    const engine::Result<nlohmann::json> json = net::ReadJson(response);
    if (!json) {
        (this->*onFailure)(json.Error());
        co_return;
    }
    // One malformed entry fails the whole document, so no partial list reaches onSuccess. A
    // missing or null string is accepted as empty.
    engine::Result<Models::AppsData> read = Models::AppsData::Read(json.Value());
    if (!read) {
        // A document that is not an object at all holds no record; one of the wrong shape is named.
        const bool noRecord = !json.Value().is_object();
        (this->*onFailure)((noRecord ? "Could not parse data. " : "") + net::ErrorText(url, read.Error()));
        co_return;
    }
    Models::AppsData data = std::move(read).Value();
    // With 3 records kept and 2 left out, the line says the file lists 5 apps and the first 3 are
    // shown.
    if (data.leftOut > 0)
        world().log.Line(Where() + ": the data file lists " +
                         std::to_string(data.apps.size() + data.leftOut) + " apps; the first " +
                         std::to_string(data.apps.size()) + " are shown");
    (this->*onSuccess)(std::move(data));
}

void CrossPromotion::OnAppsDataFetchSuccess(Models::AppsData appsData) {
    // Copies pointers, not records, so a picture set on a record later is seen through appsInfo
    // and appsToShow alike. The new list replaces the old one, while appsToShow keeps its earlier
    // entries.
    Shared(world()).appsInfo = appsData.apps;
    // Every picture downloads at the same time, one sequence each. The loop walks this call's own
    // copy of the list: a picture refused at once reports inside StartCoroutine.
    for (const AppPtr& app : appsData.apps)
        StartCoroutine(
            FetchImgCo(app, &CrossPromotion::OnFetchImageSuccess, &CrossPromotion::OnFetchImageFailure));
}

// Leaves appsInfo and the slideshow's apps as they were, so what an earlier download brought stays
// usable.
void CrossPromotion::OnAppsDataFetchFailure(std::string error) {
    world().log.Error("Error: " + error);
}

// The app pointer is taken by value so that the coroutine keeps the record alive across the wait,
// even if another download replaces the shared list.
engine::Co CrossPromotion::FetchImgCo(AppPtr app, ImageSuccess onSuccess, Failure onFailure) {
    net::Download download =
        net::HttpGet(world(), app->imageUrl, CrossPromotionSettings::Of(world()).pictureLimits);
    co_await download;
    net::Response response = download.Result();
    if (!response.Ok()) {
        (this->*onFailure)(response.error);
        co_return;
    }
    const CrossPromotionSettings& limits = CrossPromotionSettings::Of(world());
    engine::Result<net::Picture> picture = net::ReadPicture(std::move(response), limits.pictureMaxSide);
    if (!picture) {
        (this->*onFailure)("Texture is NULL. " + picture.Error());
        co_return;
    }
    // Only a picture that decodes counts: the header alone says nothing of what follows it.
    std::size_t size = 0;
    {
        // The inner scope releases the decoded pixels before the texture is built; just their byte
        // count is carried out. At 4 bytes a pixel, a picture of 1024x1024 takes 4 MiB here.
        const engine::Result<net::DecodedPicture> decoded =
            net::DecodePictureFile(picture.Value().bytes, limits.pictureMaxSide);
        if (!decoded) {
            (this->*onFailure)("Texture is NULL. " + net::ErrorText(app->imageUrl, decoded.Error()));
            co_return;
        }
        size = decoded.Value().rgba.size();
    }
    const SharedState& kept = Shared(world());
    // The first test must come before the subtraction, which is unsigned and would wrap for a
    // picture larger than the whole limit. With a limit of 32 MiB and a 4 MiB picture, 28 MiB
    // already kept still passes, and one byte more is refused. The sequence does not suspend
    // between this test and the addition in OnFetchImageSuccess.
    if (size > limits.keptPictureBytes || kept.keptPictureBytes > limits.keptPictureBytes - size) {
        (this->*onFailure)("Texture is NULL. " +
                           net::ErrorText(app->imageUrl, "the boxes keep " + Size(kept.keptPictureBytes) +
                                                             " of pictures already; one more of " +
                                                             std::to_string(picture.Value().width) + "x" +
                                                             std::to_string(picture.Value().height) +
                                                             " pixels would pass the limit of " +
                                                             Size(limits.keptPictureBytes)));
        co_return;
    }
    // Moves the encoded bytes out of picture, so its width, height and bytes must be read before
    // this step.
    engine::Result<std::unique_ptr<PictureTexture>> texture =
        PictureTexture::FromPicture(std::move(picture).Value(), net::PrintableUrl(app->packageId));
    if (!texture) {
        (this->*onFailure)("Texture is NULL. " + net::ErrorText(app->imageUrl, texture.Error()));
        co_return;
    }
    // Shared ownership lets several records hold the same texture, which OnFetchImageSuccess
    // relies on when it reuses one.
    TexturePtr shared(std::move(texture).Value());
    (this->*onSuccess)(std::move(app), std::move(shared));
}

void CrossPromotion::OnFetchImageSuccess(AppPtr app, TexturePtr texture) {
    SharedState& shared = Shared(world());
    if (debug) world().log.Line("Image fetched for app: " + net::PrintableUrl(app->packageId));
    // An app that a later download lists again keeps the picture it already shows, so that boxes
    // activated again and again do not pile up copies of the same pictures for the rest of the run.
    bool isNew = true;
    // Looks for an equal record that already has a picture. On a match the new record takes that
    // texture, the freshly downloaded one is dropped, and the byte count stays unchanged.
    for (const AppPtr& shown : shared.appsToShow)
        if (shown->SameRecord(*app) && shown->SharedImage()) {
            texture = shown->SharedImage();
            isNew = false;
            break;
        }
    // Must mirror the size FetchImgCo checks against the limit: a 512x512 picture adds 1,048,576
    // bytes. The casts come first so that the product is computed as std::size_t.
    if (isNew && texture)
        shared.keptPictureBytes += std::size_t(texture->Width()) * std::size_t(texture->Height()) * 4u;
    app->SetImage(std::move(texture));

    const device::Device* device = world().GetService<device::Device>();
    const std::string ownId =
        device ? device->PackageIdentifier() : device::Device::k_DefaultPackageIdentifier;
    // The running application gets its picture set and counted but is not put in the slideshow.
    if (app->packageId != ownId) {
        // The append must precede StartSlideShow, which returns without starting when appsToShow
        // is empty.
        shared.appsToShow.push_back(app);
        // The first app of another package that reaches this box starts its slideshow.
        if (!slideShowRunning) StartSlideShow();
    }
    ++shared.fetchedImagesCount;
}

// Does not raise fetchedImagesCount, and the other pictures' sequences carry on.
void CrossPromotion::OnFetchImageFailure(std::string error) {
    world().log.Error("Error: " + error);
}

void CrossPromotion::StartSlideShow() {
    // Callable through its registered name at any moment, so an inactive box is turned away before
    // it shows parts or starts a sequence.
    if (!IsActiveAndEnabled()) return;
    if (Shared(world()).appsToShow.empty()) {
        // Nothing to show (an empty list, or only this application): the loading indicator stays.
        if (debug) world().log.Line(Where() + ": no app to show");
        return;
    }
    SetActive(loadingBar, false);
    SetActive(appImg, true);
    SetActive(appNumberHolder, true);
    // Shows an app immediately, because the repeating sequence waits a full delay before its first
    // action.
    UpdateApp();
    // Ends the previous repetition first; otherwise two would run and the app would change twice
    // per interval.
    if (!slideShow.IsFinished()) StopCoroutine(slideShow);
    slideShowRunning = true;
    std::function<void()> next = [this] { UpdateApp(); };
    slideShow = StartCoroutine(DoAfterRepeatedCo(std::move(next), updateAppAfter, IsTimeIndependent()));
}

void CrossPromotion::UpdateApp() {
    SharedState& shared = Shared(world());
    if (shared.appsToShow.empty()) return;
    // Wraps the position. With 3 apps, the call that shows index 2 leaves 3 behind, and the next
    // call turns that into 0. Apps appended in between are reached before the wrap.
    if (shared.currentAppIdx < 0 || shared.currentAppIdx >= int(shared.appsToShow.size()))
        shared.currentAppIdx = 0;
    const AppPtr app = shared.appsToShow[std::size_t(shared.currentAppIdx)];
    // Advances the index for all boxes of the world: with two showing at once, one may take index
    // 0 and the other index 1.
    ++shared.currentAppIdx;

    if (appIconImg) appIconImg->texture = app->Image();
    if (appNumberTxt) {
        // The number is the first position of the same app: an app appended again shows the number
        // it had the first time.
        std::size_t first = 0;
        while (first < shared.appsToShow.size() && !shared.appsToShow[first]->SameRecord(*app)) ++first;
        // Positions count from 1. If appsToShow holds A, B, A, the third entry stops the search at
        // index 0 and shows 1.
        appNumberTxt->text = std::to_string(first + 1);
    }
    if (downloadBtn) {
        // Drops the previous app's listener, so that a click opens one page. Listeners attached by
        // other code through the same list go as well.
        downloadBtn->onClick.RemoveAllListeners();
        // The button may outlive this component, so the listener holds a reference it can test at
        // click time. The address is copied, which ties the click to the app shown now.
        engine::Ref<CrossPromotion> self = this;
        const std::string url = app->destinationUrl;
        downloadBtn->onClick.AddListener([self, url] {
            if (self) self->OpenDestination(url);
        });
    }
    // Starts a separate wait per change, not cancelled by the next one. With the defaults, a
    // change at 0 s shakes at 2 s and the next change comes at 5 s; a shake delay above
    // updateAppAfter lets waits overlap. Capturing plain this relies on OnDisable stopping the
    // sequence.
    DoAfter([this] { PlayAnim(promoBoxAnimator.Get(), k_Shake); }, shakePromoBoxAfter, IsTimeIndependent());
    // A box at or right of its parent's pivot gets SlideLeft, one to the left gets SlideRight. A
    // missing promoBox yields 0 and so SlideLeft.
    PlayAnim(appImgAnimator.Get(), PromoBoxLocalX() >= 0.0f ? k_SlideLeft : k_SlideRight);
    PlayAnim(appNumberAnimator.Get(), k_Update);
}

void CrossPromotion::OpenDestination(const std::string& url) {
    device::Device* device = world().GetService<device::Device>();
    if (!device) {
        world().log.Error(Where() + ": no device to open " + net::PrintableUrl(url));
        return;
    }
    // The device opens http and https addresses only and logs why it refuses anything else.
    device->OpenURL(url);
}

void CrossPromotion::PlayAnim(anim::Animator* animator, const std::string& trigger) {
    if (!animator) return;
    // Set before the trigger, so that a change of affectedByTimescale applies from the next
    // animation on.
    animator->updateMode =
        affectedByTimescale ? anim::AnimatorUpdateMode::Normal : anim::AnimatorUpdateMode::UnscaledTime;
    animator->SetTrigger(trigger);
}

void CrossPromotion::DoAfter(std::function<void()> action, float delay, bool timeIndependent) {
    StartCoroutine(DoAfterCo(std::move(action), delay, timeIndependent));
}

void CrossPromotion::DoAfterRepeated(std::function<void()> action, float delay, bool timeIndependent) {
    StartCoroutine(DoAfterRepeatedCo(std::move(action), delay, timeIndependent));
}

// Parameters are by value because the coroutine outlives the call that created it; references
// could dangle after the first wait.
engine::Co CrossPromotion::DoAfterCo(std::function<void()> action, float delay, bool timeIndependent) {
    if (timeIndependent)
        co_await engine::WaitRealSeconds(delay);
    else
        co_await engine::WaitSeconds(delay);
    // Calling an empty std::function would throw, hence the test.
    if (action) action();
}

// Delay and clock are fixed at the start: changing updateAppAfter or affectedByTimescale during a
// slideshow affects this repetition only after StartSlideShow is called again. The loop has no
// exit of its own and ends when the coroutine is stopped.
engine::Co CrossPromotion::DoAfterRepeatedCo(std::function<void()> action, float delay,
                                             bool timeIndependent) {
    for (;;) {
        if (timeIndependent)
            co_await engine::WaitRealSeconds(delay);
        else
            co_await engine::WaitSeconds(delay);
        if (action) action();
    }
}

void CrossPromotion::SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

float CrossPromotion::PromoBoxLocalX() const {
    engine::GameObject* box = promoBox.Get();
    if (!box) return 0.0f;
    const ui::RectTransform* rect = box->GetComponent<ui::RectTransform>();
    const ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
    // Without a rectangle under a root canvas there is no screen rectangle to measure, so the
    // plain transform position stands in.
    if (!canvas) return box->transform().LocalPosition().x;

    const ui::Rect own = rect->ScreenRect();
    // The pivot is a fraction of the width: x 300, width 200 and pivot 0.5 give 400.
    const float pivotX = own.x + own.width * rect->pivot.x;
    // Starting value for a box with no rectangle between it and the root canvas: the middle of the
    // screen, 500 on a screen 1000 wide.
    float parentPivotX = float(ui::EventSystem::Of(world()).ScreenWidth()) * 0.5f;
    // Climbs to the nearest ancestor with a rectangle, skipping plain transforms, and stops at the
    // root canvas even if that has no rectangle.
    for (engine::Transform* up = box->transform().Parent(); up; up = up->Parent()) {
        if (const ui::RectTransform* parent = up->gameObject().GetComponent<ui::RectTransform>()) {
            if (up->gameObject().GetComponent<ui::Canvas>() == canvas)
                break;  // the root canvas is the screen
            const ui::Rect r = parent->ScreenRect();
            parentPivotX = r.x + r.width * parent->pivot.x;
            break;
        }
        if (up->gameObject().GetComponent<ui::Canvas>() == canvas) break;
    }
    // Converts screen pixels to canvas units: a pivot at 400 against 500 with scale 2 gives -50. A
    // scale of 0 or less skips the division, which leaves the sign, the part UpdateApp uses,
    // intact.
    const float scale = canvas->ScaleFactor();
    return scale > 0.0f ? (pivotX - parentPivotX) / scale : pivotX - parentPivotX;
}

}  // namespace VantrelSDK::CrossPromotion
