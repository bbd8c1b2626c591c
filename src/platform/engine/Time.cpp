#include "platform/engine/Time.h"

#include <algorithm>

namespace engine {

void Time::Advance(double realSeconds) {
    const double real = std::clamp(realSeconds, 0.0, kMaxStep);
    const double scaled = held || backgroundHeld ? 0.0 : real * double(timeScale);
    realTime += real;
    gameTime += scaled;
    unscaledDeltaTime = float(real);
    deltaTime = float(scaled);
    // A short exponential average: steady enough for a frame-time label, quick to follow a change.
    smoothDeltaTime = frameCount == 0 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    ++frameCount;
}

}  // namespace engine
