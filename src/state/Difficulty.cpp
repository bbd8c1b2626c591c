/*
 * Turns a difficulty into its scales and its name, and reads a name back by comparing it with what
 * `NameOf` returns, so the spelling lives in one place.
 */
#include "state/Difficulty.h"

#include <cctype>

namespace state {

DifficultyScale ScaleOf(Difficulty d) {
    switch (d) {
        case Difficulty::Recruit:
            // Positional, so the order must follow `DifficultyScale`: spread times 1.8, wait times
            // 1.6, damage times 0.6, 25 hit points healed.
            return {1.8f, 1.6f, 0.6f, 25.0f};
        case Difficulty::Veteran:
            return {0.6f, 0.7f, 1.4f, 0.0f};
        case Difficulty::Regular:
            break;
    }
    return {};
}

const char* NameOf(Difficulty d) {
    switch (d) {
        case Difficulty::Recruit:
            return "Recruit";
        case Difficulty::Veteran:
            return "Veteran";
        case Difficulty::Regular:
            break;
    }
    return "Regular";
}

std::string ShownName(std::string name) {
    // The cast matters: `toupper` is undefined for a negative `char`.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::optional<Difficulty> ParseDifficulty(std::string_view name) {
    for (Difficulty d : {Difficulty::Recruit, Difficulty::Regular, Difficulty::Veteran}) {
        const std::string_view n = NameOf(d);
        // Equal lengths keep `i` valid in both strings and stop "Rec" from matching "Recruit".
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(n[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return d;
    }
    return std::nullopt;
}

}  // namespace state
