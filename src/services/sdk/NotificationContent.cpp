/*
 * Fills a title and message from one JSON object, stopping at the first key or value that does not
 * fit.
 */
#include "services/sdk/NotificationContent.h"

#include <nlohmann/json.hpp>

namespace engine {

bool FieldCodec<VantrelSDK::Notifications::NotificationContent>::Decode(
    const nlohmann::json& j, VantrelSDK::Notifications::NotificationContent& out, LoadContext& ctx) {
    // Clearing first makes a missing key read as empty text even when `out` already held a
    // notification.
    out = {};
    if (!j.is_object())
        return ctx.Fail("expected a notification {\"title\": ..., \"message\": ...}, got " + DescribeJson(j));
    for (const auto& [key, value] : j.items()) {
        // A key that is neither name leaves this null, so a misspelt "titel" fails the decode
        // instead of being ignored.
        std::string* target = key == "title" ? &out.title : key == "message" ? &out.message : nullptr;
        if (!target)
            return ctx.Fail("unknown key \"" + key + "\" in a notification (it has title and message)");
        if (!value.is_string())
            return ctx.Fail("\"" + key + "\" of a notification must be a string, got " + DescribeJson(value));
        *target = value.get<std::string>();
    }
    return true;
}

}  // namespace engine
