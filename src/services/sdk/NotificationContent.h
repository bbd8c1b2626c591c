#pragma once
#include <string>

#include "platform/engine/Reflect.h"

namespace VantrelSDK::Notifications {

/// One text of the reminder notification, set in the scene data.
struct NotificationContent {
    std::string title;
    std::string message;
};

}  // namespace VantrelSDK::Notifications

namespace engine {

/// {"title": "...", "message": "..."}; a missing key reads as empty text, any other key is an error.
template <>
struct FieldCodec<VantrelSDK::Notifications::NotificationContent> {
    static bool Decode(const nlohmann::json& j, VantrelSDK::Notifications::NotificationContent& out,
                       LoadContext& ctx);
};

}  // namespace engine
