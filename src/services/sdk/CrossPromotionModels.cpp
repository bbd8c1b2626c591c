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

AppsDataResult AppsData::Read(const nlohmann::json& document, std::size_t maxApps) {
    AppsDataResult result;
    if (!document.is_object()) {
        result.noRecord = true;
        result.error = "the file holds " + Kind(document) + ", not an object";
        return result;
    }
    const auto apps = document.find("apps");
    if (apps == document.end()) {
        result.error = "the file has no \"apps\" list";
        return result;
    }
    if (!apps->is_array()) {
        result.error = "\"apps\" is " + Kind(*apps) + ", not a list";
        return result;
    }
    const std::size_t taken = std::min(apps->size(), maxApps);
    result.leftOut = apps->size() - taken;
    AppsData data;
    data.apps.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i) {
        const nlohmann::json& entry = (*apps)[i];
        if (!entry.is_object()) {
            result.error = "apps[" + std::to_string(i) + "] is " + Kind(entry) + ", not an object";
            return result;
        }
        auto app = std::make_shared<AppInfo>();
        if (!ReadString(entry, "packageId", i, app->packageId, result.error) ||
            !ReadString(entry, "imageUrl", i, app->imageUrl, result.error) ||
            !ReadString(entry, "destinationUrl", i, app->destinationUrl, result.error))
            return result;
        data.apps.push_back(std::move(app));
    }
    result.data = std::move(data);
    return result;
}

}  // namespace VantrelSDK::CrossPromotion::Models
