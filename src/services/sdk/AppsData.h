#pragma once
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/sdk/AppInfo.h"

namespace VantrelSDK::CrossPromotion::Models {

/// Most apps one data file may list. Every app's picture is downloaded at once (up to 2 MiB each)
/// and kept for the run, so only the first ones of a longer list are taken.
inline constexpr std::size_t k_MaxApps = 20;

struct AppsDataResult;

/// The data file: {"apps": [{"packageId": "...", "imageUrl": "...", "destinationUrl": "..."}, ...]}.
/// Keys other than these are ignored.
struct AppsData {
    /// The promoted apps in display order.
    std::vector<std::shared_ptr<AppInfo>> apps;

    /// Reads the record from a JSON document (already checked for depth by the net reader). Never
    /// throws. See AppsDataResult for what counts as no record and as the wrong shape.
    static AppsDataResult Read(const nlohmann::json& document, std::size_t maxApps = k_MaxApps);
};

/// What reading a document as AppsData gave.
struct AppsDataResult {
    /// The record; empty when the document gave none or had the wrong shape.
    std::optional<AppsData> data;
    /// True when the document is not a JSON object at all, so it yields no record.
    bool noRecord = false;
    /// Apps listed after the first `maxApps`, left out of the record.
    std::size_t leftOut = 0;
    /// Why there is no record, naming the value at fault, for example
    /// "apps[2].imageUrl is a JSON number, not a string". Empty on success.
    std::string error;

    bool Ok() const { return data.has_value(); }
};

}  // namespace VantrelSDK::CrossPromotion::Models
