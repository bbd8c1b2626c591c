/*
 * Drives the main menu and its settings panel as a player does, with taps, back-key presses and
 * drags, and checks what reaches the world, the settings store, the ad network, the recording
 * device and the sound. A fixture loads the menu scene before each test; a second one derived from
 * it opens the panel on demand and keeps a pointer to it. Input takes effect in the world step
 * that follows it, so checks come after a step. Rebuilding the world on the same settings file
 * stands for a restart of the game, and leaves earlier pointers into the old world unusable.
 */
#include "MenuTestSupport.h"
#include "menus/MainMenu.h"
#include "menus/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Text.h"

namespace {

using menus::MainMenu;
using menus::PopupHandler;

// Each test begins one frame into the main menu, the frame in which the scene's start code runs.
// State read later therefore already includes whatever the menu does on opening.
class MainMenuTest : public menus_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Must come before Load: the menu itself has to bring the speed back to 1, and the first
        // test checks that it does.
        world->time.SetTimeScale(0.0f);  // as a finished mission leaves it
        Load("MainMenu");
        menu = world->FindObjectOfType<MainMenu>();
        // A fatal failure here makes gtest skip the test body, so the tests may use menu without
        // checking it again.
        ASSERT_TRUE(menu);
    }
    // Goes through menu on each call, so it is valid only while the menu found in SetUp is alive.
    PopupHandler* ExitPopup() { return menu->exitPopupHandler.Get(); }
    // The last page the device was asked to open, or an empty string when none was. Refused
    // addresses are recorded elsewhere and do not show here.
    std::string Opened() const {
        return dev->Recorder()->Opened().empty() ? "" : dev->Recorder()->Opened().back();
    }

    // Set once in SetUp and not refreshed by a later Load or MakeWorld, so a test that calls
    // either must look the menu up again before using it.
    MainMenu* menu = nullptr;
};

TEST_F(MainMenuTest, StartsAtNormalSpeedWithTheExitConfirmationHiddenAndTheScreenAwake) {
    EXPECT_EQ(world->time.TimeScale(), 1.0f);
    ASSERT_TRUE(ExitPopup());
    // The menu holds two references, to the popup's object and to its handler, and both must lead
    // to the same popup.
    EXPECT_EQ(menu->exitPopup.Get(), &ExitPopup()->gameObject());
    EXPECT_FALSE(ExitPopup()->IsVisible());
    EXPECT_FALSE(ExitPopup()->gameObject().ActiveSelf());
    EXPECT_EQ(ExitPopup()->headingTxt->text, "EXIT");
    EXPECT_EQ(ExitPopup()->msgTxt->text, "Do you really want to leave the game?");
    // The question is answered with its two buttons, so the separate close button stays off.
    EXPECT_FALSE(ExitPopup()->closeBtn->gameObject().ActiveSelf());
    EXPECT_EQ(ExitPopup()->positiveBtnTxt->text, "YES") << "labels stay as the template has them";
    // Comparing the whole list also checks that the timeout was set exactly once.
    EXPECT_EQ(dev->Recorder()->SleepTimeouts(), std::vector<int>{device::Device::kNeverSleep});
    // Missing references in the scene would show up as logged errors; on failure the last log
    // entry is printed, with a guard because back() on an empty list is undefined.
    EXPECT_EQ(world->log.ErrorCount(), 0)
        << (world->log.Entries().empty() ? "" : world->log.Entries().back().text);
}

TEST_F(MainMenuTest, AsksForTheBannerOneGameSecondAfterStart) {
    // The first frame ran the start; 59 more make 1 second less one frame.
    world->RunFrames(58);
    // Load ran one frame and 58 more make 59, just short of the second. The two frames below bring
    // it to 61, which leaves a frame of slack for rounding in the summed frame times.
    EXPECT_EQ(sdk->CallCount("DisplayBanner"), 0);
    world->RunFrames(2);
    EXPECT_EQ(sdk->CallCount("DisplayBanner"), 1);
}

TEST_F(MainMenuTest, TheBannerGoesWhileTheSettingsPanelIsOpenAndComesBackWhenItCloses) {
    world->RunFrames(60);
    ASSERT_EQ(sdk->CallCount("DisplayBanner"), 1);
    ASSERT_TRUE(sdk->IsBannerVisible());
    // Counted relative to this point, because the check is about the one call that opening the
    // panel adds, whatever came before.
    const int hidden = sdk->CallCount("HideBanner");
    Click("/Canvas/SettingsBtn");
    EXPECT_EQ(sdk->CallCount("HideBanner"), hidden + 1);
    EXPECT_FALSE(sdk->IsBannerVisible());
    Click("/SettingsPanel/Panel/DoneBtn");
    EXPECT_EQ(sdk->CallCount("DisplayBanner"), 2);
    EXPECT_TRUE(sdk->IsBannerVisible());

    // Opened before the banner's first showing: the delayed showing waits for the panel to close.
    Load("MainMenu");
    // Loading the scene again keeps the same world and ad network, so the call count runs on from
    // the first half and has to be read afresh.
    const int shown = sdk->CallCount("DisplayBanner");
    Click("/Canvas/SettingsBtn");
    // 90 frames are well past the 60 after which the banner would otherwise be asked for, so an
    // unchanged count means the open panel held it back.
    world->RunFrames(90);
    EXPECT_EQ(sdk->CallCount("DisplayBanner"), shown);
    Click("/SettingsPanel/Panel/DoneBtn");
    EXPECT_EQ(sdk->CallCount("DisplayBanner"), shown + 1);
}

TEST_F(MainMenuTest, PlayGoesToLevelSelectionAfterTheClick) {
    const int before = Clicks();
    // One tap and its single step cover both the click sound and the scene change. The sound
    // record belongs to the world, not the scene, so the click can still be counted afterwards.
    Click("/Canvas/PlayBtn");
    EXPECT_EQ(SceneName(), "LevelSelection");
    EXPECT_EQ(Clicks(), before + 1);
}

TEST_F(MainMenuTest, BackKeyTogglesTheExitConfirmationWhoseAnswersHideItOrQuit) {
    // The popup goes through open, closed by key, open, answered no, open, answered yes. Each
    // press needs its own step before its effect can be checked.
    dev->Recorder()->PressBack();
    world->Step();
    EXPECT_TRUE(ExitPopup()->IsVisible());
    EXPECT_TRUE(Shown("/Popup/Panel"));

    world->input.Press(engine::Key::Escape);  // the keyboard's Escape is the back key too
    world->Step();
    // Released before the next press so that the key does not stay held during the steps that
    // follow.
    world->input.Release(engine::Key::Escape);
    EXPECT_FALSE(ExitPopup()->IsVisible());
    EXPECT_FALSE(Shown("/Popup"));

    dev->Recorder()->PressBack();
    world->Step();
    // Read once the popup is up, so that the difference of one covers the answer button alone.
    int clicks = Clicks();
    Click("/Popup/Panel/NegativeBtn");
    EXPECT_FALSE(ExitPopup()->IsVisible());
    EXPECT_EQ(Clicks(), clicks + 1);
    // Checked before the yes answer below, which proves that the single request counted there
    // comes from that button.
    EXPECT_EQ(dev->Recorder()->QuitRequests(), 0);

    dev->Recorder()->PressBack();
    world->Step();
    clicks = Clicks();
    Click("/Popup/Panel/PositiveBtn");
    EXPECT_EQ(dev->Recorder()->QuitRequests(), 1);
    EXPECT_TRUE(dev->IsQuitRequested());
    EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(MainMenuTest, TheExitQuestionKeepsTapsFromTheMenuBeneath) {
    dev->Recorder()->PressBack();
    world->Step();
    ASSERT_TRUE(ExitPopup()->IsVisible());
    // Taps go through the event system to whatever lies on top at that spot, so the popup receives
    // them. The play button comes last because a tap that got through would change the scene.
    for (const char* beneath : {"/Canvas/RateUsBtn", "/Canvas/MoreGamesBtn", "/Canvas/PlayBtn"})
        Click(beneath);
    EXPECT_EQ(Opened(), "") << "no page opened under the popup";
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_TRUE(ExitPopup()->IsVisible());

    Click("/Popup/Panel/NegativeBtn");  // hidden again, the menu takes taps as before
    // The positive half of the check: the same button does open a page once the popup is gone, so
    // the silence above was not due to a dead button.
    Click("/Canvas/RateUsBtn");
    EXPECT_NE(Opened(), "");
}

TEST_F(MainMenuTest, RateUsOpensTheStorePageOfThisPackageAndMoreGamesItsLink) {
    Click("/Canvas/RateUsBtn");
    EXPECT_EQ(Opened(), "https://play.google.com/store/apps/details?id=com.example.missionfps");
    // Changed after the menu has started, so the second address can only be right if it is put
    // together at the time of the tap.
    ASSERT_TRUE(dev->SetPackageIdentifier("com.studio.mission_two"));
    Click("/Canvas/RateUsBtn");
    EXPECT_EQ(Opened(), "https://play.google.com/store/apps/details?id=com.studio.mission_two");
    Click("/Canvas/MoreGamesBtn");
    // The first check ties the page to the menu's field, the second to the value the scene ships
    // with.
    EXPECT_EQ(Opened(), menu->moreGamesLink);
    EXPECT_EQ(Opened(), "https://www.example.com/missionfps/more-games");
}

TEST_F(MainMenuTest, AMoreGamesLinkThatIsNoWebAddressIsRefusedWithAMessage) {
    // Only the scheme is wrong here. The tap must end as one refused address and at least one
    // logged error, with no page opened.
    menu->moreGamesLink = "file:///etc/passwd";
    Click("/Canvas/MoreGamesBtn");
    EXPECT_TRUE(dev->Recorder()->Opened().empty());
    EXPECT_EQ(dev->Recorder()->RefusedUrls().size(), 1u);
    EXPECT_GE(world->log.ErrorCount(), 1);
}

// ---- the settings panel ----

class SettingsPanelTest : public MainMenuTest {
protected:
    // Taps the menu's button and looks the new panel up. The lookup takes one panel of that type,
    // so an earlier one must be gone first. A failed ASSERT leaves only this helper, not the
    // calling test.
    void Open() {
        Click("/Canvas/SettingsBtn");
        panel = world->FindObjectOfType<menus::Settings>();
        ASSERT_TRUE(panel);
    }
    // The sensitivity slider only; the volume and field of view sliders are reached through panel.
    // Needs Open first, since it dereferences panel.
    ui::Slider& Slider() { return *panel->aimSensiSlider; }
    // Null until Open, and stale once the panel is closed or destroyed or the world is rebuilt;
    // Open sets it again.
    menus::Settings* panel = nullptr;
};

TEST_F(SettingsPanelTest, FreshInstallationShowsBothSwitchesOnAndTheDefaultSensitivity) {
    Open();
    // Of each pair of buttons the one shown names the current state, so tapping MusicOnBtn turns
    // the music off. The other switches of the panel work the same way.
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/MusicOnBtn"));
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/MusicOffBtn"));
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/SoundOnBtn"));
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/SoundOffBtn"));
    EXPECT_FLOAT_EQ(Slider().Value(), 0.5f) << "the Prefs default of the managers";
    EXPECT_FLOAT_EQ(Slider().MinValue(), panel->minSensi);
    EXPECT_FLOAT_EQ(Slider().MaxValue(), panel->maxSensi);
    // The default has to lie inside the slider's range, or merely showing it would change it.
    EXPECT_LE(panel->minSensi, 0.5f);
    EXPECT_GE(panel->maxSensi, 0.5f);
}

TEST_F(SettingsPanelTest, MusicAndSoundSwitchesMuteStoreAndSwapTheirButtons) {
    Open();
    audio::AudioSource& music = *menus::AudioManager::Instance()->musicSource;
    int clicks = Clicks();
    Click("/SettingsPanel/Panel/MusicOnBtn");
    EXPECT_TRUE(music.mute);
    // The fallback of -1 is neither 0 nor 1, so a switch that was never stored cannot pass for one
    // that was.
    EXPECT_EQ(Store().GetInt("MusicState", -1), 0);
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/MusicOnBtn"));
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/MusicOffBtn"));
    Click("/SettingsPanel/Panel/MusicOffBtn");
    EXPECT_FALSE(music.mute);
    EXPECT_EQ(Store().GetInt("MusicState", -1), 1);
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/MusicOnBtn"));

    Click("/SettingsPanel/Panel/SoundOnBtn");
    // Music is silenced by muting its own source, sound by taking the listener's volume to 0,
    // which is why the two are checked in different places.
    EXPECT_EQ(audio::AudioSystem::Of(*world).ListenerVolume(), 0.0f);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 0);
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/SoundOffBtn"));
    EXPECT_FALSE(music.mute) << "the sound switch leaves the music alone";
    Click("/SettingsPanel/Panel/SoundOffBtn");
    EXPECT_EQ(audio::AudioSystem::Of(*world).ListenerVolume(), 1.0f);
    EXPECT_EQ(Store().GetInt("SoundState", -1), 1);
    // One click per tap, the tap that turns the sound off included.
    EXPECT_EQ(Clicks(), clicks + 4);
}

TEST_F(SettingsPanelTest, StoredSwitchesShowOnTheirOffButtonsWhenThePanelOpens) {
    // Written after the menu has loaded, so the panel passes only if it takes the state at the
    // time it opens.
    Store().SetInt("MusicState", 0);
    Store().SetInt("SoundState", 0);
    Open();
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/MusicOffBtn"));
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/MusicOnBtn"));
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/SoundOffBtn"));
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/SoundOnBtn"));
}

TEST_F(SettingsPanelTest, MovingTheSliderStoresTheSensitivityForTheNextMission) {
    Open();
    // A tap three quarters along the slider's track.
    const ui::Rect r = Slider().GetComponent<ui::RectTransform>()->ScreenRect();
    ui::EventSystem::Of(*world).Click({r.x + 0.75f * r.width, r.y + 0.5f * r.height});
    world->Step();
    // The value is linear along the track: three quarters of the way is the minimum plus 0.75 of
    // the range.
    const float expected = panel->minSensi + 0.75f * (panel->maxSensi - panel->minSensi);
    EXPECT_NEAR(Slider().Value(), expected, 1e-3f);
    EXPECT_FLOAT_EQ(Store().GetFloat("AimSensitivity", -1.0f), Slider().Value());

    // The next start of the game (a new world on the same store) reads it back.
    MakeWorld();
    Load("MainMenu");
    ASSERT_TRUE(state::Prefs::Instance());
    EXPECT_NEAR(state::Prefs::Instance()->AimSensitivity(), expected, 1e-3f);
}

TEST_F(SettingsPanelTest, ADragStoresTheSensitivityOnceWhenTheFingerComesUp) {
    Open();
    // Is -1 when nothing has been stored yet; either way the store must keep this value until the
    // finger comes up.
    const float before = Store().GetFloat("AimSensitivity", -1.0f);
    const ui::Rect r = Slider().GetComponent<ui::RectTransform>()->ScreenRect();
    auto along = [&](float t) { return math::Vector2(r.x + t * r.width, r.y + 0.5f * r.height); };
    ui::EventSystem& es = ui::EventSystem::Of(*world);
    es.PointerDown(along(0.1f));
    world->Step();
    for (int i = 1; i <= 70; ++i) {
        // Runs from 0.1 to 0.9 of the track in 70 steps: step 35 is at 0.5, step 70 at 0.9.
        es.PointerMove(along(0.1f + 0.8f * float(i) / 70.0f));
        world->Step();
        // ASSERT rather than EXPECT, so that a write during the drag stops at the first step that
        // made it instead of reporting every later one too.
        ASSERT_EQ(Store().GetFloat("AimSensitivity", -1.0f), before) << "step " << i << " wrote the save";
    }
    const float dragged = Slider().Value();
    // The slider itself follows the finger all along; only the writing waits.
    EXPECT_NEAR(dragged, panel->minSensi + 0.9f * (panel->maxSensi - panel->minSensi), 1e-3f);
    es.PointerUp(along(0.9f));
    world->Step();
    EXPECT_FLOAT_EQ(Store().GetFloat("AimSensitivity", -1.0f), dragged);

    // A drag that the panel's end cuts short is still kept.
    es.PointerDown(along(0.3f));
    world->Step();
    // Kept in a local because the slider goes away with the panel. No PointerUp follows, so the
    // store can only get this value from the panel's teardown.
    const float cut = Slider().Value();
    world->Destroy(&panel->gameObject());
    world->Step();
    EXPECT_FLOAT_EQ(Store().GetFloat("AimSensitivity", -1.0f), cut);
}

// The stored value goes onto the slider before the range does: a value beyond the template's range
// is limited by it, and the limited value is what gets stored.
TEST_F(SettingsPanelTest, AStoredSensitivityIsShownAndOneBeyondTheRangeIsLimitedAndStored) {
    Store().SetFloat("AimSensitivity", 1.5f);
    Open();
    EXPECT_FLOAT_EQ(Slider().Value(), 1.5f);
    // The first panel must be gone before Open runs again, or the lookup there could return it
    // instead of the new one.
    world->Destroy(Find("/SettingsPanel"));
    world->Step();

    Store().SetFloat("AimSensitivity", 5.0f);
    Open();
    EXPECT_FLOAT_EQ(Slider().Value(), panel->maxSensi);
    EXPECT_FLOAT_EQ(Store().GetFloat("AimSensitivity", -1.0f), panel->maxSensi);
}

// The settings added beside the switches and the sensitivity: the panel shows the defaults as
// numbers, taps on each slider store the value (and the volumes reach the sound at once), the invert
// switch swaps its buttons, and a restart of the game shows what was stored.
TEST_F(SettingsPanelTest, VolumesInvertAndFieldOfViewAreShownStoredAppliedAndReadBack) {
    Open();
    // Looks the object up on every call, so it also works on the panel of the world built further
    // down. The path must name an existing text.
    auto text = [&](const char* path) { return Find(path)->GetComponent<ui::Text>()->text; };
    EXPECT_EQ(text("/SettingsPanel/Panel/MusicVolumeValue"), "100");
    EXPECT_EQ(text("/SettingsPanel/Panel/SoundVolumeValue"), "100");
    EXPECT_EQ(text("/SettingsPanel/Panel/FovValue"), "65");
    EXPECT_EQ(text("/SettingsPanel/Panel/AimSensiValue"), "0.50");
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/InvertOffBtn"));
    EXPECT_FALSE(Shown("/SettingsPanel/Panel/InvertOnBtn"));
    EXPECT_FALSE(Store().HasKey("MusicVolume")) << "opening the panel stores nothing";
    EXPECT_FALSE(Store().HasKey("FieldOfView"));

    // Taps at the fraction t of a slider's track, halfway up its height, and runs the frame that
    // delivers the tap.
    auto tap = [&](ui::Slider* slider, float t) {
        const ui::Rect r = slider->GetComponent<ui::RectTransform>()->ScreenRect();
        ui::EventSystem::Of(*world).Click({r.x + t * r.width, r.y + 0.5f * r.height});
        world->Step();
    };
    audio::AudioSource& music = *menus::AudioManager::Instance()->musicSource;
    tap(panel->musicVolumeSlider.Get(), 0.25f);
    // Volumes are stored as whole percentages and applied as fractions: a tap at 0.25 stores 25
    // and gives the source a volume of 0.25.
    EXPECT_EQ(Store().GetInt("MusicVolume", -1), 25);
    EXPECT_EQ(text("/SettingsPanel/Panel/MusicVolumeValue"), "25");
    EXPECT_FLOAT_EQ(music.volume, 0.25f);
    tap(panel->soundVolumeSlider.Get(), 0.6f);
    EXPECT_EQ(Store().GetInt("SoundVolume", -1), 60);
    EXPECT_FLOAT_EQ(audio::AudioSystem::Of(*world).ListenerVolume(), 0.6f);
    Click("/SettingsPanel/Panel/SoundOnBtn");
    EXPECT_EQ(audio::AudioSystem::Of(*world).ListenerVolume(), 0.0f) << "off beats the volume";
    Click("/SettingsPanel/Panel/SoundOffBtn");
    // Switching the sound on again restores the stored 60 percent, not full volume, so the switch
    // must not overwrite the volume.
    EXPECT_FLOAT_EQ(audio::AudioSystem::Of(*world).ListenerVolume(), 0.6f);
    tap(panel->fovSlider.Get(), 0.5f);
    // The middle of the slider's range is 75, far enough from the default of 65 to show that the
    // tap took effect.
    EXPECT_EQ(Store().GetInt("FieldOfView", -1), 75);
    EXPECT_EQ(text("/SettingsPanel/Panel/FovValue"), "75");
    Click("/SettingsPanel/Panel/InvertOffBtn");
    EXPECT_EQ(Store().GetInt("InvertLook", -1), 1);
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/InvertOnBtn"));

    MakeWorld();
    Load("MainMenu");
    // Checked before the panel opens: the stored volume has to reach the music without the
    // settings being visited.
    EXPECT_FLOAT_EQ(menus::AudioManager::Instance()->musicSource->volume, 0.25f) << "applied at start";
    Open();
    EXPECT_EQ(text("/SettingsPanel/Panel/MusicVolumeValue"), "25");
    EXPECT_EQ(text("/SettingsPanel/Panel/SoundVolumeValue"), "60");
    EXPECT_EQ(text("/SettingsPanel/Panel/FovValue"), "75");
    EXPECT_FLOAT_EQ(panel->fovSlider->Value(), 75.0f);
    EXPECT_TRUE(Shown("/SettingsPanel/Panel/InvertOnBtn"));
    Click("/SettingsPanel/Panel/InvertOnBtn");
    EXPECT_EQ(Store().GetInt("InvertLook", -1), 0);
}

TEST_F(SettingsPanelTest, TheDifficultyButtonStepsRoundAndIsReadBackAfterARestart) {
    Open();
    auto label = [&] {
        return Find("/SettingsPanel/Panel/DifficultyBtn/Label")->GetComponent<ui::Text>()->text;
    };
    EXPECT_EQ(label(), "REGULAR");
    EXPECT_FALSE(Store().HasKey("Difficulty"));
    // Two taps from the default reach Veteran, stored as 2, and then wrap round to Recruit, stored
    // as 0.
    Click("/SettingsPanel/Panel/DifficultyBtn");
    EXPECT_EQ(label(), "VETERAN");
    EXPECT_EQ(Store().GetInt("Difficulty", -1), 2);
    Click("/SettingsPanel/Panel/DifficultyBtn");
    EXPECT_EQ(label(), "RECRUIT");
    EXPECT_EQ(Store().GetInt("Difficulty", -1), 0);

    MakeWorld();
    Load("MainMenu");
    Open();
    EXPECT_EQ(label(), "RECRUIT");
    // Written behind the running game's back, so the fallback is made when the value is read. It
    // goes to Regular and not to the nearest valid value, which would be 2.
    Store().SetInt("Difficulty", 7);  // not a difficulty: plays as Regular
    EXPECT_EQ(state::Prefs::Instance()->GetDifficulty(), state::Difficulty::Regular);
}

TEST_F(SettingsPanelTest, ThePauseScreenOpensThePanelOverItselfAndDoneClosesIt) {
    auto* overlayTemplate = world->resources.Load<engine::Template>("templates/PauseOverlay");
    ASSERT_TRUE(overlayTemplate);
    // The overlay is put over the main menu scene, so its settings button can be tested without a
    // mission running.
    engine::GameObject* overlay = world->Instantiate(overlayTemplate);
    world->Step();
    Click("/PauseOverlay/Panel/SettingsBtn");
    engine::GameObject* opened = Find("/SettingsPanel");
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(opened->GetComponent<ui::Canvas>()->sortingOrder,
              overlay->GetComponent<ui::Canvas>()->sortingOrder)
        << "drawn over the pause overlay, so its buttons take the taps";
    // Aimed at the overlay's button but landing on the panel, so the count stays at 1 instead of
    // growing to 2.
    Click("/PauseOverlay/Panel/SettingsBtn");
    EXPECT_EQ(CountLive("SettingsPanel"), 1) << "the overlay's button lies under the panel now";

    Click("/SettingsPanel/Panel/InvertOffBtn");
    EXPECT_EQ(Store().GetInt("InvertLook", -1), 1);
    Click("/SettingsPanel/Panel/DoneBtn");
    // Done removes the panel rather than hiding it; objects already marked for destruction are not
    // counted.
    EXPECT_EQ(CountLive("SettingsPanel"), 0);
    EXPECT_TRUE(overlay->IsActiveInHierarchy()) << "back on the pause overlay";
    Click("/PauseOverlay/Panel/SettingsBtn");
    EXPECT_EQ(CountLive("SettingsPanel"), 1) << "and it opens again";
}

TEST_F(SettingsPanelTest, APhoneKeepsTheFieldOfViewInItsNarrowerRange) {
    Store().SetInt("FieldOfView", 88);  // chosen on a desktop
    // Set before the panel opens, so that the slider takes its upper end from the narrower range.
    state::Prefs::Instance()->phoneFovRange = true;
    EXPECT_EQ(state::Prefs::Instance()->FieldOfView(), state::Prefs::kMaxPhoneFov);
    Open();
    EXPECT_FLOAT_EQ(panel->fovSlider->MaxValue(), float(state::Prefs::kMaxPhoneFov));
    EXPECT_EQ(TextOf("/SettingsPanel/Panel/FovValue"), "75");
    // Limits apply in both directions: the 88 stored above is limited when read, and the 80 set
    // here is already 75 in the store.
    state::Prefs::Instance()->SetFieldOfView(80);
    EXPECT_EQ(Store().GetInt("FieldOfView", -1), 75) << "written limited, like the desktop range";
}

TEST_F(SettingsPanelTest, TheSecondPageStoresAimAssistTheReminderAndFullscreenAndActsAtOnce) {
    ASSERT_EQ(reminders->ListPending().size(), 1u) << "the menu schedules the reminder when it opens";
    Open();
    const std::string page = "/SettingsPanel/Panel/MorePage/";
    // A missing object would count as not shown as well; the ASSERT after the tap proves that the
    // path leads to a real page.
    EXPECT_FALSE(Shown(page));
    Click("/SettingsPanel/Panel/MoreBtn");
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(TextOf("/SettingsPanel/Panel/MoreBtn/Label"), "BACK");
    EXPECT_EQ(TextOf(page + "AimAssistBtn/Label"), "LOW") << "touch and pad are helped a little by default";
    EXPECT_TRUE(Shown(page + "AssistMouseOffBtn"));
    EXPECT_TRUE(Shown(page + "ReminderOnBtn"));
    EXPECT_TRUE(Shown(page + "FullscreenOffBtn"));
    EXPECT_FALSE(Store().HasKey("AimAssist")) << "opening the page stores nothing";

    // The button steps from Low to High, stored as 2, and then wraps to Off, stored as 0.
    Click(page + "AimAssistBtn");
    EXPECT_EQ(TextOf(page + "AimAssistBtn/Label"), "HIGH");
    EXPECT_EQ(Store().GetInt("AimAssist", -1), 2);
    Click(page + "AimAssistBtn");
    EXPECT_EQ(TextOf(page + "AimAssistBtn/Label"), "OFF");
    EXPECT_EQ(Store().GetInt("AimAssist", -1), 0);
    Click(page + "AssistMouseOffBtn");
    EXPECT_EQ(Store().GetInt("AimAssistMouse", -1), 1);
    EXPECT_TRUE(Shown(page + "AssistMouseOnBtn"));

    Click(page + "ReminderOnBtn");
    EXPECT_EQ(Store().GetInt("Reminder", -1), 0);
    EXPECT_TRUE(reminders->ListPending().empty()) << "switched off, the reminder is withdrawn at once";
    Click(page + "FullscreenOffBtn");
    EXPECT_EQ(Store().GetInt("Fullscreen", -1), 1);
    EXPECT_TRUE(dev->IsFullscreen()) << "the window is asked to fill the screen";

    // Also replaces the device and the reminder centre, so the checks below see only what the new
    // game does with the stored settings.
    MakeWorld();
    Load("MainMenu");
    EXPECT_TRUE(reminders->ListPending().empty()) << "a menu opened with the reminder off schedules none";
    Open();
    Click("/SettingsPanel/Panel/MoreBtn");
    EXPECT_EQ(TextOf(page + "AimAssistBtn/Label"), "OFF");
    EXPECT_TRUE(Shown(page + "AssistMouseOnBtn"));
    EXPECT_TRUE(Shown(page + "FullscreenOnBtn"));
    Click(page + "ReminderOffBtn");
    EXPECT_EQ(reminders->ListPending().size(), 1u) << "switched on, it is scheduled again";
    // The same button leads to the second page and back, and its label names where the next tap
    // goes.
    Click("/SettingsPanel/Panel/MoreBtn");
    EXPECT_FALSE(Shown(page));
    EXPECT_EQ(TextOf("/SettingsPanel/Panel/MoreBtn/Label"), "MORE");
}

TEST_F(SettingsPanelTest, EachTapMakesAPanelAndDoneRemovesIt) {
    Open();
    Click("/Canvas/SettingsBtn");  // covered by the panel: the tap lands on it, not on the menu
    EXPECT_EQ(CountLive("SettingsPanel"), 1);
    // Calling the handler directly gets round the panel that covers the button, and shows that the
    // covering alone keeps a second panel from appearing.
    menu->SettingsBtn_OnClick();  // the handler itself makes one each time
    world->Step();
    EXPECT_EQ(CountLive("SettingsPanel"), 2);

    const int clicks = Clicks();
    // Two panels share this path, and the tap must close just one of them. The counts hold
    // whichever of the two it is.
    Click("/SettingsPanel/Panel/DoneBtn");
    EXPECT_EQ(CountLive("SettingsPanel"), 1);
    Click("/SettingsPanel/Panel/DoneBtn");
    EXPECT_EQ(CountLive("SettingsPanel"), 0);
    EXPECT_EQ(Clicks(), clicks + 2);
}

}  // namespace
