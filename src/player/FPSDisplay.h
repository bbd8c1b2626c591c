#pragma once
#include <string>

#include "platform/engine/Engine.h"

namespace engine {
class TypeRegistry;
}

namespace player {

/// A development aid: the smoothed frame time and frame rate in the top-left corner of the screen,
/// as "16.7 ms (60 fps)", in dark blue with a font 2 % of the screen height. Nothing calls it; it
/// shows while an active object carries it. Off in the shipped scenes.
///
/// The average follows the real frame time (what the frame took, whatever the time scale), so the
/// readout stays true while the game's time is slowed or frozen. It starts at 0 and moves 10 % of
/// the way towards each new frame time, so the first labels read far too fast for a few dozen
/// frames.
class FPSDisplay : public engine::Component {
public:
    /// Smoothed frame time in seconds; 0 before the first frame.
    float deltaTime = 0.0f;

    /// The label for an average frame time of `seconds`: milliseconds with one decimal and frames
    /// per second with none, halves rounded away from zero. An average of 0 or less (no time has
    /// passed yet) reads "Infinity" frames per second.
    static std::string LabelText(float seconds);

    /// Registers "FPSDisplay" with its field deltaTime.
    static void Register(engine::TypeRegistry& types);

protected:
    /// Makes sure the world draws immediate-mode labels.
    void Awake() override;
    void Update() override;
    void OnGUI() override;
};

}  // namespace player
