#pragma once
#include <string>

#include "platform/engine/FieldProblem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace engine {
class TypeRegistry;
}

namespace ui {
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
    /// What is wrong with the values scene data gave this widget (the field and why); empty when fine.
    engine::FieldProblem Problem() const;
};

}  // namespace ui
