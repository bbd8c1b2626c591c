#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"

namespace ads {

/// A ready-made privacy button: put it beside a `ui::Button` (the settings panel's AD PRIVACY), and a
/// tap puts the SDK's consent form back on screen, so the player can change his answer.
class ConsentButton : public engine::Component {
public:
    /// Registers "ConsentButton" (no fields).
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
};

}  // namespace ads
