#pragma once
#include <cstdint>

namespace engine {

/// The world's clocks. The world advances them once per frame by the real time the frame took; the
/// headless runner and tests use a fixed step, so nothing here reads the wall clock.
class Time {
public:
    /// Scaled game seconds since the world started.
    float Now() const { return float(gameTime); }
    /// Scaled seconds of this frame (0 while the time scale is 0).
    float DeltaTime() const { return deltaTime; }
    /// Real seconds of this frame, whatever the time scale.
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    /// `DeltaTime` smoothed over recent frames.
    float SmoothDeltaTime() const { return smoothDeltaTime; }
    /// Multiplier from real to game time, >= 0. 0 freezes game time; 1 is normal speed.
    float TimeScale() const { return timeScale; }
    /// Sets the time scale; negative values are taken as 0.
    void SetTimeScale(float scale) { timeScale = scale < 0.0f ? 0.0f : scale; }
    /// Holds game time (a full-screen advert is up): while held no game time passes, whatever the time
    /// scale says, and the scale is kept for when the hold ends. Real time goes on.
    void SetHeld(bool on) { held = on; }
    bool IsHeld() const { return held; }
    /// Holds game time the same way while the application is in the background (set by
    /// `World::SetApplicationPaused`); kept apart from the advert's hold so neither ends the other.
    void SetBackgroundHeld(bool on) { backgroundHeld = on; }
    bool IsBackgroundHeld() const { return backgroundHeld; }
    /// Scaled game seconds since the running scene was loaded.
    float TimeSinceLevelLoad() const { return float(gameTime - levelLoadTime); }
    /// Real seconds since the world started.
    float RealtimeSinceStartup() const { return float(realTime); }
    /// Frames stepped so far; the first frame is frame 1.
    std::int64_t FrameCount() const { return frameCount; }

    /// Game and real clocks in double precision, for the scheduler.
    double GameTimeExact() const { return gameTime; }
    double RealTimeExact() const { return realTime; }

    /// Longest real step one frame may take, in seconds; a longer pause is cut to it (a debugger stop
    /// must not make everything jump).
    static constexpr double kMaxStep = 1.0 / 3.0;

    /// Advances every clock by one frame of `realSeconds` (clamped to [0, kMaxStep]). Called by the
    /// world at the start of each frame.
    void Advance(double realSeconds);
    /// Marks the moment a scene finished loading.
    void MarkLevelLoaded() { levelLoadTime = gameTime; }

private:
    double gameTime = 0.0;
    double realTime = 0.0;
    double levelLoadTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float timeScale = 1.0f;
    bool held = false;
    bool backgroundHeld = false;
    std::int64_t frameCount = 0;
};

}  // namespace engine
