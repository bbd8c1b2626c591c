// Reading the cross-promotion data file into its records. The file comes from the network, so every
// value is checked for its type before it is used; a string key that is missing or null reads as an
// empty string, anything else of the wrong type is the wrong shape.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "services/sdk/AppsData.h"

namespace VantrelSDK::CrossPromotion::Models {

namespace {

std::string Kind(const nlohmann::json& value) {
    return std::string("a JSON ") + value.type_name();
}

bool ReadString(const nlohmann::json& app, const char* key, std::size_t index, std::string& out,
                std::string& error) {
    const auto it = app.find(key);
    if (it == app.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = "apps[" + std::to_string(index) + "]." + key + " is " + Kind(*it) + ", not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

engine::Result<AppsData> AppsData::Read(const nlohmann::json& document, std::size_t maxApps) {
    using Result = engine::Result<AppsData>;
    if (!document.is_object()) return Result::Fail("the file holds " + Kind(document) + ", not an object");
    const auto apps = document.find("apps");
    if (apps == document.end()) return Result::Fail("the file has no \"apps\" list");
    if (!apps->is_array()) return Result::Fail("\"apps\" is " + Kind(*apps) + ", not a list");
    const std::size_t taken = std::min(apps->size(), maxApps);
    AppsData data;
    data.leftOut = apps->size() - taken;
    data.apps.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i) {
        const nlohmann::json& entry = (*apps)[i];
        if (!entry.is_object())
            return Result::Fail("apps[" + std::to_string(i) + "] is " + Kind(entry) + ", not an object");
        auto app = std::make_shared<AppInfo>();
        std::string error;
        if (!ReadString(entry, "packageId", i, app->packageId, error) ||
            !ReadString(entry, "imageUrl", i, app->imageUrl, error) ||
            !ReadString(entry, "destinationUrl", i, app->destinationUrl, error))
            return Result::Fail(error);
        data.apps.push_back(std::move(app));
    }
    return data;
}

}  // namespace VantrelSDK::CrossPromotion::Models
