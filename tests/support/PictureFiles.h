#pragma once
// Picture files written byte by byte for tests: PNGs of any colour type and depth (with a palette
// or a transparent colour), chunks to splice into them, and a small JPEG from the game's own image
// library. The PNG writer stores its data uncompressed, so each file's size is plain to see.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void PutBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

/// One PNG chunk: length, type, data, CRC.
inline Bytes PngChunk(const std::string& type, const Bytes& data) {
    Bytes chunk;
    PutBe32(chunk, std::uint32_t(data.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    PutBe32(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
    return chunk;
}

/// A zlib stream of `data` in stored (uncompressed) blocks.
inline Bytes ZlibStored(const Bytes& data) {
    Bytes z = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        z.push_back(at + n == data.size() ? 1 : 0);
        z.push_back(std::uint8_t(n)), z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n)), z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) a = (a + v) % 65521, b = (b + a) % 65521;
    PutBe32(z, b << 16 | a);
    return z;
}

struct PngSpec {
    int width = 1;
    int height = 1;
    /// 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    int colourType = 6;
    int bitDepth = 8;
    /// The rows as stored, without their filter bytes: (width * channels * bitDepth / 8) bytes each.
    Bytes rows;
    /// RGB triples, for colour type 3.
    Bytes palette;
    /// The tRNS chunk's data; empty for none.
    Bytes transparency;
    /// Chunks put before the image data.
    std::vector<Bytes> extra;
};

inline Bytes Png(const PngSpec& spec) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    PutBe32(header, std::uint32_t(spec.width));
    PutBe32(header, std::uint32_t(spec.height));
    header.insert(header.end(), {std::uint8_t(spec.bitDepth), std::uint8_t(spec.colourType), 0, 0, 0});
    auto add = [&file](const Bytes& chunk) { file.insert(file.end(), chunk.begin(), chunk.end()); };
    add(PngChunk("IHDR", header));
    for (const Bytes& chunk : spec.extra) add(chunk);
    if (!spec.palette.empty()) add(PngChunk("PLTE", spec.palette));
    if (!spec.transparency.empty()) add(PngChunk("tRNS", spec.transparency));
    const std::size_t stride = spec.height > 0 ? spec.rows.size() / std::size_t(spec.height) : 0;
    Bytes filtered;
    for (int y = 0; y < spec.height; ++y) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), spec.rows.begin() + std::ptrdiff_t(std::size_t(y) * stride),
                        spec.rows.begin() + std::ptrdiff_t(std::size_t(y + 1) * stride));
    }
    add(PngChunk("IDAT", ZlibStored(filtered)));
    add(PngChunk("IEND", {}));
    return file;
}

/// A `width` x `height` RGBA PNG of one colour.
inline Bytes SolidPng(int width, int height, std::uint8_t r = 200, std::uint8_t g = 40, std::uint8_t b = 40) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (int i = 0; i < width * height; ++i) spec.rows.insert(spec.rows.end(), {r, g, b, 255});
    return Png(spec);
}

/// A `width` x `height` baseline JPEG of one colour, from the image library's own encoder.
inline Bytes SolidJpeg(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 120, 200, 255));
    Bytes buffer(std::size_t(width) * std::size_t(height) * 4 + 65536);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    const int rc = IMG_SaveJPG_RW(s, rw, 0, 90);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) return {};
    buffer.resize(std::size_t(size));
    return buffer;
}

}  // namespace testsupport
