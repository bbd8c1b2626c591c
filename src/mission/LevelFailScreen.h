#pragma once
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace engine {
class TypeRegistry;
}

namespace mission {

/// The mission-failed screen, made by the mission controller's end sequence over a frozen game. It
/// shows why the mission failed and offers retry, home, or skipping the level by watching a rewarded
/// video: with a video available the ads manager plays it, and once it has paid out the level is
/// stored as cleared, the next one as unlocked, and a popup leads to level selection (no coins, no
/// game-end message). Without a video a popup says so and only that popup goes away on "OK". A video
/// closed early or failing to play pays nothing and the screen stays as it was. Its buttons are bound
/// to the three handlers in the template; every value below is template data.
class LevelFailScreen : public engine::Component {
public:
    engine::Ref<ui::Text> reasonTxt;
    /// The popup (`menus::PopupHandler` on its root) used for the video messages.
    const engine::Template* popupTemplate = nullptr;
    std::string videoNotRdyHeading;
    std::string videoNotRdyMsg;
    /// Held for a skipped video and a video error; nothing shows them.
    std::string videoSkippedHeading;
    std::string videoSkippedMsg;
    std::string videoErrorHeading;
    std::string videoErrorMsg;
    std::string videoCompletedHeading;
    std::string videoCompletedMsg;

    void SetReasonTxt(const std::string& reason);
    /// Click sound, then the main menu.
    void HomeBtn_OnClick();
    /// Click sound, then this level again.
    void RetryBtn_OnClick();
    /// Click sound, then a rewarded video when one is available, else the not-ready popup.
    void SkipBtn_OnClick();

    /// Registers "LevelFailScreen" with its ten fields, SetReasonTxt and the three button handlers.
    static void Register(engine::TypeRegistry& types);

protected:
    /// The back key leaves for the main menu, as the home button does.
    void Update() override;

private:
    void ShowRewardedAd();
    /// The video paid out: the completed popup, then the level cleared and the next unlocked.
    void Reward();
};

}  // namespace mission
