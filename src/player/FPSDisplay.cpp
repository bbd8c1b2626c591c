/*
 * Keeps a running average of the unscaled frame time in Update and formats it as a label in OnGUI.
 * The average is the only state the two share.
 */
#include "player/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Reflect.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"

namespace player {

namespace {

// `value` with `decimals` decimals (0 or 1), halves rounded away from zero.
std::string Fixed(double value, int decimals) {
    // Spelled out by hand because printf's text for these values varies between platforms.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const double scale = decimals == 1 ? 10.0 : 1.0;
    // Rounding before printing settles the ties: 62.5 becomes 63, where "%.0f" alone commonly
    // gives 62.
    const double rounded = std::round(value * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, decimals == 1 ? "%.1f" : "%.0f", rounded);
    return buf;
}

}  // namespace

void FPSDisplay::Register(engine::TypeRegistry& types) {
    if (types.Find("FPSDisplay")) return;
    engine::RegisterComponent<FPSDisplay>(types, "FPSDisplay").Field("deltaTime", &FPSDisplay::deltaTime);
}

std::string FPSDisplay::LabelText(float seconds) {
    const double s = seconds;
    const double fps = s > 0.0 ? 1.0 / s : INFINITY;
    return Fixed(s * 1000.0, 1) + " ms (" + Fixed(fps, 0) + " fps)";
}

void FPSDisplay::Awake() {
    ui::Gui::Of(world());
}

void FPSDisplay::Update() {
    // At a steady 0.02 s per frame the average goes 0.002, then 0.0038, which reads as 500 and
    // then 263 fps.
    deltaTime += (world().time.UnscaledDeltaTime() - deltaTime) * 0.1f;
}

void FPSDisplay::OnGUI() {
    const ui::EventSystem& screen = ui::EventSystem::Of(world());
    const int w = screen.ScreenWidth();
    // Multiplying first matters in integer arithmetic: 1080 gives 21, while 2 / 100 on its own
    // would be 0.
    const int h = screen.ScreenHeight() * 2 / 100;
    ui::GuiStyle style;
    style.alignment = ui::TextAnchor::UpperLeft;
    style.fontSize = h;
    style.color = {0.0f, 0.0f, 0.5f, 1.0f};
    ui::Gui::Label(ui::Rect{0.0f, 0.0f, float(w), float(h)}, LabelText(deltaTime), style);
}

}  // namespace player
