// The cross-promotion box against a real HTTP server on 127.0.0.1: the slideshow on real time, the
// download button, every way a download can fail, this game's own app left out, and later boxes
// starting at once from what the run already holds.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../platform/net/TestServer.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Install.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/Ui.h"
#include "services/ServicesTypes.h"
#include "services/sdk/CrossPromotion.h"
#include "support/PictureFiles.h"
#include "support/ResultCheck.h"

namespace {

namespace cp = VantrelSDK::CrossPromotion;
using nettest::Reply;
using nlohmann::json;

// Server replies carry their body as a string; picture bytes, zeros included, are copied over by
// range and not as a C string.
std::string Text(const testsupport::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

/// What the decoder says of `bytes` (its words come from the image library).
std::string DecodeError(const std::string& bytes) {
    // Runs the decoder directly on the same bytes, so a test can expect its exact message without
    // fixing the library's wording here. The checks make sure that decoding really failed, and in
    // the decoder and not in an earlier step.
    const engine::Result<net::DecodedPicture> decoded =
        net::DecodePictureFile(testsupport::Bytes(bytes.begin(), bytes.end()));
    EXPECT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.Error().rfind("PNG decoding failed: ", 0), 0u) << decoded.Error();
    return decoded.Error();
}

// One entry of a data file served by a test. AppsFile turns the path into a full address on the
// server, while destinationUrl goes into the file untouched so that tests can use bad ones.
struct App {
    std::string packageId;
    std::string imagePath;  // on the test server
    std::string destinationUrl;
};

class CrossPromotionTest : public ::testing::Test {
protected:
    /// Frames a download may take before a test gives up (about 12 s with the network waits).
    static constexpr int k_FrameCap = 600;

    // Prepares a world whose box can be loaded from the shipped template, and a server holding
    // three pictures and one data file. The middle app of that file carries this game's own
    // package name, so three pictures are downloaded but two apps are shown.
    CrossPromotionTest() {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.SetContentRoot(MFPS_SOURCE_DIR "/content");
        ui::Install(world);
        services::RegisterTypes(world);
        device = &device::Install(world);
        // Short time limits, so that the slow-server cases cost about a second each.
        for (net::Limits* l : {&settings().dataFileLimits, &settings().pictureLimits}) {
            // The limits are changed before a box exists, so they hold for its first download.
            // Replies delayed by 3 s go past them; beta's 0.3 s stays inside.
            l->connectSeconds = 1.0;
            l->totalSeconds = 1.0;
        }
        server.Route("/a.png", Reply::Ok(Text(testsupport::SolidPng(64, 48))));
        server.Route("/self.png", Reply::Ok(Text(testsupport::SolidPng(32, 32))));
        Reply beta = Reply::Ok(Text(testsupport::SolidJpeg(640, 480)));
        beta.delaySeconds = 0.3;  // after alpha's, so the order of the slideshow is known
        server.Route("/b.jpg", beta);
        server.Route(
            "/apps.json",
            Reply::Ok(AppsFile({{"com.vantrel.alpha", "/a.png", "https://store.example/alpha"},
                                {"com.example.missionfps", "/self.png", "https://store.example/self"},
                                {"com.vantrel.beta", "/b.jpg", "http://store.example/beta"}})));
    }
    // Stops the test before its body when the server did not start; otherwise each download would
    // fail for a reason that has nothing to do with the box.
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.Problem(); }

    // Returned by reference because the tests write to it: limits, address and the budget for kept
    // pictures.
    cp::CrossPromotionSettings& settings() { return cp::CrossPromotionSettings::Of(world); }
    cp::SharedState& shared() { return cp::CrossPromotion::Shared(world); }

    // The text is compact JSON and the same apps give the same text, which lets a test compare it
    // with what the box writes to the log.
    std::string AppsFile(const std::vector<App>& apps) const {
        json list = json::array();
        for (const App& a : apps)
            list.push_back({{"packageId", a.packageId},
                            {"imageUrl", server.Url(a.imagePath)},
                            {"destinationUrl", a.destinationUrl}});
        return json{{"apps", list}}.dump();
    }

    /// A copy of the shipped box template named `name`, with field overrides.
    static json BoxCopy(const std::string& name, json overrides = json::object()) {
        return {
            {"template", "templates/CrossPromotion"}, {"name", name}, {"overrides", std::move(overrides)}};
    }
    /// A scene with one canvas holding `boxes`; replaces the running scene.
    void LoadBoxes(std::vector<json> boxes, const std::string& sceneName = "Menu") {
        // The canvas is a root object with the boxes as its children, which is why Box and the
        // click paths use addresses such as /Canvas/Promo. Loading replaces the earlier scene, so
        // box pointers from before are no longer valid and must be fetched again.
        const json scene = {
            {"kind", "scene"},
            {"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", boxes}}}}};
        ASSERT_TRUE(testsupport::Succeeded(world.LoadSceneFromData(scene, sceneName)));
    }
    cp::CrossPromotion* Box(const std::string& name = "Promo") {
        // Null when the object or its component is absent; tests that look at a box right after a
        // failed load would otherwise have no way to tell.
        engine::GameObject* go = world.Find("/Canvas/" + name);
        return go ? go->GetComponent<cp::CrossPromotion>() : nullptr;
    }

    /// Steps frames until `done` holds, waiting up to 20 ms for the network after each; the frames
    /// stepped, or -1 at the cap.
    template <class Pred>
    int StepUntil(Pred done) {
        // The condition is tested before stepping, so one that already holds returns 0. Callers
        // therefore check for a result of at least 0 and not for a positive one.
        for (int frame = 0; frame < k_FrameCap; ++frame) {
            if (done()) return frame;
            world.Step();
            // Waiting on the network lets real downloads progress between frames; without it 600
            // quick frames could be over before the server had answered.
            net::HttpClient::Of(world).WaitForActivity(20);
        }
        // The last frame was stepped after the last test in the loop, so the condition gets one
        // more look before the cap counts as a failure.
        return done() ? k_FrameCap : -1;
    }
    /// Steps until the real-time clock reaches `seconds`.
    void RunUntilReal(double seconds) {
        while (world.time.RealTimeExact() < seconds) world.Step();
    }
    // Keeps the order in which the errors were logged. Returns copies, so the list stays valid
    // after ClearEntries.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& e : world.log.Entries())
            if (e.isError) out.push_back(e.text);
        return out;
    }
    /// Every error line, one per line, for failure messages.
    std::string AllErrors() const {
        std::string out;
        for (const std::string& e : Errors()) out += e + "\n";
        return out;
    }
    /// True when the box shows its loading indicator and neither the picture nor the number.
    static bool IsLoading(const cp::CrossPromotion& box) {
        // All three parts are checked, so a box that shows a picture while its indicator is still
        // on does not pass as loading. The box must have these parts assigned.
        return box.loadingBar->ActiveSelf() && !box.appImg->ActiveSelf() &&
               !box.appNumberHolder->ActiveSelf();
    }

    engine::World world;
    // Declared after the world, so it is destroyed before it, and the world is still there while
    // the server shuts down.
    nettest::TestServer server;
    device::Device* device = nullptr;
};

TEST_F(CrossPromotionTest, ShowsTheOtherAppsInTurnOnRealTimeWhileTheGameIsFrozen) {
    settings().fileUrl = server.Url("/apps.json");  // as --promo-url sets it; the template's fileUrl is empty
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.debug", true}})});
    cp::CrossPromotion* box = Box();
    ASSERT_NE(box, nullptr);
    // Checked before a frame is stepped: the box has to be in its loading state as soon as the
    // scene is loaded.
    EXPECT_TRUE(IsLoading(*box));

    ASSERT_GE(StepUntil([&] { return box->IsSlideShowRunning(); }), 0);
    // All times below count from the frame in which the slideshow was found running, that is from
    // alpha's appearance and not from the load.
    const double start = world.time.RealTimeExact();
    // Counts this game's own picture as well, which is fetched although its app is not shown:
    // three fetched, two apps to show.
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    EXPECT_EQ(world.log.ErrorCount(), 0) << AllErrors();

    ASSERT_EQ(shared().appsToShow.size(), 2u) << "this game's own app is left out";
    const auto& alpha = *shared().appsToShow[0];
    const auto& beta = *shared().appsToShow[1];
    EXPECT_EQ(alpha.packageId, "com.vantrel.alpha");
    EXPECT_EQ(beta.packageId, "com.vantrel.beta");
    ASSERT_NE(alpha.Image(), nullptr);
    ASSERT_NE(beta.Image(), nullptr);
    EXPECT_EQ(alpha.Image()->Format(), "PNG");
    EXPECT_EQ(alpha.Image()->Width(), 64);
    EXPECT_EQ(alpha.Image()->Height(), 48);
    EXPECT_EQ(beta.Image()->Format(), "JPEG");
    EXPECT_EQ(beta.Image()->Width(), 640);
    EXPECT_FALSE(box->loadingBar->ActiveSelf());
    EXPECT_TRUE(box->appImg->ActiveSelf());
    EXPECT_EQ(box->appIconImg->texture, alpha.Image());
    EXPECT_EQ(box->appNumberTxt->text, "1");

    // Progress lines, the file's text right after the first.
    const auto& entries = world.log.Entries();
    // Ends at the size of the list when the line is absent; the check that follows covers that
    // case and also makes sure there is a next entry to read.
    std::size_t at = 0;
    while (at < entries.size() && entries[at].text != "Data retrieved from server file.") ++at;
    ASSERT_LT(at + 1, entries.size());
    EXPECT_EQ(entries[at + 1].text,
              AppsFile({{"com.vantrel.alpha", "/a.png", "https://store.example/alpha"},
                        {"com.example.missionfps", "/self.png", "https://store.example/self"},
                        {"com.vantrel.beta", "/b.jpg", "http://store.example/beta"}}));
    EXPECT_TRUE(world.log.Contains("Image fetched for app: com.vantrel.alpha"));
    EXPECT_TRUE(world.log.Contains("Image fetched for app: com.example.missionfps"));

    // Stops game time. The slideshow has to go on by the real clock, and RunUntilReal still ends
    // because it waits for that clock.
    world.time.SetTimeScale(0.0f);
    const float gameTime = world.time.Now();
    // The checks sit 0.1 s on each side of the moment expected: the shake 2 s after a change and
    // the next app after 5 s. This catches an effect that comes too early as well as one that
    // comes too late.
    RunUntilReal(start + 1.9);
    EXPECT_EQ(box->promoBoxAnimator->CurrentStateName(), "Still");
    RunUntilReal(start + 2.1);
    EXPECT_EQ(box->promoBoxAnimator->CurrentStateName(), "Shake") << "2 real seconds after the change";
    EXPECT_EQ(box->promoBoxAnimator->updateMode, anim::AnimatorUpdateMode::UnscaledTime);
    RunUntilReal(start + 4.9);
    EXPECT_EQ(box->appNumberTxt->text, "1");
    RunUntilReal(start + 5.1);
    EXPECT_EQ(box->appNumberTxt->text, "2");
    EXPECT_EQ(box->appIconImg->texture, beta.Image());
    EXPECT_EQ(box->appImgAnimator->CurrentStateName(), "SlideLeft") << "the box sits right of the centre";
    EXPECT_EQ(box->appNumberAnimator->CurrentStateName(), "Update");
    // Past the second change at 10 s. With two apps the position wraps, so the first one is back.
    RunUntilReal(start + 10.1);
    EXPECT_EQ(box->appNumberTxt->text, "1") << "back to the first app";
    EXPECT_EQ(box->appIconImg->texture, alpha.Image());
    // Exact equality is meant: game time must not have moved at all during the ten seconds of
    // slideshow.
    EXPECT_EQ(world.time.Now(), gameTime);
    EXPECT_EQ(server.Hits("/apps.json"), 1);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(CrossPromotionTest, WithGameTimeTheSlideshowStandsStillWhileTheGameIsFrozen) {
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/apps.json")},
                                 {"CrossPromotion.affectedByTimescale", true}})});
    cp::CrossPromotion* box = Box();
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    world.time.SetTimeScale(0.0f);
    // Twelve seconds would bring two changes, at 5 s and 10 s, if the box still followed the real
    // clock.
    world.RunSeconds(12.0);
    EXPECT_EQ(box->appNumberTxt->text, "1");
    EXPECT_EQ(box->promoBoxAnimator->CurrentStateName(), "Still");
    EXPECT_EQ(box->appImgAnimator->updateMode, anim::AnimatorUpdateMode::Normal);
    world.time.SetTimeScale(1.0f);
    // A full period of 5 s plus a margin, so the first change has happened however little game
    // time had passed before the freeze.
    world.RunSeconds(5.1);
    EXPECT_EQ(box->appNumberTxt->text, "2");
}

TEST_F(CrossPromotionTest, TheDownloadButtonOpensTheCurrentAppsPageAndOnlyHttpOrHttps) {
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/apps.json")}})});
    cp::CrossPromotion* box = Box();
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    device::RecordingBackend* recorder = device->Recorder();

    ui::EventSystem::Of(world).ClickPath("/Canvas/Promo/DownloadBtn");
    // Lets the click be handled before the next app is brought up; the button's action belongs to
    // the app shown at that moment.
    world.Step();
    // Moves on to the next app directly, so the test need not wait for the 5 s change.
    box->UpdateApp();
    ui::EventSystem::Of(world).ClickPath("/Canvas/Promo/DownloadBtn");
    world.Step();
    // One address is https and the other http, so both permitted schemes are seen to open, in the
    // order of the clicks.
    EXPECT_EQ(recorder->Opened(),
              (std::vector<std::string>{"https://store.example/alpha", "http://store.example/beta"}));
    EXPECT_EQ(box->downloadBtn->onClick.Count(), 1u) << "each change replaces the button's action";

    // A file whose pages are anything but web addresses: every click is refused and opens nothing.
    cp::CrossPromotion::ResetSharedState(world);
    // A set, so that it can be compared with the refused addresses whatever order they were
    // clicked in. The empty address counts as a case of its own and must be refused too.
    const std::set<std::string> bad = {"javascript:alert(1)", "file:///etc/passwd", "ftp://store.example/x",
                                       "intent://scan/#Intent;end", ""};
    std::vector<App> apps;
    for (const std::string& url : bad)
        apps.push_back({"com.vantrel.x" + std::to_string(apps.size()), "/a.png", url});
    server.Route("/bad-pages.json", Reply::Ok(AppsFile(apps)));
    // The shared state was reset above; with the apps of the first file still held, this box would
    // start from them and not download the new file.
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/bad-pages.json")}})});
    // The earlier box went away with the old scene.
    box = Box();
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == int(bad.size()); }), 0);
    recorder->Clear();
    // Clears what the first part logged, so that the error count below covers the refusals alone.
    world.log.ClearEntries();
    // As many clicks as there are apps, moving on by one after each. Whichever app comes first,
    // the round touches all five addresses once.
    for (std::size_t i = 0; i < bad.size(); ++i) {
        ui::EventSystem::Of(world).ClickPath("/Canvas/Promo/DownloadBtn");
        world.Step();
        box->UpdateApp();
    }
    EXPECT_TRUE(recorder->Opened().empty());
    std::set<std::string> refused;
    for (const auto& r : recorder->RefusedUrls()) refused.insert(r.url);
    EXPECT_EQ(refused, bad);
    EXPECT_EQ(world.log.ErrorCount(), int(bad.size())) << "one line per refusal";
}

TEST_F(CrossPromotionTest, AFailedDataFileGivesOneErrorLineAndTheBoxKeepsLoading) {
    // Valid content, but delayed beyond the 1 s limit, so the time is the one thing that can go
    // wrong.
    Reply slow = Reply::Ok(R"({"apps": []})");
    slow.delaySeconds = 3.0;
    server.Route("/slow.json", slow);
    // Valid JSON of a little over 70 KiB, or 71680 bytes of padding against the limit of 65536, so
    // the size is what gets it refused.
    const std::string big = R"({"apps": [], "padding": ")" + std::string(70 * 1024, 'x') + "\"}";
    server.Route("/big.json", Reply::Ok(big));
    // A chunked answer does not announce its length, so the limit has to take effect while the
    // body is being read and not from a header.
    server.Route("/big-chunked.json", Reply::Ok(big, /*chunked=*/true));
    server.Route("/html.json", Reply::Ok("<html><body>Service unavailable</body></html>"));
    // Forty nested lists inside the object go beyond the 32 levels allowed, although the text is
    // well-formed JSON.
    server.Route("/deep.json", Reply::Ok(R"({"apps": )" + std::string(40, '[') + std::string(40, ']') + "}"));
    server.Route("/array.json", Reply::Ok(R"([{"packageId": "com.vantrel.alpha"}])"));
    server.Route("/shape.json", Reply::Ok(R"({"apps": [{"packageId": 17, "imageUrl": "http://h/a.png"}]})"));
    server.Route("/empty.json", Reply::Ok(""));
    // Nothing listens on this port, so the connection itself fails. The reason given depends on
    // the system, which is why this case compares just the start of the line.
    const std::string closed = "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/apps.json";

    struct Case {
        // Serves both as the address set for the box and as the trace shown when a case fails.
        std::string url;
        std::string error;  // the whole line, or its start when `prefixOnly`
        bool prefixOnly = false;
    };
    const std::vector<Case> cases = {
        {server.Url("/none.json"),
         "Error: HTTP GET " + server.Url("/none.json") + ": the server answered with status 404"},
        {server.Url("/slow.json"),
         "Error: HTTP GET " + server.Url("/slow.json") +
             ": timed out before the answer was complete (limit 1 s for the whole download)"},
        {server.Url("/big.json"), "Error: HTTP GET " + server.Url("/big.json") +
                                      ": the answer is larger than the limit of 65536 bytes"},
        {server.Url("/big-chunked.json"), "Error: HTTP GET " + server.Url("/big-chunked.json") +
                                              ": the answer is larger than the limit of 65536 bytes"},
        {server.Url("/html.json"), "Error: HTTP GET " + server.Url("/html.json") + ": not JSON (", true},
        {server.Url("/empty.json"), "Error: HTTP GET " + server.Url("/empty.json") + ": not JSON", true},
        {server.Url("/deep.json"),
         "Error: HTTP GET " + server.Url("/deep.json") + ": JSON nested deeper than 32 levels"},
        {server.Url("/array.json"), "Error: Could not parse data. HTTP GET " + server.Url("/array.json") +
                                        ": the file holds a JSON array, not an object"},
        {server.Url("/shape.json"), "Error: HTTP GET " + server.Url("/shape.json") +
                                        ": apps[0].packageId is a JSON number, not a string"},
        {closed, "Error: HTTP GET " + closed + ": ", true},
        {"ftp://127.0.0.1/apps.json",
         "Error: HTTP GET ftp://127.0.0.1/apps.json: only http and https addresses are allowed, not "
         "\"ftp:\""},
    };
    // The cases share one world without a reset in between. That works because a failed file
    // leaves no app list behind, so the box of the next case downloads again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        world.log.ClearEntries();
        settings().fileUrl = c.url;
        LoadBoxes({BoxCopy("Promo")});
        cp::CrossPromotion* box = Box();
        ASSERT_GE(StepUntil([&] { return world.log.ErrorCount() > 0; }), 0);
        // Further frames after the first error, to catch a box that reports the same failure twice
        // or tries again at once.
        world.RunFrames(30);
        const std::vector<std::string> errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << AllErrors();
        if (c.prefixOnly)
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
        else
            EXPECT_EQ(errors[0], c.error);
        EXPECT_TRUE(IsLoading(*box));
        // An empty optional means that no file has been read; a held list, even an empty one,
        // would let later boxes start without downloading.
        EXPECT_FALSE(shared().appsInfo.has_value());
    }
}

TEST_F(CrossPromotionTest, PicturesPastWhatTheBoxesKeepAreRefused) {
    // Room for alpha (64 x 48) and this game's own (32 x 32), not for beta's 640 x 480 on top.
    settings().keptPictureBytes = 64 * 48 * 4 + 32 * 32 * 4;
    settings().fileUrl = server.Url("/apps.json");
    LoadBoxes({BoxCopy("Promo")});
    // Four bytes a pixel: 64 x 48 x 4 = 12288 and 32 x 32 x 4 = 4096 make 16384, the 16 KiB in the
    // message. Beta's reply is delayed, so the budget is already full when its 640 x 480 picture
    // arrives.
    ASSERT_GE(StepUntil([&] { return world.log.ErrorCount() == 1; }), 0);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Error: Texture is NULL. HTTP GET " + server.Url("/b.jpg") +
                                       ": the boxes keep 16 KiB of pictures already; one more of 640x480 "
                                       "pixels would pass the limit of 16 KiB"});
    EXPECT_EQ(shared().fetchedImagesCount, 2);
    // Equal, not below: a picture that exactly fills the budget is still accepted.
    EXPECT_EQ(shared().keptPictureBytes, settings().keptPictureBytes);
}

TEST_F(CrossPromotionTest, AFailedPictureIsLeftOutAndTheOthersShow) {
    server.Route("/broken.png", Reply::Ok("This text file only has a picture's name."));
    server.Route("/huge.png", Reply::Ok(nettest::PngHeader(100000, 100000)));
    // A valid header on a body one byte past the download limit, so the client has to stop it
    // before the picture is examined.
    server.Route("/fat.png", Reply::Ok(nettest::PngHeader(10, 10, net::k_PictureBytes + 1)));
    // Signature, IHDR and a text chunk two bytes short: the decoder would read past the end for ever.
    const std::string whole = nettest::PngHeader(10, 10);
    // The first 33 bytes are the 8 of the signature and the 25 of the IHDR chunk. A text chunk
    // with 3 bytes of data takes 15 more, and the next line cuts it to 13, which is why the
    // message names byte 33.
    std::string cut = whole.substr(0, 33) + Text(testsupport::PngChunk("tEXt", testsupport::Bytes(3, 'x')));
    cut.resize(cut.size() - 2);
    server.Route("/cut.png", Reply::Ok(cut));
    // Whole in its structure, but its image data is far too short for its size.
    server.Route("/empty.png", Reply::Ok(whole));
    // A few hundred bytes that would decode to 64 MiB.
    server.Route("/wide.jpg", Reply::Ok(nettest::JpegHeader(4096, 4096)));
    // Its delay goes past the 1 s limit for pictures, so it ends as a timeout and the content does
    // not matter.
    Reply slow = Reply::Ok(nettest::PngHeader(10, 10));
    slow.delaySeconds = 3.0;
    server.Route("/slow.png", slow);
    server.Route("/pictures.json", Reply::Ok(AppsFile({{"com.vantrel.broken", "/broken.png", "https://s/1"},
                                                       {"com.vantrel.missing", "/none.png", "https://s/2"},
                                                       {"com.vantrel.huge", "/huge.png", "https://s/3"},
                                                       {"com.vantrel.fat", "/fat.png", "https://s/4"},
                                                       {"com.vantrel.slow", "/slow.png", "https://s/5"},
                                                       {"com.vantrel.cut", "/cut.png", "https://s/7"},
                                                       {"com.vantrel.empty", "/empty.png", "https://s/8"},
                                                       {"com.vantrel.wide", "/wide.jpg", "https://s/9"},
                                                       {"com.vantrel.alpha", "/a.png", "https://s/6"}})));
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/pictures.json")}})});
    cp::CrossPromotion* box = Box();
    // Nine apps are listed: eight must fail with one error each and alpha alone must arrive.
    // Waiting for both counts means no download is still open when the lines are compared.
    ASSERT_GE(StepUntil([&] { return world.log.ErrorCount() == 8 && shared().fetchedImagesCount == 1; }), 0);
    world.RunFrames(30);

    const std::vector<std::string> lines = Errors();
    // The downloads finish in an order that depends on the network, so the lines are compared as a
    // set.
    const std::set<std::string> errors(lines.begin(), lines.end());
    // "Texture is NULL" marks answers that arrived but gave no usable picture; a bad status, an
    // answer that is too large or a timeout is reported as a plain HTTP error.
    const std::set<std::string> expected = {
        "Error: Texture is NULL. HTTP GET " + server.Url("/broken.png") +
            ": not a PNG or JPEG picture (or its header is cut short or gives no size)",
        "Error: HTTP GET " + server.Url("/none.png") + ": the server answered with status 404",
        "Error: Texture is NULL. HTTP GET " + server.Url("/huge.png") +
            ": PNG picture of 100000x100000 pixels is larger than the limit of 1024x1024",
        "Error: Texture is NULL. HTTP GET " + server.Url("/cut.png") +
            ": PNG tEXt chunk at byte 33 is cut short",
        "Error: Texture is NULL. HTTP GET " + server.Url("/empty.png") + ": " + DecodeError(whole),
        "Error: Texture is NULL. HTTP GET " + server.Url("/wide.jpg") +
            ": JPEG picture of 4096x4096 pixels is larger than the limit of 1024x1024",
        "Error: HTTP GET " + server.Url("/fat.png") +
            ": the answer is larger than the limit of 2097152 bytes",
        "Error: HTTP GET " + server.Url("/slow.png") +
            ": timed out before the answer was complete (limit 1 s for the whole download)",
    };
    EXPECT_EQ(errors, expected);
    ASSERT_EQ(shared().appsToShow.size(), 1u);
    EXPECT_EQ(shared().appsToShow[0]->packageId, "com.vantrel.alpha");
    EXPECT_EQ(shared().fetchedImagesCount, 1);
    EXPECT_TRUE(box->IsSlideShowRunning());
    EXPECT_EQ(box->appIconImg->texture, shared().appsToShow[0]->Image());
    // Past the 5 s change. With a single app the position wraps to that same app, so the number
    // stays 1.
    world.RunSeconds(5.5);
    EXPECT_EQ(box->appNumberTxt->text, "1") << "the one app that arrived, again";
}

TEST_F(CrossPromotionTest, ABoxActivatedAgainAfterAFailedPictureDownloadsAgainAndStillShows) {
    server.Route("/broken.png", Reply::Ok("not a picture"));
    server.Route("/half.json",
                 Reply::Ok(AppsFile({{"com.vantrel.alpha", "/a.png", "https://s/alpha"},
                                     {"com.vantrel.broken", "/broken.png", "https://s/broken"}})));
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/half.json")}})});
    cp::CrossPromotion* box = Box();
    // The file lists two apps but just one picture has arrived, so the kept state is incomplete
    // and must not be reused.
    ASSERT_GE(StepUntil([&] { return world.log.ErrorCount() == 1 && shared().fetchedImagesCount == 1; }), 0);

    // One of the two pictures is missing, so the next activation downloads everything again.
    box->gameObject().SetActive(false);
    box->gameObject().SetActive(true);
    EXPECT_TRUE(IsLoading(*box));
    // Both counts carry on from the first activation: alpha raises the fetched pictures from 1 to
    // 2, and the broken one adds the second error line.
    ASSERT_GE(StepUntil([&] { return world.log.ErrorCount() == 2 && shared().fetchedImagesCount == 2; }), 0);
    EXPECT_EQ(server.Hits("/half.json"), 2);
    ASSERT_EQ(shared().appsToShow.size(), 2u) << "alpha appended again";
    EXPECT_TRUE(box->IsSlideShowRunning()) << "the first picture of this activation starts its slideshow";
    EXPECT_FALSE(box->loadingBar->ActiveSelf());
    EXPECT_EQ(box->appNumberTxt->text, "1") << "the second alpha shows the first one's number";
    EXPECT_EQ(shared().appsToShow[1]->Image(), shared().appsToShow[0]->Image()) << "one picture for both";

    // Now two pictures of a two-app file have arrived: the next activation reuses them.
    box->gameObject().SetActive(false);
    box->gameObject().SetActive(true);
    EXPECT_TRUE(box->IsSlideShowRunning());
    world.RunFrames(10);
    // Still two requests: the count of 2 matches the two apps of the file, so the box takes the
    // kept state as complete, although both pictures are alpha's.
    EXPECT_EQ(server.Hits("/half.json"), 2);
}

TEST_F(CrossPromotionTest, AFileOfOnlyThisGameOrOfNoAppsKeepsTheLoadingIndicator) {
    // Gives this game the package name used in /self.json, so the single app of that file is the
    // one to be left out.
    ASSERT_TRUE(device->SetPackageIdentifier("com.vantrel.mission"));
    server.Route("/self.json", Reply::Ok(AppsFile({{"com.vantrel.mission", "/self.png", "https://s/self"}})));
    server.Route("/none.json", Reply::Ok(R"({"apps": []})"));
    for (const std::string file : {"/self.json", "/none.json"}) {
        SCOPED_TRACE(file);
        // Each file needs a fresh start; the list held from the first would keep the second from
        // being requested.
        cp::CrossPromotion::ResetSharedState(world);
        LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url(file)}})});
        cp::CrossPromotion* box = Box();
        // The list is tested first because the empty file expects 0 pictures, a count that already
        // holds before anything has arrived. It also keeps size() from being called on an empty
        // optional.
        ASSERT_GE(StepUntil([&] {
                      return shared().appsInfo &&
                             shared().fetchedImagesCount == int(shared().appsInfo->size());
                  }),
                  0);
        // Longer than the 5 s between two apps, so a slideshow started by mistake would have had
        // its first change by now.
        world.RunSeconds(6.0);
        EXPECT_TRUE(IsLoading(*box));
        EXPECT_FALSE(box->IsSlideShowRunning());
        EXPECT_TRUE(shared().appsToShow.empty());

        // Everything of the file has arrived, so the next activation starts at once, with nothing.
        box->gameObject().SetActive(false);
        box->gameObject().SetActive(true);
        world.RunSeconds(6.0);
        EXPECT_TRUE(IsLoading(*box));
        // One request for two activations: a file with nothing to show is still complete and is
        // not downloaded again.
        EXPECT_EQ(server.Hits(file), 1);
    }
    EXPECT_EQ(server.Hits("/self.png"), 1) << "its picture is still fetched";
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(CrossPromotionTest, LaterBoxesStartAtOnceFromTheKeptStateAndShareThePosition) {
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/apps.json")}})});
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    // The shared index names the app to show next. Alpha at index 0 is on display, so it stands at
    // 1.
    EXPECT_EQ(shared().currentAppIdx, 1) << "alpha shown";

    // Another scene with two boxes, one each side of the centre.
    const json url = {{"CrossPromotion.fileUrl", server.Url("/apps.json")}};
    // The copy is anchored to the left edge of the canvas, while "Right" keeps the template's
    // place. The side decides which way the picture slides in.
    json left = url;
    left["RectTransform.anchorMin"] = {0, 0.5};
    left["RectTransform.anchorMax"] = {0, 0.5};
    left["RectTransform.pivot"] = {0, 0.5};
    left["RectTransform.anchoredPosition"] = {60, 0};
    LoadBoxes({BoxCopy("Left", left), BoxCopy("Right", url)}, "Shop");
    cp::CrossPromotion* l = Box("Left");
    cp::CrossPromotion* r = Box("Right");
    ASSERT_TRUE(l && r);
    // Tested before a frame is stepped, so the start cannot have come from a download.
    EXPECT_TRUE(l->IsSlideShowRunning() && r->IsSlideShowRunning()) << "started inside the load";
    EXPECT_FALSE(l->loadingBar->ActiveSelf());
    // Left wakes first and takes index 1, beta, which wraps the index to 0. Right then takes alpha
    // and moves it back to 1.
    EXPECT_EQ(l->appNumberTxt->text, "2") << "continues after the first box's alpha";
    EXPECT_EQ(r->appNumberTxt->text, "1") << "the shared position went round";
    // The animators need a frame to enter the state they were asked for.
    world.Step();
    EXPECT_EQ(l->appImgAnimator->CurrentStateName(), "SlideRight") << "left of the centre";
    EXPECT_EQ(r->appImgAnimator->CurrentStateName(), "SlideLeft");
    EXPECT_EQ(server.Hits("/apps.json"), 1);

    // Just past one change for both boxes. Each change takes the shared index and moves it on, so
    // left gets index 1 and right index 0 again: with two boxes and two apps, each keeps its app.
    world.RunSeconds(5.05);
    EXPECT_EQ(l->appNumberTxt->text, "2") << "left took beta, so right's turn went to the next";
    EXPECT_EQ(r->appNumberTxt->text, "1");

    // Drops the held list and pictures, so this box has to behave like the first one of a run.
    cp::CrossPromotion::ResetSharedState(world);
    LoadBoxes({BoxCopy("Promo", url)});
    EXPECT_TRUE(IsLoading(*Box()));
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    EXPECT_EQ(server.Hits("/apps.json"), 2) << "a new run downloads again";
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(CrossPromotionTest, ABoxDeactivatedWhileDownloadingDropsTheDownload) {
    Reply slow = Reply::Ok(AppsFile({{"com.vantrel.alpha", "/a.png", "https://s/alpha"}}));
    slow.delaySeconds = 1.0;
    server.Route("/slow.json", slow);
    // Raised above the 1 s delay of the reply, so that a vanished request is due to the box being
    // switched off and not to the time limit.
    settings().dataFileLimits.totalSeconds = 5.0;
    LoadBoxes({BoxCopy("Promo", {{"CrossPromotion.fileUrl", server.Url("/slow.json")}})});
    cp::CrossPromotion* box = Box();
    // A few frames are enough to send the request, and far too short for the delayed answer to
    // arrive.
    world.RunFrames(3);
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 1u);
    box->gameObject().SetActive(false);
    world.RunFrames(2);
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 0u) << "aborted with its sequence";
    // The server delays in wall-clock time, which stepping frames quickly does not use up, so the
    // thread itself has to wait until the answer would have come.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the server's answer
    world.RunFrames(30);
    EXPECT_FALSE(shared().appsInfo.has_value());
    // Had the data file been read after all, the box would have gone on to ask for alpha's
    // picture.
    EXPECT_EQ(server.Hits("/a.png"), 0);
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(CrossPromotionTest, WithoutAnAddressTheBoxSaysSoOnceAndKeepsLoading) {
    // Neither the settings nor the template holds an address here. Two boxes are loaded to show
    // that the message comes once for both and not once for each.
    LoadBoxes({BoxCopy("Promo"), BoxCopy("Other")});
    world.RunFrames(10);
    EXPECT_TRUE(IsLoading(*Box("Promo")));
    int lines = 0;
    for (const auto& e : world.log.Entries())
        if (e.text.find("no address for the data file") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(world.log.ErrorCount(), 0) << "the shipped template loads and wires cleanly";
    // No request may have been started with an empty address.
    EXPECT_EQ(net::HttpClient::Of(world).ActiveCount(), 0u);
}

TEST_F(CrossPromotionTest, ABoxWithoutItsPartsSaysWhichAndStillRuns) {
    engine::GameObject* go = world.CreateGameObject("Bare");
    // The address must be in place before the box wakes; setting it on an active object would come
    // too late for the first download.
    go->SetActive(false);
    go->AddComponent<cp::CrossPromotion>()->fileUrl = server.Url("/apps.json");
    go->SetActive(true);
    // The missing parts are named together in one line, written during activation, and not with
    // one error for each.
    ASSERT_EQ(world.log.ErrorCount(), 1);
    EXPECT_TRUE(
        world.log.Contains("CrossPromotion on /Bare: missing promoBox, appImg, appNumberHolder, "
                           "appNumberTxt, downloadBtn, loadingBar",
                           true));
    ASSERT_GE(StepUntil([&] { return shared().fetchedImagesCount == 3; }), 0);
    auto* box = go->GetComponent<cp::CrossPromotion>();
    EXPECT_TRUE(box->IsSlideShowRunning());
    world.RunSeconds(11.0);
    // Alpha at the start leaves the index at 1, beta at 5 s takes it to 0 and alpha at 10 s back
    // to 1. Eleven seconds cover both changes, and the box has to get through them without a
    // picture or number to update.
    EXPECT_EQ(shared().currentAppIdx, 1) << "went round twice";
    // Still the one line from the activation: the later changes must not report the absent parts
    // again.
    EXPECT_EQ(world.log.ErrorCount(), 1);
}

}  // namespace
