/*
 * Polls a fixed table of number keys each frame and asks the world to load the scene paired with a
 * held key.
 */
#include "player/ChangeScene.h"

#include "platform/engine/Reflect.h"

namespace player {

namespace {
// Key and scene number, in the order the keys are tested.
constexpr struct {
    engine::Key key;
    int scene;
} k_Keys[] = {
    {engine::Key::Num1, 0}, {engine::Key::Num2, 1}, {engine::Key::Num3, 2}, {engine::Key::Num4, 3},
    {engine::Key::Num5, 4}, {engine::Key::Num6, 5}, {engine::Key::Num7, 6}, {engine::Key::Num8, 7},
    {engine::Key::Num9, 8}, {engine::Key::Num0, 9},
};
}  // namespace

void ChangeScene::Register(engine::TypeRegistry& types) {
    if (types.Find("ChangeScene")) return;
    engine::RegisterComponent<ChangeScene>(types, "ChangeScene");
}

void ChangeScene::Update() {
    // The loop does not stop at a hit: with 2 and 5 held, scene 1 is requested and then scene 4.
    for (const auto& entry : k_Keys)
        if (world().input.GetKey(entry.key)) world().LoadScene(entry.scene);
}

}  // namespace player
