#include "platform/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/engine/PictureHeader.h"

namespace render {

bool DecodePicture(const std::vector<std::uint8_t>& bytes, DecodedPicture& out, std::string& error) {
    out = {};
    int w = 0, h = 0;
    std::string format;
    if (!engine::ReadPictureSize(bytes, w, h, format)) {
        error = "not a PNG or JPEG picture (or its header is cut short)";
        return false;
    }
    if (w > engine::kMaxPictureSide || h > engine::kMaxPictureSide) {
        error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                std::to_string(engine::kMaxPictureSide) + " on a side";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = std::string("cannot read the bytes: ") + SDL_GetError();
        return false;
    }
    const bool png = format == "png" || format == "PNG";
    SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) {
        error = std::string(png ? "PNG" : "JPEG") + " decoding failed: " + IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = std::string("cannot convert the picture to RGBA: ") + SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(rgba->w) * std::size_t(rgba->h) * 4u);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            &out.rgba[std::size_t(y) * std::size_t(rgba->w) * 4u],
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
            std::size_t(rgba->w) * 4u);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace render
