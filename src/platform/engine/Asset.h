#pragma once
#include <string>

#include "platform/engine/Object.h"

namespace engine {

/// A shared data asset: catalogue records, templates, pictures, sounds, clips, fonts. Owned and cached
/// by the world's resource loader for the world's whole life, so components may keep plain pointers
/// to assets.
class Asset : public Object {
public:
    /// The asset name: the file name without folder or extension ("Pistol" for
    /// "Data/Weapons/Pistol.json").
    const std::string& Name() const { return name; }
    /// The resource path it was loaded by ("Data/Weapons/Pistol"), or "" for one made in code.
    const std::string& Path() const { return path; }
    void SetName(std::string n) { name = std::move(n); }

private:
    friend class Resources;
    std::string name;
    std::string path;
};

}  // namespace engine
