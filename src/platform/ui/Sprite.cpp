#include "platform/ui/Sprite.h"

#include <fstream>
#include <iterator>

#include "platform/engine/PictureHeader.h"
#include "platform/engine/Resources.h"

namespace ui {

bool Sprite::SetEncoded(std::vector<std::uint8_t> data, std::string& error) {
    std::string format;
    int w = 0, h = 0;
    if (!engine::ReadPictureSize(data, w, h, format)) {
        error = "not a PNG or JPEG picture";
        return false;
    }
    if (w > engine::kMaxPictureSide || h > engine::kMaxPictureSide) {
        error = format + " picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
                std::to_string(engine::kMaxPictureSide) + " pixels a side";
        return false;
    }
    width = w;
    height = h;
    bytes = std::move(data);
    return true;
}

void Sprite::RegisterLoaders(engine::Resources& resources) {
    auto loader = [](const std::string& file, std::string& error) -> std::unique_ptr<engine::Asset> {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = file + ": not readable";
            return nullptr;
        }
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        auto sprite = std::make_unique<Sprite>();
        if (!sprite->SetEncoded(std::move(data), error)) {
            error = file + ": " + error;
            return nullptr;
        }
        return sprite;
    };
    resources.RegisterLoader(".png", loader);
    resources.RegisterLoader(".jpg", loader);
    resources.RegisterLoader(".jpeg", loader);
}

}  // namespace ui
