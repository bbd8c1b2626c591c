#pragma once
#include <nlohmann/json.hpp>

#include "platform/engine/Asset.h"

namespace engine {

/// A scene-object template: one object tree in scene-data form, checked when loaded, from which
/// `World::Instantiate` builds copies. Loaded from `templates/<Name>.json` or any JSON file whose kind
/// is "template".
class Template : public Asset {
public:
    /// The object tree ("name", "components", "children", ...).
    const nlohmann::json& Data() const { return data; }
    /// File the template came from, for messages.
    const std::string& File() const { return file; }

    void SetData(nlohmann::json d, std::string fromFile) {
        data = std::move(d);
        file = std::move(fromFile);
    }

private:
    nlohmann::json data;
    std::string file;
};

}  // namespace engine
