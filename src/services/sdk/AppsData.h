#pragma once
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "services/sdk/AppInfo.h"

namespace VantrelSDK::CrossPromotion::Models {

/// Most apps one data file may list. Every app's picture is downloaded at once (up to 2 MiB each)
/// and kept for the run, so only the first ones of a longer list are taken.
inline constexpr std::size_t k_MaxApps = 20;

/// The data file: {"apps": [{"packageId": "...", "imageUrl": "...", "destinationUrl": "..."}, ...]}.
/// Keys other than these are ignored.
struct AppsData {
    /// The promoted apps in display order.
    std::vector<std::shared_ptr<AppInfo>> apps;
    /// Apps listed after the first `maxApps`, left out of the record.
    std::size_t leftOut = 0;

    /// Reads the record from a JSON document (already checked for depth by the net reader), or says
    /// why the document holds none, naming the value at fault ("apps[2].imageUrl is a JSON number, not
    /// a string"). A document that is not a JSON object at all is no record of any shape. Never throws.
    static engine::Result<AppsData> Read(const nlohmann::json& document, std::size_t maxApps = k_MaxApps);
};

}  // namespace VantrelSDK::CrossPromotion::Models
