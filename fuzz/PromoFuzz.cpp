// The cross-promotion data file: the JSON reader, then the app list read from what it accepts.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/net/JsonReader.h"
#include "services/sdk/AppsData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::Result<nlohmann::json> json = net::ParseJson(text);
    if (!json) {
        if (json.Error().empty()) std::abort();
        return 0;
    }
    namespace models = VantrelSDK::CrossPromotion::Models;
    const engine::Result<models::AppsData> apps = models::AppsData::Read(json.Value());
    if (apps.Ok() == !apps.Error().empty()) std::abort();
    if (apps.Ok() && apps.Value().apps.size() > models::k_MaxApps) std::abort();
    return 0;
}
