/*
 * Decodes a picture asset into a GPU texture on first use and returns that texture on later
 * requests. Get stores one entry per asset instance id, including for assets that fail, and marks
 * it with the current frame. EndFrame advances the frame and drops entries unused for more than
 * kKeepFrames; Release drops all of them. Get, EndFrame and Release make GL calls and so need a
 * current context.
 */
#include "platform/render/TextureCache.h"

#include <epoxy/gl.h>

#include "platform/engine/Log.h"
#include "platform/render/PictureDecoder.h"
#include "platform/ui/Sprite.h"

namespace render {

const TextureCache::Texture* TextureCache::Get(const engine::Asset& asset, engine::Log& log) {
    auto [it, added] = entries.try_emplace(asset.InstanceId());
    Entry& e = it->second;
    // Stamped before the failure check, so a failed entry still in use stays too and its error is
    // not logged every frame.
    e.lastFrame = frame;
    // A failure is remembered until the entry expires; a request after that decodes and logs
    // again.
    if (!added) return e.failed ? nullptr : &e.texture;

    const auto* sprite = dynamic_cast<const ui::Sprite*>(&asset);
    if (!sprite) {
        // Only pictures shipped or downloaded as PNG/JPEG bytes can be shown; say so once.
        log.Error("render: a raw image shows an asset that is not a picture; drawing a plain rectangle");
        e.failed = true;
        return nullptr;
    }
    // Decoding happens before any GL call, so a failed entry owns no texture.
    const engine::Result<DecodedPicture> decoded = DecodePicture(sprite->Bytes());
    if (!decoded) {
        log.Error("render: a picture cannot be shown (" + decoded.Error() + "); drawing a plain rectangle");
        e.failed = true;
        return nullptr;
    }
    const DecodedPicture& picture = decoded.Value();
    glGenTextures(1, &e.texture.id);
    glBindTexture(GL_TEXTURE_2D, e.texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.rgba.data());
    // No mipmaps are uploaded, so the filter must be one that does not read them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.texture.width = picture.width;
    e.texture.height = picture.height;
    return &e.texture;
}

void TextureCache::EndFrame() {
    ++frame;
    std::erase_if(entries, [&](auto& entry) {
        if (frame - entry.second.lastFrame <= kKeepFrames) return false;
        // Failed entries expire like the others but have no texture to delete.
        if (entry.second.texture.id) glDeleteTextures(1, &entry.second.texture.id);
        return true;
    });
}

void TextureCache::Release() {
    for (auto& [id, e] : entries)
        if (e.texture.id) glDeleteTextures(1, &e.texture.id);
    entries.clear();
}

}  // namespace render
