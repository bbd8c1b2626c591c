/*
 * Sends plain and error lines through one writer that prints, forwards and stores each entry as
 * the current settings ask; the queries read only stored entries.
 */
#include "platform/engine/Log.h"

#include <cstdio>

namespace engine {

void Log::Line(std::string_view text) {
    Write(false, text);
}
void Log::Error(std::string_view text) {
    Write(true, text);
}

void Log::Write(bool isError, std::string_view text) {
    Entry e{isError, std::string(text)};
    if (echo) {
        std::FILE* out = isError ? stderr : stdout;
        // The length is passed as a precision because a string_view need not end in a zero byte.
        std::fprintf(out, "%s%.*s\n", isError ? "error: " : "", int(text.size()), text.data());
        std::fflush(out);
    }
    // The sink comes before the move below, which would leave it an emptied text.
    if (sink) sink(e);
    if (capture) entries.push_back(std::move(e));
}

bool Log::Contains(std::string_view fragment, bool errorsOnly) const {
    for (const Entry& e : entries)
        if ((!errorsOnly || e.isError) && e.text.find(fragment) != std::string::npos) return true;
    return false;
}

int Log::ErrorCount() const {
    int n = 0;
    for (const Entry& e : entries) n += e.isError ? 1 : 0;
    return n;
}

}  // namespace engine
