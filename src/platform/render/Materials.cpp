/*
 * Generates surface textures from arithmetic alone, and works out which material a name or a scene
 * value means. MaterialTexture samples Pattern once per texel, and Pattern layers hashed noise,
 * edge distances and sine waves into a colour. The noise depends only on coordinates and fixed
 * seeds, so a material gives the same bytes on each call. The name functions share kNames, whose
 * order ties each name to its enum value, and the field decoder at the end reads scene data
 * through them.
 */
#include "platform/render/Materials.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace render {

namespace {

// Indexed by the enum's value, so the order must match Material. An entry left out would become a
// null pointer at the end of the array, which MaterialByName would then compare against.
constexpr std::array<const char*, kMaterialCount> kNames = {"plain", "concrete", "brick", "wood",
                                                            "metal", "ground",   "sand",  "cloth"};

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for most negative values, which a plain char above 127 can have, hence
    // the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A hash of a lattice point, 0..1.
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, as many as a float holds exactly.
    return float(h & 0xffffffu) / float(0xffffff);
}

// Smooth value noise that repeats every `period` lattice cells, at u, v in cells.
float Noise(float u, float v, int period, std::uint32_t seed) {
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const float fx = u - float(x0), fy = v - float(y0);
    auto at = [&](int x, int y) {
        // The second modulo handles negatives: with a period of 4, cell -1 gives (-1 + 4) % 4 = 3.
        // Cell 4 gives 0, so the far edge meets the near one.
        return Hash(((x % period) + period) % period, ((y % period) + period) % period, seed);
    };
    // The curve is flat at 0 and 1, which softens the cell borders.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Octaves of noise over the whole tile (s, t in 0..1), 0..1.
float Fractal(float s, float t, int cells, int octaves, std::uint32_t seed) {
    // Each octave doubles the cells and halves the weight; the period doubles along with the
    // cells, so each octave still repeats over the tile. Dividing by the summed weights, 1 + 0.5 +
    // 0.25 = 1.75 for three octaves, keeps the result in 0..1. octaves must be at least 1, or this
    // ends in 0 / 0.
    float sum = 0.0f, weight = 0.0f, amp = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(s * float(cells), t * float(cells), cells, seed + std::uint32_t(o));
        weight += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / weight;
}

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

// Distance of x (0..1 across a cell) from the nearer cell edge, 0..0.5.
float EdgeDistance(float x) {
    x -= std::floor(x);
    return std::min(x, 1.0f - x);
}

Rgb Pattern(Material m, float s, float t) {
    switch (m) {
        case Material::Plain:
            return {1.0f, 1.0f, 1.0f};
        case Material::Concrete: {
            // Cast panels: mottled grey with a few pores and a seam round the tile.
            const float n = Fractal(s, t, 4, 4, 11);
            // One value per cell of a 64 by 64 grid; about 7 cells in 100 become pores.
            const float pores = Hash(int(s * 64), int(t * 64), 12) > 0.93f ? 0.82f : 1.0f;
            const float seam = std::min(EdgeDistance(s), EdgeDistance(t)) < 0.012f ? 0.82f : 1.0f;
            const float v = (0.80f + 0.22f * n) * pores * seam;
            return {v, v, v * 0.98f};
        }
        case Material::Brick: {
            // Eight courses of four bricks a tile, every other course shifted by half a brick.
            const float row = t * 8.0f;
            const int course = int(std::floor(row));
            const float col = s * 4.0f + (course % 2 ? 0.5f : 0.0f);
            const int brick = int(std::floor(col));
            // A course is 1/8 of the tile high and a brick 1/4 wide, so both limits come to
            // 0.00875 of the tile and the joints are equally thick.
            const bool mortar = EdgeDistance(row) < 0.07f || EdgeDistance(col) < 0.035f;
            if (mortar) return Scale({0.86f, 0.84f, 0.80f}, 0.85f + 0.1f * Fractal(s, t, 8, 2, 21));
            // Masking with 3 wraps the shifted courses: at s = 0.9 in an odd course col is 4.1, so
            // brick 4 takes the tone of brick 0 and the half bricks at the two sides match.
            const float tone = Hash(brick & 3, course & 7, 22);
            const Rgb base = Mix({0.78f, 0.36f, 0.26f}, {0.62f, 0.28f, 0.22f}, tone);
            return Scale(base, 0.88f + 0.2f * Fractal(s, t, 16, 2, 23));
        }
        case Material::Wood: {
            // Crate boards: five planks across the tile with dark gaps, grain along them, and a
            // frame round the edge.
            const float plank = t * 5.0f;
            const int board = int(std::floor(plank));
            // The offset per board keeps the grain from running on across neighbouring planks.
            const float grain = Fractal(s * 0.25f + float(board) * 0.37f, t * 2.0f, 4, 3, 31);
            const float lines = 0.5f + 0.5f * std::sin((t * 40.0f + grain * 6.0f) * 3.14159f);
            float v = 0.78f + 0.12f * lines + 0.12f * Hash(board, 0, 32);
            if (EdgeDistance(plank) < 0.06f) v *= 0.55f;
            if (std::min(EdgeDistance(s), EdgeDistance(t)) < 0.06f) v *= 0.82f;
            return Scale({1.0f, 0.82f, 0.62f}, v);
        }
        case Material::Metal: {
            // Ribbed sheet: vertical ribs, streaks of wear, a few rust spots.
            const float rib = 0.5f + 0.5f * std::cos(s * 8.0f * 6.28318f);
            // The noise runs eight times faster along s than along t, which stretches it into
            // vertical streaks.
            const float wear = Fractal(s * 4.0f, t * 0.5f, 4, 3, 41);
            const float rust = Fractal(s, t, 4, 3, 42);
            Rgb c = Scale({0.92f, 0.94f, 0.96f}, 0.78f + 0.14f * rib + 0.1f * wear);
            // Rust fades in: a value of 0.76 mixes in 0.08 * 6 = 0.48 of the rust colour, and
            // about 0.85 gives all of it.
            if (rust > 0.68f) c = Mix(c, {0.70f, 0.42f, 0.26f}, std::min(1.0f, (rust - 0.68f) * 6.0f));
            return c;
        }
        case Material::Ground: {
            // Packed earth: broad patches, grit, small stones.
            const float patches = Fractal(s, t, 3, 4, 51);
            const float grit = Hash(int(s * 64), int(t * 64), 52);
            const float stone = Noise(s * 16.0f, t * 16.0f, 16, 53) > 0.78f ? 1.12f : 1.0f;
            // Can exceed 1 on a stone; MaterialTexture clamps it.
            const float v = (0.74f + 0.26f * patches + 0.08f * (grit - 0.5f)) * stone;
            return Scale({1.0f, 0.95f, 0.86f}, v);
        }
        case Material::Sand: {
            // Wind ripples across fine grain.
            const float ripple =
                0.5f + 0.5f * std::sin((t * 6.0f + Fractal(s, t, 2, 2, 61) * 1.5f) * 6.28318f);
            const float grain = Hash(int(s * 64), int(t * 64), 62);
            const float v = 0.84f + 0.1f * ripple + 0.06f * (grain - 0.5f);
            return Scale({1.0f, 0.97f, 0.90f}, v);
        }
        case Material::Cloth: {
            // Woven sacking: a fine cross weave with seams every half tile.
            const float weave =
                0.5f + 0.25f * (std::sin(s * 64.0f * 3.14159f) + std::sin(t * 64.0f * 3.14159f));
            // Doubling t puts the seams at t = 0, 0.5 and 1.
            const float seam = EdgeDistance(t * 2.0f) < 0.04f ? 0.72f : 1.0f;
            const float v = (0.80f + 0.12f * weave + 0.08f * Fractal(s, t, 4, 2, 71)) * seam;
            return {v, v * 0.97f, v * 0.9f};
        }
    }
    return {1.0f, 1.0f, 1.0f};
}

}  // namespace

const char* MaterialName(Material m) {
    const auto i = std::size_t(m);
    return i < kNames.size() ? kNames[i] : "plain";
}

std::optional<Material> MaterialByName(std::string_view name) {
    const std::string lower = Lower(name);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (lower == kNames[i]) return Material(i);
    return std::nullopt;
}

std::string MaterialNames() {
    std::string out;
    for (const char* n : kNames) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Finds words anywhere in the name, ignoring case, and the first matching group wins:
// "Metal_Crate" is wood because "crate" is tested before "metal". The layer counts only when no
// word matches.
Material DefaultMaterial(int layer, std::string_view objectName) {
    const std::string name = Lower(objectName);
    auto has = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (name.find(w) != std::string::npos) return true;
        return false;
    };
    // Order matters: "sandbags" before "sand", "crate" before the layer.
    if (has({"sandbag"})) return Material::Cloth;
    if (has({"floor", "ground", "road"})) return Material::Ground;
    if (has({"sand", "dune"})) return Material::Sand;
    if (has({"crate", "box", "plank"})) return Material::Wood;
    if (has({"barrel", "container", "metal", "pipe", "drone", "tank"})) return Material::Metal;
    if (has({"brick", "house", "building"})) return Material::Brick;
    if (has({"wall", "pillar", "lintel", "bunker", "concrete", "block"})) return Material::Concrete;
    if (layer == 10) return Material::Ground;
    if (layer == 0) return Material::Concrete;
    return Material::Plain;
}

float MaterialTileMetres(Material m) {
    switch (m) {
        case Material::Concrete:
            return 2.0f;
        case Material::Brick:
            return 1.0f;
        case Material::Wood:
            return 1.0f;
        case Material::Metal:
            return 1.0f;
        case Material::Ground:
            return 4.0f;
        case Material::Sand:
            return 3.0f;
        case Material::Cloth:
            return 0.6f;
        case Material::Plain:
            break;
    }
    return 1.0f;
}

std::vector<std::uint8_t> MaterialTexture(Material m) {
    constexpr int n = kMaterialTextureSize;
    std::vector<std::uint8_t> out(std::size_t(n) * n * 4);
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
    auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples texel centres, so s and t stay strictly between 0 and 1 and the 64-cell
            // grids in Pattern are indexed 0..63.
            const Rgb c = Pattern(m, (float(x) + 0.5f) / n, (float(y) + 0.5f) / n);
            std::uint8_t* p = &out[(std::size_t(y) * n + std::size_t(x)) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    return out;
}

}  // namespace render

namespace engine {

bool FieldCodec<std::optional<render::Material>>::Decode(const nlohmann::json& j,
                                                         std::optional<render::Material>& out,
                                                         LoadContext& ctx) {
    // null is a valid value that clears the material, unlike an unknown name, which fails with the
    // list of known ones. A failure leaves out unchanged.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a material name (a string), got " + DescribeJson(j));
    const auto m = render::MaterialByName(j.get<std::string>());
    if (!m)
        return ctx.Fail("unknown material \"" + j.get<std::string>() +
                        "\" (known: " + render::MaterialNames() + ")");
    out = *m;
    return true;
}

}  // namespace engine
