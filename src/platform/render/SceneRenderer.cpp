/*
 * Draws a FrameScene with OpenGL in a fixed order of passes: shadow map, solids, level meshes,
 * sky, debug lines, effects, and last the weapon in view. Init compiles the programs and uploads
 * the shared shapes, and has to succeed with a current context before Render is called; Release
 * needs that context too. Within a frame RenderShadows sets the matrix that SetFrame hands to the
 * solid programs, and SetFrame picks the program variant that DrawSolid then uses. The passes
 * share GL state such as depth range, culling and the active texture unit, so moving one means
 * checking what it inherits and what it leaves behind.
 */
#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/physics/Shape.h"
#include "platform/render/Shaders.h"

namespace render {

namespace {

// Frames a mesh's buffers are kept after it was last drawn.
constexpr std::uint64_t kMeshKeepFrames = 120;
// The share of the depth range in front of the world's that the weapon in view is drawn in.
constexpr double kWeaponDepth = 0.01;
// How far the sun's camera stands back from the ground it looks at, metres.
constexpr float kSunDistance = 120.0f;

// A slab wider and deeper than the shadow map's ground and under 2 m thick: a floor. Whatever its
// shadow would fall on lies under it, out of sight, so it is left out of the map (it would fill
// every texel of it).
bool IsGroundSlab(const SolidDraw& s) {
    // The columns of the model matrix are the box's edges in the world, so the tests below work on
    // lengths without taking the matrix apart.
    if (s.primitive != Primitive::Box) return false;
    const glm::vec3 x = glm::vec3(s.model[0]), y = glm::vec3(s.model[1]), z = glm::vec3(s.model[2]);
    // Adds up what each edge contributes vertically, which is the full height of the box even when
    // it is tilted.
    const float height = std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y);
    const float wide = 2.0f * SceneRenderer::kShadowReach;
    // hypot measures an edge across the ground whatever its heading: a 200 m edge turned by 45
    // degrees is about (141, 0, 141) and still counts as 200. Each side needs at least
    // kShadowReach. The last test turns down slabs whose thickness leans sideways, such as ramps,
    // which can throw a visible shadow.
    return height < 2.0f && std::hypot(x.x, x.z) >= wide * 0.5f && std::hypot(z.x, z.z) >= wide * 0.5f &&
           std::fabs(y.x) + std::fabs(y.z) < 0.01f;
}

void Uniform3(int location, const math::Vector3& v) {
    glUniform3fv(location, 1, glm::value_ptr(v));
}

// The clip volume of a view-projection (x, y and z within -w..w) as six planes facing inwards.
class ClipVolume {
public:
    explicit ClipVolume(const glm::mat4& m) {
        // A point's clip coordinates are its dot products with the rows, so -w <= x becomes dot(w
        // + x, p) >= 0, and likewise for the other five sides. The planes are not normalised:
        // Misses compares two values that both scale with the length of the normal, so it cancels
        // out.
        const glm::vec4 x = glm::row(m, 0), y = glm::row(m, 1), z = glm::row(m, 2), w = glm::row(m, 3);
        planes = {w + x, w - x, w + y, w - y, w + z, w - z};
    }
    // True when the box `center` +- `half` placed by `model` lies wholly outside one of the planes:
    // none of it could be drawn.
    bool Misses(const glm::mat4& model, const glm::vec3& center, const glm::vec3& half) const {
        const glm::vec3 c = glm::vec3(model * glm::vec4(center, 1.0f));
        // Half edges of the box in world space, which keeps rotation and uneven scale exact
        // instead of growing an axis-aligned box round them.
        const glm::vec3 ax = glm::vec3(model[0]) * half.x, ay = glm::vec3(model[1]) * half.y,
                        az = glm::vec3(model[2]) * half.z;
        for (const glm::vec4& p : planes) {
            const glm::vec3 n{p};
            const float reach =
                std::fabs(glm::dot(n, ax)) + std::fabs(glm::dot(n, ay)) + std::fabs(glm::dot(n, az));
            // `reach` is how far the box extends along the plane's normal. With normal (1, 0, 0),
            // offset 5 and a centre at x = -7 the distance is -2: a half size of 1 is wholly
            // outside, a half size of 3 still reaches in. A box beyond a corner of the volume can
            // pass all six tests and be drawn for nothing, but a visible one is not dropped.
            if (glm::dot(n, c) + p.w < -reach) return true;
        }
        return false;
    }

private:
    std::array<glm::vec4, 6> planes;
};

// Look is a plain struct that code can fill without the loader's checks, so a zero or non-finite
// direction is replaced by the default here before it can spread NaN through the matrices and the
// lighting.
math::Vector3 SafeSun(const math::Vector3& d) {
    const float len = glm::length(d);
    if (!std::isfinite(len) || len < 1e-4f) return Look{}.sunDirection;
    return d / len;
}

}  // namespace

// Compiles one combination of the kFlat, kFlash and kShadowed bits by putting the matching defines
// in front of the same two sources. The bits are also the index into `solids`, so a draw finds its
// program by or-ing flags together.
engine::Result<void> SceneRenderer::BuildSolid(int variant) {
    std::string defines;
    if (variant & kFlat) defines += shaders::kSolidFlat;
    if (variant & kFlash) defines += shaders::kSolidFlash;
    if (variant & kShadowed) defines += shaders::kSolidShadowed;
    const std::string vertex = defines + shaders::kSolidVertex, fragment = defines + shaders::kSolidFragment;
    SolidProgram& p = solids[variant];
    if (auto built = p.program.Build(api, "solid", vertex.c_str(), fragment.c_str()); !built) return built;
    const ShaderProgram& sp = p.program;
    p.model = sp.Uniform("uModel");
    p.viewProjection = sp.Uniform("uViewProjection");
    p.normalMatrix = sp.Uniform("uNormalMatrix");
    p.shadowMatrix = sp.Uniform("uShadowMatrix");
    p.tile = sp.Uniform("uTile");
    p.color = sp.Uniform("uColor");
    p.textures = sp.Uniform("uTextures");
    p.shadowMap = sp.Uniform("uShadowMap");
    p.light = sp.Uniform("uLightDirection");
    p.sunColor = sp.Uniform("uSunColor");
    p.skyAmbient = sp.Uniform("uSkyAmbient");
    p.groundAmbient = sp.Uniform("uGroundAmbient");
    p.eye = sp.Uniform("uEye");
    p.fogColor = sp.Uniform("uFogColor");
    p.fogDensity = sp.Uniform("uFogDensity");
    p.twoSided = sp.Uniform("uTwoSided");
    p.pixelSize = sp.Uniform("uPixelSize");
    p.flashPosition = sp.Uniform("uFlashPosition");
    p.flashColor = sp.Uniform("uFlashColor");
    p.flashRange = sp.Uniform("uFlashRange");
    // glUniform1i writes to the program in use, hence Use first. Sampler units stay with the
    // program, so setting them once is enough: unit 0 holds the material, unit 1 the shadow map,
    // as Render binds them.
    sp.Use();
    glUniform1i(p.textures, 0);
    glUniform1i(p.shadowMap, 1);
    return {};
}

engine::Result<void> SceneRenderer::Init(GlApi glApi) {
    api = glApi;
    // Builds the variants up front, so that the first muzzle flash or shadowed frame does not stop
    // to compile. The first program that fails ends Init with its error.
    for (int v = 0; v < kSolidVariants; ++v)
        if (auto built = BuildSolid(v); !built) return built;
    if (auto built = colored.Build(api, "coloured", shaders::kColoredVertex, shaders::kColoredFragment);
        !built)
        return built;
    if (auto built = shadow.Build(api, "shadow", shaders::kShadowVertex, shaders::kShadowFragment); !built)
        return built;
    if (auto built = sky.Build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment); !built) return built;
    if (auto built = sun.Build(api, "sun", shaders::kSunVertex, shaders::kSunFragment); !built) return built;
    shu.model = shadow.Uniform("uModel");
    shu.lightViewProjection = shadow.Uniform("uLightViewProjection");
    sku.inverseViewProjection = sky.Uniform("uInverseViewProjection");
    sku.eye = sky.Uniform("uEye");
    sku.skyTop = sky.Uniform("uSkyTop");
    sku.skyHorizon = sky.Uniform("uSkyHorizon");
    sku.fogColor = sky.Uniform("uFogColor");
    sku.light = sky.Uniform("uLightDirection");
    sku.sunColor = sky.Uniform("uSunColor");
    sku.exposure = sky.Uniform("uExposure");
    snu.viewProjection = sun.Uniform("uViewProjection");
    snu.eye = sun.Uniform("uEye");
    snu.light = sun.Uniform("uLightDirection");
    snu.spread = sun.Uniform("uSpread");
    snu.sunColor = sun.Uniform("uSunColor");
    snu.exposure = sun.Uniform("uExposure");
    coloredViewProjection = colored.Uniform("uViewProjection");

    box = Upload(UnitBox());
    sphere = Upload(UnitSphere(10, 16));
    cylinder = Upload(UnitCylinder(14));

    // The vertex array records the layout once; the buffer stays without storage until DrawColored
    // fills it. Attribute 0 is read from offset 0, so the position has to remain the first member
    // of ColoredVertex.
    glGenVertexArrays(1, &coloredVao);
    glGenBuffers(1, &coloredVbo);
    glBindVertexArray(coloredVao);
    glBindBuffer(GL_ARRAY_BUFFER, coloredVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex),
                          reinterpret_cast<const void*>(offsetof(ColoredVertex, color)));
    glBindVertexArray(0);

    BuildSky();
    BuildTextures();
    BuildShadowMap();
    return {};
}

void SceneRenderer::BuildTextures() {
    // A texture of its own for each material: a draw has one material, and plain 2D textures are
    // read faster than the layers of an array.
    glGenTextures(kMaterialCount, materialTextures);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int m = 0; m < kMaterialCount; ++m) {
        // The index is the material's numeric value, which DrawSolid uses to pick the texture
        // again.
        glBindTexture(GL_TEXTURE_2D, materialTextures[m]);
        const std::vector<std::uint8_t> pixels = MaterialTexture(Material(m));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kMaterialTextureSize, kMaterialTextureSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        // The minifying filter below reads smaller levels, and a texture lacking them would count
        // as incomplete and sample as black.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Repeats in both directions, so that a surface larger than one tile keeps its pattern
        // instead of smearing the edge texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::BuildSky() {
    // A grid of screen points, 24 x 16 cells, as triangles; and the sun's square.
    constexpr int kColumns = 24, kRows = 16;
    std::vector<glm::vec2> grid;
    grid.reserve(std::size_t(kColumns * kRows * 6));
    auto at = [](int i, int j) {
        // Maps cell corners to -1..1 across the screen: column 0 gives -1, column 6 of 24 gives
        // -0.5 and column 24 gives 1.
        return glm::vec2(-1.0f + 2.0f * float(i) / kColumns, -1.0f + 2.0f * float(j) / kRows);
    };
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i)
            for (const glm::vec2& p :
                 {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                grid.push_back(p);
    // 24 x 16 cells of two triangles make 2304 vertices; RenderSky draws this count, so the grid
    // can change size here alone.
    skyVertices = int(grid.size());
    const glm::vec2 square[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    auto upload = [](unsigned& vao, unsigned& vbo, const glm::vec2* data, std::size_t n) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(glm::vec2)), data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Ties the buffer bound at this moment to the vertex array, so both binds have to come
        // before it.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    };
    upload(skyVao, skyVbo, grid.data(), grid.size());
    upload(sunVao, sunVbo, square, 6);
    glBindVertexArray(0);
}

void SceneRenderer::BuildShadowMap() {
    glGenTextures(1, &shadowDepth);
    // Works on unit 1, the shadow map's own, and returns to unit 0 below because DrawSolid binds
    // material textures without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Compared on lookup and filtered: every tap is already a blend of four comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing a reference depth with the stored one, 1 where
    // the reference is not farther from the sun. Without it the sampler would deliver raw depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    GLint previous = 0;
    // The target in use need not be framebuffer 0, so it is remembered and put back instead of
    // binding 0.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    // The framebuffer has depth alone. Turning off the colour outputs says so, as some desktop
    // contexts otherwise report it incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // Failure here does not fail Init: a zero `shadowFbo` makes Render skip the shadow pass and
    // choose the programs without shadows. The depth texture stays allocated until Release.
    if (!complete) {
        glDeleteFramebuffers(1, &shadowFbo);
        shadowFbo = 0;
    }
}

void SceneRenderer::DepthRange(double nearEnd, double farEnd) const {
    // The desktop call takes doubles, the phone's floats; neither context offers the other.
    if (api == GlApi::Es30)
        glDepthRangef(GLfloat(nearEnd), GLfloat(farEnd));
    else
        glDepthRange(nearEnd, farEnd);
}

// Tests the buffer, vertex array, texture and framebuffer names before deleting them and zeroes
// them afterwards, so a second call or one after an Init that stopped halfway finds nothing to
// delete twice.
void SceneRenderer::Release() {
    for (SolidProgram& p : solids) p.program.Release();
    colored.Release();
    shadow.Release();
    sky.Release();
    sun.Release();
    Free(box);
    Free(sphere);
    Free(cylinder);
    // The cache entries hold bare GL names, so they are freed one by one before the map forgets
    // them.
    for (auto& [id, cached] : meshCache) Free(cached.mesh);
    meshCache.clear();
    if (coloredVbo) glDeleteBuffers(1, &coloredVbo);
    if (coloredVao) glDeleteVertexArrays(1, &coloredVao);
    for (unsigned* vbo : {&skyVbo, &sunVbo})
        if (*vbo) glDeleteBuffers(1, vbo);
    for (unsigned* vao : {&skyVao, &sunVao})
        if (*vao) glDeleteVertexArrays(1, vao);
    skyVbo = sunVbo = skyVao = sunVao = 0;
    // All material textures are generated in one call, so the first name stands for the whole set.
    if (materialTextures[0]) glDeleteTextures(kMaterialCount, materialTextures);
    std::fill(std::begin(materialTextures), std::end(materialTextures), 0u);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowDepth) glDeleteTextures(1, &shadowDepth);
    coloredVbo = coloredVao = shadowFbo = shadowDepth = 0;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const std::vector<SolidVertex>& vertices) {
    GpuMesh m;
    m.count = int(vertices.size());
    if (!vertices.empty()) {
        // Starts from a real vertex rather than from zero, which would stretch the bounds to the
        // origin. Vertices with x from 2 to 6 give centre 4 and half size 2, the form that
        // ClipVolume::Misses takes.
        glm::vec3 lo = vertices.front().position, hi = lo;
        for (const SolidVertex& v : vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        m.center = (lo + hi) * 0.5f;
        m.half = (hi - lo) * 0.5f;
    }
    // Made even for an empty list: the non-zero vertex array tells MeshFor that the upload has
    // been done, so an empty mesh is not uploaded again each frame.
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(SolidVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // Position at 0 and normal at 1. The shadow pass draws from these same vertex arrays, so its
    // program depends on this layout as well.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SolidVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SolidVertex),
                          reinterpret_cast<const void*>(offsetof(SolidVertex, normal)));
    glBindVertexArray(0);
    return m;
}

void SceneRenderer::Free(GpuMesh& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    // Clears the names, which makes a repeated Free harmless and lets MeshFor see that the mesh
    // needs uploading.
    m = {};
}

const SceneRenderer::GpuMesh& SceneRenderer::MeshFor(Primitive p) const {
    // Whatever is neither box nor sphere is drawn as the cylinder, so a new primitive needs its
    // own case here.
    return p == Primitive::Box ? box : p == Primitive::Sphere ? sphere : cylinder;
}

// Returns the uploaded form of a level mesh, uploading it on first use or when its content hash
// has changed under the same id. Null means the draw has no shape and is to be skipped. Use the
// pointer at once: Render later drops old entries from the cache.
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const MeshDraw& md) {
    if (!md.shape) return nullptr;
    CachedMesh& cached = meshCache[md.id];
    if (!cached.mesh.vao || cached.hash != md.contentHash) {
        Free(cached.mesh);
        cached.mesh = Upload(MeshTriangles(md.shape->vertices, md.shape->indices));
        cached.hash = md.contentHash;
    }
    // Stamped before the caller tests visibility, so a mesh that is in the scene but culled keeps
    // its buffers, and turning the camera back costs no upload.
    cached.lastFrame = frame;
    return &cached.mesh;
}

// Starts a run of DrawSolid calls: it chooses the pass's variant and loads the light and camera
// into the programs. `shadowMatrix` must be current by then, so RenderShadows comes first in a
// shadowed frame.
void SceneRenderer::SetFrame(const Look& look, const FrameLight& f, int width, int height) {
    // A flash counts when it has both some light and some range; otherwise the cheaper programs
    // without it are used.
    const bool flash = f.flash.color.r + f.flash.color.g + f.flash.color.b > 0.0f && f.flash.range > 0.0f;
    passVariant = (flash ? kFlash : 0) | (f.shadowed ? kShadowed : 0);
    // The exposure goes into the colours here rather than into every pixel: all the light before
    // the tone curve is a sum of these times the surface.
    const float e = look.exposure;
    // A pass draws flat boxes and smooth shapes in mixed order, and uniforms belong to a program,
    // so both variants get the full set.
    for (int variant : {passVariant, passVariant | kFlat}) {
        const SolidProgram& p = solids[variant];
        p.program.Use();
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
        glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        Uniform3(p.eye, f.eye);
        Uniform3(p.light, f.light);
        Uniform3(p.sunColor, look.sunColor * e);
        Uniform3(p.skyAmbient, look.skyAmbient * e);
        Uniform3(p.groundAmbient, look.groundAmbient * e);
        Uniform3(p.fogColor, look.fogColor * e);
        glUniform1f(p.fogDensity, f.fogDensity);
        glUniform1f(p.twoSided, 0.0f);
        // A window shrunk to nothing reports size 0; the max keeps the division finite.
        glUniform2f(p.pixelSize, 1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
        Uniform3(p.flashPosition, f.flash.position);
        Uniform3(p.flashColor, f.flash.color * e);
        glUniform1f(p.flashRange, f.flash.range);
    }
    // The loop switched programs behind UseSolid's back. Forgetting the last one makes the next
    // draw bind its own, and also covers the sky, line and effect programs that ran since the
    // previous pass.
    solidInUse = -1;
}

SceneRenderer::SolidProgram& SceneRenderer::UseSolid(int variant) {
    // Sorting by distance mixes the variants, so the switch is made just when the variant really
    // changes.
    if (variant != solidInUse) {
        solids[variant].program.Use();
        solidInUse = variant;
    }
    return solids[variant];
}

void SceneRenderer::DrawSolid(const GpuMesh& mesh, const glm::mat4& model, const math::Vector4& color,
                              Material material, bool flat) {
    const SolidProgram& p = UseSolid(passVariant | (flat ? kFlat : 0));
    // Keeps normals at right angles to surfaces under uneven scale. With a scale of (4, 1, 1) the
    // normal (1, 1, 0) becomes (0.25, 1, 0), which is still square to the stretched edge (4, -1,
    // 0); the plain model matrix would give (4, 1, 0).
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(p.color, 1, glm::value_ptr(color));
    const int m = std::clamp(int(material), 0, kMaterialCount - 1);
    // Skips the bind when the texture is already on unit 0. This relies on Render resetting
    // `boundMaterial` at the start of a frame, because it unbinds the texture at the end of one.
    if (m != boundMaterial) {
        glBindTexture(GL_TEXTURE_2D, materialTextures[m]);
        boundMaterial = m;
    }
    glUniform1f(p.tile, MaterialTileMetres(material));
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

// Streams world-space vertices through the one shared buffer, replacing its contents on each call.
// Blending, depth writes and culling are left as the caller set them.
void SceneRenderer::DrawColored(const std::vector<ColoredVertex>& vertices, unsigned mode,
                                const glm::mat4& viewProjection) {
    if (vertices.empty()) return;
    colored.Use();
    glUniformMatrix4fv(coloredViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(coloredVao);
    glBindBuffer(GL_ARRAY_BUFFER, coloredVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ColoredVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
}

void SceneRenderer::RenderShadows(const FrameScene& scene) {
    // The map covers a square of ground round a point ahead of the view, where the player looks.
    const math::Vector3 sun = SafeSun(scene.look.sunDirection);
    math::Vector3 ahead = math::Rotate(scene.view.rotation, math::kForward);
    ahead.y = 0.0f;
    // Looking straight up or down leaves no direction on the ground; the map is then centred on
    // the camera itself.
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : math::Vector3{0.0f};
    // Pushes the centre forward by 0.55 of the reach, so with a high sun the map covers roughly
    // 1.55 reaches ahead of the view and 0.45 behind it.
    const math::Vector3 focus = scene.view.position + ahead * (kShadowReach * 0.55f);
    // lookAt cannot build its axes from an up vector parallel to the line of sight, so a sun
    // almost overhead uses another one.
    const math::Vector3 up = std::fabs(sun.y) > 0.99f ? math::kForward : math::kUp;
    glm::mat4 lightView = glm::lookAt(focus + sun * kSunDistance, focus, up);
    // Whole texels only: the map slides in steps of one, so still shadow edges do not crawl as the
    // view moves.
    const float texel = 2.0f * kShadowReach / float(kShadowMapSize);
    const glm::vec4 origin = lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // Shifts the light's view so that the world origin lands on a texel corner. With texels of 0.1
    // m an origin at 3.27 moves to 3.2, a shift of -0.07. As long as the sun stands still, all
    // other points then move by whole texels too.
    const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    lightView = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * lightView;
    const glm::mat4 lightProjection =
        glm::ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0f, kSunDistance * 2.0f);
    const glm::mat4 lightViewProjection = lightProjection * lightView;
    // Takes clip coordinates from -1..1 to the 0..1 of texture and depth: each is halved, then
    // moved up by 0.5.
    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadowMatrix = toTexture * lightViewProjection;

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // glClear leaves the depth alone while depth writes are masked, so the mask goes on first.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Level meshes are open surfaces that may turn either side to the sun, so both sides cast.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Stores depths slightly farther from the sun than they are. Otherwise a lit surface compared
    // with its own rounded depth would speckle itself with shadow.
    glPolygonOffset(2.0f, 4.0f);
    shadow.Use();
    glUniformMatrix4fv(shu.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    // What lies outside the map's box casts nothing into it.
    const ClipVolume reach(lightViewProjection);
    for (const SolidDraw& s : scene.solids) {
        if (IsGroundSlab(s)) continue;
        const GpuMesh& mesh = MeshFor(s.primitive);
        if (reach.Misses(s.model, mesh.center, mesh.half)) {
            ++stats.shadowCulled;
            continue;
        }
        glUniformMatrix4fv(shu.model, 1, GL_FALSE, glm::value_ptr(s.model));
        glBindVertexArray(mesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
        ++stats.shadowCasters;
    }
    for (const MeshDraw& md : scene.meshes) {
        const GpuMesh* mesh = MeshFor(md);
        if (!mesh) continue;
        if (reach.Misses(md.model, mesh->center, mesh->half)) {
            ++stats.shadowCulled;
            continue;
        }
        glUniformMatrix4fv(shu.model, 1, GL_FALSE, glm::value_ptr(md.model));
        glBindVertexArray(mesh->vao);
        glDrawArrays(GL_TRIANGLES, 0, mesh->count);
        ++stats.shadowCasters;
    }
    // Later passes do not touch the offset, so leaving it on would shift the depths of the visible
    // world. Viewport and culling need no such care, since Render sets both again.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void SceneRenderer::RenderSky(const FrameScene& scene, const glm::mat4& viewProjection) {
    // Only where the world left the far plane: the depth test does the masking.
    const Look& look = scene.look;
    sky.Use();
    // The sky's vertices are screen points; the inverse leads from them back to directions in the
    // world.
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(sku.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    Uniform3(sku.eye, scene.view.position);
    Uniform3(sku.skyTop, look.skyTop);
    Uniform3(sku.skyHorizon, look.skyHorizon);
    Uniform3(sku.fogColor, look.fogColor);
    Uniform3(sku.light, SafeSun(look.sunDirection));
    // Passed without the exposure, unlike in SetFrame, because the sky and sun programs receive
    // the exposure as a uniform of their own.
    Uniform3(sku.sunColor, look.sunColor);
    glUniform1f(sku.exposure, look.exposure);
    // The sky must leave the depth buffer as the world made it, since lines and effects are tested
    // against it afterwards.
    glDepthMask(GL_FALSE);
    // The grid runs counter-clockwise on screen while Render declares clockwise as the front, so
    // culling would throw the sky away.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, skyVertices);

    // The sun, when it stands in front of the view: its halo reaches some 18 degrees round it.
    const math::Vector3 toSun = SafeSun(look.sunDirection);
    // A dot product above the cosine means an angle below the limit. With a field of view of 60
    // degrees the sun is drawn up to 100 degrees from the view's forward, generous enough for wide
    // windows and the halo.
    if (glm::dot(toSun, scene.view.Forward()) > std::cos(glm::radians(scene.view.fieldOfView + 40.0f))) {
        sun.Use();
        glUniformMatrix4fv(snu.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        Uniform3(snu.eye, scene.view.position);
        Uniform3(snu.light, toSun);
        glUniform1f(snu.spread, 0.35f);
        Uniform3(snu.sunColor, look.sunColor);
        glUniform1f(snu.exposure, look.exposure);
        glEnable(GL_BLEND);
        // Adds the sun's light to the sky already drawn instead of replacing it.
        glBlendFunc(GL_ONE, GL_ONE);
        glBindVertexArray(sunVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
}

// Sorts the quads into two batches and draws each with a single call. Render has switched culling
// off by this point, so quads show from both sides.
void SceneRenderer::RenderEffects(const FrameScene& scene, const glm::mat4& viewProjection) {
    // Blended, read the depth but do not write it.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    const math::Vector3 camRight = math::Rotate(scene.view.rotation, math::kRight);
    const math::Vector3 camUp = math::Rotate(scene.view.rotation, math::kUp);
    std::vector<ColoredVertex> normal, additive;
    for (const QuadDraw& q : scene.quads) {
        math::Vector3 u = camRight, v = camUp;
        // A quad without a normal keeps the camera's axes and faces the view; one with a normal
        // gets two axes lying in its surface.
        if (glm::length(q.normal) > 0.5f) {
            const math::Vector3 n = glm::normalize(q.normal);
            // Crossing with a parallel vector gives zero, which cannot be normalised. Normals
            // within about 26 degrees of vertical (cosine 0.9) therefore use kRight as the helper.
            u = glm::normalize(glm::cross(std::fabs(n.y) < 0.9f ? math::kUp : math::kRight, n));
            v = glm::cross(n, u);
        }
        // Halved because corners and rim are measured from the centre: a size of 0.2 reaches 0.1
        // each way.
        u *= q.size * 0.5f;
        v *= q.size * 0.5f;
        std::vector<ColoredVertex>& out = q.additive ? additive : normal;
        // Additive quads come this way even when they have a normal; their star then lies in the
        // plane of the surface, as u and v were replaced above.
        if (q.additive || glm::length(q.normal) <= 0.5f) {
            // Facing the camera: a soft star for light, a soft round puff otherwise; bright or dense
            // in the middle, nothing at the rim.
            math::Vector4 rim = q.color;
            rim.a = 0.0f;
            constexpr int kPoints = 8;
            const float inner = q.additive ? 0.55f : 0.92f;
            for (int i = 0; i < kPoints; ++i) {
                const float a0 = 6.2831853f * float(i) / kPoints, a1 = 6.2831853f * float(i + 1) / kPoints;
                // Even points sit at the full radius and odd ones at `inner`, so eight points make
                // four rays. Triangle 0 runs from 1 to `inner` and triangle 1 from `inner` back to
                // 1, so neighbours share their edge and no gap opens. At 0.92 the outline is
                // nearly round.
                const float r0 = i % 2 ? inner : 1.0f, r1 = (i + 1) % 2 ? inner : 1.0f;
                out.push_back({q.center, q.color});
                out.push_back({q.center + r0 * (std::cos(a0) * u + std::sin(a0) * v), rim});
                out.push_back({q.center + r1 * (std::cos(a1) * u + std::sin(a1) * v), rim});
            }
        } else {
            const math::Vector3 a = q.center - u - v, b = q.center + u - v, c = q.center + u + v,
                                d = q.center - u + v;
            // A mark on a surface: two triangles in one even colour, with no fading rim.
            for (const math::Vector3& p : {a, b, c, a, c, d}) out.push_back({p, q.color});
        }
        ++stats.quads;
    }
    // The batches are not sorted by depth. Ordinary blending goes first, so smoke does not dim the
    // light that is added after it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawColored(normal, GL_TRIANGLES, viewProjection);
    // Alpha scales the added light, so the rim's alpha of 0 adds nothing and the star fades out.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawColored(additive, GL_TRIANGLES, viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Render(const FrameScene& scene, int width, int height) {
    // Counted before any pass, because MeshFor stamps meshes with this number.
    ++frame;
    stats = {};
    // Pass timing: waits for the GPU and charges the time since the last mark to `slot`.
    auto mark = std::chrono::steady_clock::now();
    auto timed = [&](double& slot) {
        if (!passTiming) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        slot += std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };
    // Waits out work queued before this call, so that it is not charged to the shadow pass.
    if (passTiming) glFinish(), mark = std::chrono::steady_clock::now();
    // glClear obeys the scissor box, so one left on by earlier drawing would clear just part of
    // the depth.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    DepthRange(0.0, 1.0);

    const Look& look = scene.look;
    // Needs a complete framebuffer and at least one solid. The same flag goes to SetFrame below,
    // so a frame that skipped the pass does not read an old map.
    const bool shadows = shadowFbo != 0 && !scene.solids.empty();
    if (shadows) RenderShadows(scene);
    timed(stats.shadowMs);

    // Has to follow the shadow pass, which sets the viewport to the size of its map.
    glViewport(0, 0, width, height);
    // The sky covers whatever the world leaves, so only the depth needs clearing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const glm::mat4 view = scene.view.ViewMatrix();
    const glm::mat4 viewProjection = scene.view.Projection(aspect) * view;

    // The map stays on unit 1 for the whole frame, and unit 0 is made active again for DrawSolid's
    // binds.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    glActiveTexture(GL_TEXTURE0);
    boundMaterial = -1;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The world's depths start at 0.01, which keeps the range from 0 to 0.01 free for the weapon.
    DepthRange(kWeaponDepth, 1.0);
    // Unit solids are wound clockwise seen from outside (see Geometry.h).
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    FrameLight world;
    world.viewProjection = viewProjection;
    world.eye = scene.view.position;
    world.light = SafeSun(look.sunDirection);
    world.fogDensity = look.fogDensity;
    world.shadowed = shadows;
    world.flash = scene.flashLight;
    SetFrame(look, world, width, height);
    // Near to far, floors last: what the depth test hides then costs no shading.
    // Solids wholly outside the view are not sent at all.
    const ClipVolume inView(viewProjection);
    drawOrder.clear();
    for (std::size_t i = 0; i < scene.solids.size(); ++i) {
        const SolidDraw& s = scene.solids[i];
        const GpuMesh& mesh = MeshFor(s.primitive);
        if (inView.Misses(s.model, mesh.center, mesh.half)) {
            ++stats.culled;
            continue;
        }
        const float d = glm::distance(glm::vec3(s.model[3]), scene.view.position);
        // The distance runs to the solid's origin, not to its nearest face, which is good enough
        // for an order that affects speed alone. The 1e9 puts floors after everything else; a
        // float steps by 64 there, so floors less than 32 m away tie and fall back to their index.
        drawOrder.push_back({IsGroundSlab(s) ? 1e9f + d : d, i});
    }
    std::sort(drawOrder.begin(), drawOrder.end());
    for (const auto& [distance, i] : drawOrder) {
        const SolidDraw& s = scene.solids[i];
        DrawSolid(MeshFor(s.primitive), s.model, s.color, s.material, s.primitive == Primitive::Box);
        ++stats.solids;
    }

    // Level meshes are surfaces: both sides drawn and lit, each side by its own normal.
    glDisable(GL_CULL_FACE);
    // Meshes are drawn with `flat` false, so passVariant is the one program that needs the switch.
    // UseSolid comes before the write because glUniform1f acts on the program in use.
    const int twoSided = solids[passVariant].twoSided;
    UseSolid(passVariant);
    glUniform1f(twoSided, 1.0f);
    for (const MeshDraw& md : scene.meshes) {
        const GpuMesh* mesh = MeshFor(md);
        if (!mesh) continue;
        if (inView.Misses(md.model, mesh->center, mesh->half)) {
            ++stats.culled;
            continue;
        }
        DrawSolid(*mesh, md.model, md.color, md.material, false);
        ++stats.meshes;
    }
    // Switched back so that curved solids drawn later with this program are lit on one side again.
    UseSolid(passVariant);
    glUniform1f(twoSided, 0.0f);
    std::erase_if(meshCache, [&](const auto& entry) {
        // A mesh last stamped in frame 10 is kept through frame 130 and freed in frame 131.
        if (frame - entry.second.lastFrame <= kMeshKeepFrames) return false;
        // The predicate sees its entry as const while Free clears what it is given, so the names
        // are copied; the entry itself goes away with the erase.
        GpuMesh gone = entry.second.mesh;
        Free(gone);
        return true;
    });

    timed(stats.worldMs);
    RenderSky(scene, viewProjection);
    timed(stats.skyMs);

    // Debug lines, over the geometry they describe but hidden behind walls.
    if (!scene.lines.empty()) {
        std::vector<ColoredVertex> lines;
        lines.reserve(scene.lines.size() * 2);
        for (const LineDraw& l : scene.lines) {
            lines.push_back({l.from, l.color});
            lines.push_back({l.to, l.color});
        }
        DrawColored(lines, GL_LINES, viewProjection);
        stats.lines = int(scene.lines.size());
    }
    if (!scene.quads.empty()) RenderEffects(scene, viewProjection);
    timed(stats.effectsMs);

    // The weapon in view: its own near plane and the front of the depth range, so it stays over
    // whatever the world has in front of the camera.
    if (!scene.weapon.empty()) {
        // Weapon depths end where the world's begin, so the weapon wins against walls without
        // clearing the buffer, while its own parts still hide one another.
        DepthRange(0.0, kWeaponDepth);
        glEnable(GL_CULL_FACE);
        View lens = scene.view;
        // Parts of a held weapon can be closer than the world's near plane. The short far plane
        // keeps the depth steps fine within the thin slice of range.
        lens.nearPlane = 0.02f;
        lens.farPlane = 10.0f;
        FrameLight held;
        // Projection without a view matrix: the weapon's parts are placed relative to the camera
        // already.
        held.viewProjection = lens.Projection(aspect);
        // The lighting has to be in the same space as the parts, so the sun's direction is turned
        // by the inverse of the view's rotation. Eye, fog density and the shadow flag stay at the
        // defaults of FrameLight.
        held.light = math::Rotate(math::Inverse(scene.view.rotation), world.light);
        held.flash = scene.flashLight;
        held.flash.position =
            math::Rotate(math::Inverse(scene.view.rotation), scene.flashLight.position - scene.view.position);
        // Overwrites the world's uniforms in the shared programs, so solids of the world cannot be
        // drawn after this without another SetFrame.
        SetFrame(look, held, width, height);
        for (const SolidDraw& s : scene.weapon) {
            DrawSolid(MeshFor(s.primitive), s.model, s.color, s.material, s.primitive == Primitive::Box);
            ++stats.weaponParts;
        }
    }
    // Puts back the full depth range and unbinds what was used, so drawing that follows the scene
    // does not inherit the weapon's slice.
    DepthRange(0.0, 1.0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    timed(stats.weaponMs);
}

}  // namespace render
