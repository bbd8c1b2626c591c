#pragma once
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
namespace detail {
struct Problem;
}

/// A text widget: a string drawn in its rectangle with a size, a colour and one of nine alignments.
/// The renderer wraps nothing and clips nothing; what does not fit overflows the rectangle.
class Text : public Graphic {
public:
    std::string text;
    /// Font size in canvas units (reference pixels); at least 1.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    /// Registers "Text": text, fontSize, color, alignment (a name such as "MiddleCenter" or 0..8),
    /// raycastTarget. A font size below 1 fails the load.
    static void Register(engine::TypeRegistry& types);

private:
    detail::Problem CheckSceneData() const;
};

}  // namespace ui
