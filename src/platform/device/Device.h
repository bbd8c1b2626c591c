#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/device/DeviceBackend.h"
#include "platform/device/RecordingBackend.h"
#include "platform/engine/World.h"

namespace device {

/// The device the game runs on, kept as a world service (`world.GetService<device::Device>()`; add
/// it with `device::Install`): opening web addresses, the application's package identifier, the back
/// key and the keyboard, the screen's size and sleep time-out, and quitting.
///
/// Everything is main-thread only and raises nothing: a refused request returns false and writes one
/// error line to the world's log. The service owns its back end, which does the system's part.
class Device : public engine::Service {
public:
    /// Identifier used until the application sets its own (from the environment or command line).
    static constexpr const char* k_DefaultPackageIdentifier = "com.example.missionfps";
    /// Host and path of an application's page in the phone store; the identifier goes in query key `id`.
    static constexpr const char* k_StoreHost = "play.google.com";
    static constexpr const char* k_StorePath = "/store/apps/details";
    static constexpr const char* k_StoreQueryKey = "id";
    /// Screen size reported until a window back end reports its own, in pixels.
    static constexpr int kDefaultScreenWidth = 1920;
    static constexpr int kDefaultScreenHeight = 1080;
    /// Sleep time-out values besides a positive number of seconds: never dim or sleep, or follow the
    /// system's own setting (the value at start).
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleepSetting = -2;

    /// Builds the service over `backend` (a recording one when null). Until the service is destroyed
    /// it asks the back end for its back key in the world's input phase and lets it collect finished
    /// work in the end-of-frame phase. `world` must outlive the service, as it does for every service
    /// it keeps.
    Device(engine::World& world, std::unique_ptr<DeviceBackend> backend);
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// Opens `url` in the system's browser or store when `Url::Parse` accepts it (http or https, see
    /// there for the exact rules); the back end receives it with its scheme in lower case. Anything
    /// else is refused with one error line that names the address (control characters shown escaped,
    /// long addresses cut) and the reason. Returns true when the address was handed over; the page
    /// opens later, outside the game, and its outcome is not reported.
    bool OpenURL(std::string_view url);

    /// The running application's package identifier, such as "com.example.missionfps".
    const std::string& PackageIdentifier() const { return packageIdentifier; }
    /// Sets the identifier: two or more dot-separated parts, each a letter followed by letters,
    /// digits or underscores, at most 255 characters in all. Anything else is refused with an error
    /// line and the identifier stays as it was.
    bool SetPackageIdentifier(std::string_view identifier);
    /// This application's page in the phone store:
    /// "https://play.google.com/store/apps/details?id=<package identifier>".
    std::string StorePageUrl() const;
    /// Opens StorePageUrl, as OpenURL does (the rate-us buttons).
    bool OpenStorePage() { return OpenURL(StorePageUrl()); }

    /// Asks the application to quit; the main loop reads IsQuitRequested after each frame and ends.
    /// Every call is passed to the back end (the recording one counts them); the request stays set.
    void Quit();
    /// True once Quit has been called.
    bool IsQuitRequested() const { return quitRequested; }

    /// True during the frame in which the back key went down: the engine's Escape key (the desktop
    /// front end maps the keyboard's, tests press it on `world.input`) or the back end's own back key
    /// (a phone's; the recording back end's PressBack), read once a frame in the input phase.
    bool IsBackPressed() const;

    /// Keyboard keys, straight from the world's input: held, went down this frame, went up this frame.
    bool GetKey(engine::Key key) const { return world.input.GetKey(key); }
    bool GetKeyDown(engine::Key key) const { return world.input.GetKeyDown(key); }
    bool GetKeyUp(engine::Key key) const { return world.input.GetKeyUp(key); }

    /// Screen width and height in pixels.
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    /// Called by the window back end whenever the drawable size changes. Sizes below 1 pixel are
    /// refused with an error line and the size stays as it was.
    bool SetScreenSize(int width, int height);

    /// The screen sleep time-out the game asked for: kNeverSleep, kSystemSleepSetting or seconds.
    /// The window back end reads it and keeps the screen awake when it is kNeverSleep.
    int SleepTimeout() const { return sleepTimeout; }
    /// Records the game's choice and tells the back end. Accepts kNeverSleep, kSystemSleepSetting or
    /// a positive number of seconds; anything else is refused with an error line and changes nothing.
    bool SetSleepTimeout(int value);

    /// Whether the game wants its window to fill the screen (the player's setting, F11). The window
    /// back end reads it each frame and follows it; a phone is always full screen.
    bool IsFullscreen() const { return fullscreen; }
    void SetFullscreen(bool on) { fullscreen = on; }

    /// The back end doing the system's part (owned by the service).
    DeviceBackend& GetBackend() { return *backend; }
    /// The back end when it is the recording one (tests, headless runs), otherwise nullptr.
    RecordingBackend* Recorder() { return dynamic_cast<RecordingBackend*>(backend.get()); }

private:
    void Refuse(std::string_view url, const std::string& reason);

    engine::World& world;
    std::unique_ptr<DeviceBackend> backend;
    int inputHook = 0;
    int pollHook = 0;
    bool backendBackPressed = false;
    std::string packageIdentifier = k_DefaultPackageIdentifier;
    bool quitRequested = false;
    int screenWidth = kDefaultScreenWidth;
    int screenHeight = kDefaultScreenHeight;
    int sleepTimeout = kSystemSleepSetting;
    bool fullscreen = false;
};

}  // namespace device
