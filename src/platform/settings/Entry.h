#pragma once
#include <string>

namespace settings {

/// One stored setting as listed by SettingsStore::Entries (the `save show` listing).
/// Both value fields are filled: the one named by `isFloat` holds the stored value exactly, the other
/// holds it converted the way GetInt / GetFloat would convert it.
struct Entry {
    std::string key;
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
};

}  // namespace settings
