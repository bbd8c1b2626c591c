// The device service over the recording back end: what reaches the back end, what is refused and
// how the refusal is logged, and the per-frame state the game reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Install.h"
#include "platform/device/RecordingBackend.h"
#include "platform/engine/World.h"

namespace {

using device::Device;

class DeviceTest : public testing::Test {
protected:
    DeviceTest() {
        world.log.SetCapture(true);
        world.log.SetEcho(false);
        dev = &device::Install(world);
        rec = dev->Recorder();
    }

    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& e : world.log.Entries())
            if (e.isError) out.push_back(e.text);
        return out;
    }

    engine::World world;
    Device* dev = nullptr;
    device::RecordingBackend* rec = nullptr;
};

TEST_F(DeviceTest, InstallKeepsTheServiceWithARecordingBackEnd) {
    EXPECT_EQ(world.GetService<Device>(), dev);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(&dev->GetBackend(), rec);
}

TEST_F(DeviceTest, GoodAddressesReachTheBackEndUnchangedApartFromTheSchemeCase) {
    const std::vector<std::string> given = {
        "https://example.com/games",
        "HTTP://Example.com:8080/a?b=c#d",
        "https://example.com/x;touch$IFS/tmp/pwned&(id)'q'*?a=1&b=$HOME",
    };
    for (const std::string& url : given) EXPECT_TRUE(dev->OpenURL(url)) << url;
    EXPECT_EQ(rec->Opened(), (std::vector<std::string>{
                                 "https://example.com/games",
                                 "http://Example.com:8080/a?b=c#d",
                                 "https://example.com/x;touch$IFS/tmp/pwned&(id)'q'*?a=1&b=$HOME",
                             }));
    EXPECT_TRUE(rec->RefusedUrls().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DeviceTest, RefusalIsOneEscapedLineNamingTheAddressAndTheReason) {
    struct Case {
        std::string url;
        std::string shown;   // how the address appears in the line
        std::string reason;  // fragment of the reason
    };
    const Case cases[] = {
        {"file:///etc/passwd", "\"file:///etc/passwd\"", "scheme \"file\" is not allowed"},
        {"javascript:alert(1)", "\"javascript:alert(1)\"", "scheme \"javascript\""},
        {"ftp://example.com/", "\"ftp://example.com/\"", "scheme \"ftp\""},
        {"http://", "\"http://\"", "no host"},
        {"https://example.com/a b", "\"https://example.com/a b\"", "space"},
        {"https://example.com/\nDevice: opened https://evil.example",
         "\"https://example.com/\\x0ADevice: opened", "control character"},
        {"https://good.example@evil.example", "\"https://good.example@evil.example\"", "user name"},
        {"https://example.com/`reboot`", "\"https://example.com/`reboot`\"", "character '`'"},
        {"https://example.com/\"quoted\"", "\"https://example.com/\\\"quoted\\\"\"", "character '\"'"},
        {"https://example.com/\xC3\xBC", "\"https://example.com/\\xC3\\xBC\"", "non-ASCII"},
        {"", "\"\"", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.url));
        world.log.ClearEntries();
        rec->Clear();
        EXPECT_FALSE(dev->OpenURL(c.url));
        EXPECT_TRUE(rec->Opened().empty());
        ASSERT_EQ(rec->RefusedUrls().size(), 1u);
        EXPECT_EQ(rec->RefusedUrls()[0].url, c.url);
        EXPECT_NE(rec->RefusedUrls()[0].reason.find(c.reason), std::string::npos);

        ASSERT_EQ(world.log.Entries().size(), 1u);
        const std::string& line = world.log.Entries()[0].text;
        EXPECT_TRUE(world.log.Entries()[0].isError);
        EXPECT_EQ(line.rfind("Device: refused to open ", 0), 0u) << line;
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        for (char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << line;
    }
}

TEST_F(DeviceTest, VeryLongInputIsRefusedWithAShortLine) {
    const std::string url = "https://example.com/" + std::string(100000, 'a');
    EXPECT_FALSE(dev->OpenURL(url));
    EXPECT_TRUE(rec->Opened().empty());
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(errors[0].size(), 400u) << errors[0];
    EXPECT_NE(errors[0].find("(100020 bytes)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("100020 characters long"), std::string::npos) << errors[0];
}

TEST_F(DeviceTest, StorePageCarriesThePackageIdentifier) {
    EXPECT_EQ(dev->PackageIdentifier(), "com.example.missionfps");
    EXPECT_EQ(dev->StorePageUrl(), "https://play.google.com/store/apps/details?id=com.example.missionfps");

    EXPECT_TRUE(dev->SetPackageIdentifier("org.Other_Maker.game2"));
    EXPECT_EQ(dev->PackageIdentifier(), "org.Other_Maker.game2");
    EXPECT_TRUE(dev->OpenStorePage());
    EXPECT_EQ(rec->Opened(), std::vector<std::string>{
                                 "https://play.google.com/store/apps/details?id=org.Other_Maker.game2"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DeviceTest, MalformedPackageIdentifiersAreRefusedAndTheOldOneKept) {
    const std::string bad[] = {
        "",
        "missionfps",
        "com..example",
        ".com.example",
        "com.example.",
        "1com.example",
        "com.1example",
        "com.example.game&x=1",
        "com.ex ample",
        "com.example.game\n",
        "com.example-game.x",
        "com.\xC3\xA9.x",
        "a." + std::string(254, 'b'),
    };
    for (const std::string& id : bad) {
        SCOPED_TRACE(testing::PrintToString(id));
        world.log.ClearEntries();
        EXPECT_FALSE(dev->SetPackageIdentifier(id));
        EXPECT_EQ(dev->PackageIdentifier(), "com.example.missionfps");
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("refused the package identifier"), std::string::npos);
    }
    EXPECT_TRUE(dev->SetPackageIdentifier("a." + std::string(253, 'b')));  // 255 in all
}

TEST_F(DeviceTest, QuitIsRequestedAndRecorded) {
    EXPECT_FALSE(dev->IsQuitRequested());
    dev->Quit();
    EXPECT_TRUE(dev->IsQuitRequested());
    world.Step();
    EXPECT_TRUE(dev->IsQuitRequested());  // stays until the loop ends
    dev->Quit();
    EXPECT_EQ(rec->QuitRequests(), 2);
}

TEST_F(DeviceTest, BackKeyIsDownForOneFrameFromEitherSource) {
    EXPECT_FALSE(dev->IsBackPressed());

    world.input.Press(engine::Key::Escape);
    EXPECT_FALSE(dev->IsBackPressed());  // applied with the next frame
    world.Step();
    EXPECT_TRUE(dev->IsBackPressed());
    world.Step();
    EXPECT_FALSE(dev->IsBackPressed());  // still held, but it went down a frame ago
    world.input.Release(engine::Key::Escape);
    world.Step();

    rec->PressBack();
    world.Step();
    EXPECT_TRUE(dev->IsBackPressed());
    world.Step();
    EXPECT_FALSE(dev->IsBackPressed());

    // Read where game code reads it: a component's Update sees the press of its frame.
    std::vector<std::int64_t> seenAt;
    world.AddFrameHook(engine::FramePhase::Navigation, [&] {
        if (dev->IsBackPressed()) seenAt.push_back(world.time.FrameCount());
    });
    rec->PressBack();
    world.Step();
    const std::int64_t frame = world.time.FrameCount();
    world.RunFrames(3);
    EXPECT_EQ(seenAt, std::vector<std::int64_t>{frame});
}

TEST_F(DeviceTest, KeyboardKeysComeFromTheWorldsInput) {
    world.input.Press(engine::Key::Num3);
    world.Step();
    EXPECT_TRUE(dev->GetKeyDown(engine::Key::Num3));
    EXPECT_TRUE(dev->GetKey(engine::Key::Num3));
    EXPECT_FALSE(dev->GetKey(engine::Key::Num4));
    EXPECT_FALSE(dev->IsBackPressed());
    world.Step();
    EXPECT_FALSE(dev->GetKeyDown(engine::Key::Num3));
    EXPECT_TRUE(dev->GetKey(engine::Key::Num3));
    world.input.Release(engine::Key::Num3);
    world.Step();
    EXPECT_TRUE(dev->GetKeyUp(engine::Key::Num3));
    EXPECT_FALSE(dev->GetKey(engine::Key::Num3));
}

TEST_F(DeviceTest, SleepTimeOutIsStoredAndRecordedAndBadValuesRefused) {
    EXPECT_EQ(dev->SleepTimeout(), Device::kSystemSleepSetting);
    EXPECT_TRUE(dev->SetSleepTimeout(Device::kNeverSleep));
    EXPECT_EQ(dev->SleepTimeout(), -1);
    EXPECT_TRUE(dev->SetSleepTimeout(Device::kNeverSleep));
    EXPECT_TRUE(dev->SetSleepTimeout(30));
    for (int bad : {0, -3, -1000}) {
        EXPECT_FALSE(dev->SetSleepTimeout(bad)) << bad;
        EXPECT_EQ(dev->SleepTimeout(), 30);
    }
    EXPECT_TRUE(dev->SetSleepTimeout(Device::kSystemSleepSetting));
    EXPECT_EQ(rec->SleepTimeouts(), (std::vector<int>{-1, -1, 30, -2}));
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(DeviceTest, ScreenSizeDefaultsToFullHdAndRefusesEmptySizes) {
    EXPECT_EQ(dev->ScreenWidth(), 1920);
    EXPECT_EQ(dev->ScreenHeight(), 1080);
    EXPECT_TRUE(dev->SetScreenSize(800, 600));
    EXPECT_FALSE(dev->SetScreenSize(0, 600));
    EXPECT_FALSE(dev->SetScreenSize(800, -1));
    EXPECT_EQ(dev->ScreenWidth(), 800);
    EXPECT_EQ(dev->ScreenHeight(), 600);
    EXPECT_EQ(Errors().size(), 2u);
}

/// Counts the calls the service makes on it, and outlives nothing: the device owns it.
class CountingBackend : public device::DeviceBackend {
public:
    explicit CountingBackend(int& polls) : polls(polls) {}
    engine::Result<void> Open(const std::string&) override {
        return engine::Result<void>::Fail("the system has no browser");
    }
    void Poll() override { ++polls; }

private:
    int& polls;
};

TEST_F(DeviceTest, ReplacingTheServiceStopsTheOldOnesFrameWork) {
    int oldPolls = 0;
    int newPolls = 0;
    device::Install(world, std::make_unique<CountingBackend>(oldPolls));
    world.RunFrames(2);
    EXPECT_EQ(oldPolls, 2);

    Device& replaced = device::Install(world, std::make_unique<CountingBackend>(newPolls));
    EXPECT_EQ(world.GetService<Device>(), &replaced);
    world.RunFrames(3);  // the old device is gone: its hooks must not run
    EXPECT_EQ(oldPolls, 2);
    EXPECT_EQ(newPolls, 3);

    // A back end that cannot open reports it in one line naming the address.
    world.log.ClearEntries();
    EXPECT_FALSE(replaced.OpenURL("https://example.com/"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Device: could not open \"https://example.com/\": the system has no browser");
    EXPECT_EQ(replaced.Recorder(), nullptr);
}

TEST(DeviceService, NullBackEndMeansRecording) {
    engine::World world;
    Device dev(world, nullptr);
    ASSERT_NE(dev.Recorder(), nullptr);
    EXPECT_TRUE(dev.OpenURL("https://example.com"));
    EXPECT_EQ(dev.Recorder()->Opened().size(), 1u);
}

}  // namespace
