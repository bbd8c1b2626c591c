/*
 * Loads pictures without decoding their pixels. The loader reads a whole file into memory and
 * hands the bytes to `SetEncoded`, which takes the size from the header and keeps the encoded
 * data. Failures come back as results, with the file name put in front by the loader.
 */
#include "platform/ui/Sprite.h"

#include <fstream>
#include <iterator>

#include "platform/engine/PictureHeader.h"
#include "platform/engine/Resources.h"

namespace ui {

engine::Result<void> Sprite::SetEncoded(std::vector<std::uint8_t> data) {
    const engine::Result<engine::PictureSize> size = engine::ReadPictureSize(data);
    if (!size) return engine::Result<void>::Fail(size.Error());
    const auto& [w, h, format] = size.Value();
    // A side exactly at the limit is accepted. Every refusal comes before the first assignment
    // below, so size and bytes change together or not at all.
    if (w > engine::kMaxPictureSide || h > engine::kMaxPictureSide)
        return engine::Result<void>::Fail(format + " picture of " + std::to_string(w) + "x" +
                                          std::to_string(h) + " is larger than " +
                                          std::to_string(engine::kMaxPictureSide) + " pixels a side");
    width = w;
    height = h;
    bytes = std::move(data);
    return {};
}

void Sprite::RegisterLoaders(engine::Resources& resources) {
    auto loader = [](const std::string& file) -> engine::Result<std::unique_ptr<engine::Asset>> {
        using Loaded = engine::Result<std::unique_ptr<engine::Asset>>;
        std::ifstream in(file, std::ios::binary);
        if (!in) return Loaded::Fail(file + ": not readable");
        // The extra parentheses keep this from being parsed as a function declaration. Stream
        // buffer iterators copy raw bytes, whitespace included.
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        auto sprite = std::make_unique<Sprite>();
        if (const engine::Result<void> set = sprite->SetEncoded(std::move(data)); !set)
            return Loaded::Fail(file + ": " + set.Error());
        return std::unique_ptr<engine::Asset>(std::move(sprite));
    };
    // One loader serves all three extensions, because the format is read from the bytes and not
    // from the file name.
    resources.RegisterLoader(".png", loader);
    resources.RegisterLoader(".jpg", loader);
    resources.RegisterLoader(".jpeg", loader);
}

}  // namespace ui
