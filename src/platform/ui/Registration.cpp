/*
 * Formats floats for messages; 32 bytes hold any `%.6g` result.
 */
#include "platform/ui/Registration.h"

#include <cstdio>

namespace ui::detail {

std::string NumberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", double(v));
    return buf;
}

}  // namespace ui::detail
