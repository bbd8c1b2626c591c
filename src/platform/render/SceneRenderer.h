#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/render/FrameScene.h"
#include "platform/render/Geometry.h"
#include "platform/render/GlApi.h"
#include "platform/render/ShaderProgram.h"

namespace render {

/// Draws a FrameScene with OpenGL into the bound framebuffer (the window's own):
///
/// 1. a shadow map from the scene's sun over the ground round the view (level solids, meshes and
///    figures cast into it);
/// 2. the solids and meshes, textured with their material, lit by the sun (shadowed, with soft edges)
///    and the sky and ground's ambient light, in the scene's fog;
/// 3. the sky wherever nothing was drawn: its gradient per vertex of a coarse screen grid, the sun's
///    disc and halo on a square of their own;
/// 4. the debug lines and the effects;
/// 5. the weapon in view, in a depth range of its own in front of the world's, so it never sinks
///    into a wall and needs no second depth clear.
///
/// Lit colours go through a soft tone curve and a slight darkening of the screen's corners. Needs a
/// current context from `Init` to `Release`.
class SceneRenderer {
public:
    /// What the last `Render` drew.
    struct Stats {
        int solids = 0;
        int meshes = 0;
        int lines = 0;
        int quads = 0;
        int weaponParts = 0;
        /// Solids and meshes drawn into the shadow map (floors under the whole map are left out).
        int shadowCasters = 0;
        /// Solids and meshes left out of the view and out of the shadow map because they lie
        /// wholly outside it.
        int culled = 0, shadowCulled = 0;
        /// Milliseconds each pass took, finished on the GPU, when pass timing is on (else 0): the
        /// shadow map, the lit world, the sky, the lines and effects, the weapon in view.
        double shadowMs = 0, worldMs = 0, skyMs = 0, effectsMs = 0, weaponMs = 0;
    };

    /// Edge of the shadow map, texels, and the half width of the square of ground it covers, metres.
    static constexpr int kShadowMapSize = 1024;
    static constexpr float kShadowReach = 32.0f;

    /// Builds the programs, the unit solids, the material textures and the shadow map; fails, saying
    /// why, when a program does not build. A driver that refuses the shadow map leaves shadows out.
    engine::Result<void> Init(GlApi api);
    void Release();
    /// Draws `scene` on a `width` x `height` viewport.
    void Render(const FrameScene& scene, int width, int height);
    const Stats& LastStats() const { return stats; }
    /// On: each pass is waited for and timed (see Stats), which stalls the GPU between passes; for
    /// benchmarks. Off by default.
    void SetPassTiming(bool on) { passTiming = on; }
    bool PassTiming() const { return passTiming; }
    /// The world to shadow map texture space matrix of the last frame (x, y in 0..1 over the map,
    /// z the depth from the sun).
    const glm::mat4& ShadowMatrix() const { return shadowMatrix; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
        /// The box round its vertices: centre and half extents.
        glm::vec3 center{0.0f}, half{0.0f};
    };
    struct CachedMesh {
        GpuMesh mesh;
        std::uint64_t hash = 0;
        std::uint64_t lastFrame = 0;
    };
    struct ColoredVertex {
        math::Vector3 position;
        math::Vector4 color;
    };
    struct FrameLight {
        glm::mat4 viewProjection{1.0f};
        math::Vector3 eye{0.0f};
        math::Vector3 light{0.0f, 1.0f, 0.0f};
        float fogDensity = 0.0f;
        bool shadowed = false;
        FlashLight flash;
    };
    // The lit solids' programs, one for each mix of what a draw needs (see shaders::kSolidFlat):
    // variant bits kFlat, kFlash, kShadowed.
    static constexpr int kFlat = 1, kFlash = 2, kShadowed = 4, kSolidVariants = 8;
    struct SolidProgram {
        ShaderProgram program;
        int model = -1, viewProjection = -1, normalMatrix = -1, shadowMatrix = -1, tile = -1, color = -1,
            textures = -1, shadowMap = -1, light = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1,
            eye = -1, fogColor = -1, fogDensity = -1, twoSided = -1, pixelSize = -1, flashPosition = -1,
            flashColor = -1, flashRange = -1;
    };

    static GpuMesh Upload(const std::vector<SolidVertex>& vertices);
    static void Free(GpuMesh& mesh);
    const GpuMesh& MeshFor(Primitive p) const;
    const GpuMesh* MeshFor(const MeshDraw& md);
    engine::Result<void> BuildSolid(int variant);
    /// Draws with the frame's program for flat (one normal a triangle) or smooth solids.
    void DrawSolid(const GpuMesh& mesh, const glm::mat4& model, const math::Vector4& color, Material material,
                   bool flat);
    SolidProgram& UseSolid(int variant);
    void DrawColored(const std::vector<ColoredVertex>& vertices, unsigned mode,
                     const glm::mat4& viewProjection);
    void SetFrame(const Look& look, const FrameLight& frameLight, int width, int height);
    void RenderShadows(const FrameScene& scene);
    void RenderSky(const FrameScene& scene, const glm::mat4& viewProjection);
    void RenderEffects(const FrameScene& scene, const glm::mat4& viewProjection);
    void BuildTextures();
    void BuildShadowMap();
    void BuildSky();
    void DepthRange(double nearEnd, double farEnd) const;

    GlApi api = GlApi::Core33;
    SolidProgram solids[kSolidVariants];
    // The variant bits of the pass being drawn (kFlash, kShadowed) and the program in use.
    int passVariant = 0, solidInUse = -1;
    ShaderProgram colored, shadow, sky, sun;
    struct {
        int model = -1, lightViewProjection = -1;
    } shu;
    struct {
        int inverseViewProjection = -1, eye = -1, skyTop = -1, skyHorizon = -1, fogColor = -1, light = -1,
            sunColor = -1, exposure = -1;
    } sku;
    struct {
        int viewProjection = -1, eye = -1, light = -1, spread = -1, sunColor = -1, exposure = -1;
    } snu;
    int coloredViewProjection = -1;
    GpuMesh box, sphere, cylinder;
    unsigned coloredVao = 0, coloredVbo = 0;
    unsigned skyVao = 0, skyVbo = 0, sunVao = 0, sunVbo = 0;
    int skyVertices = 0;
    unsigned materialTextures[kMaterialCount] = {};
    int boundMaterial = -1;
    unsigned shadowFbo = 0, shadowDepth = 0;
    glm::mat4 shadowMatrix{1.0f};
    std::unordered_map<std::uint64_t, CachedMesh> meshCache;
    std::vector<std::pair<float, std::size_t>> drawOrder;
    std::uint64_t frame = 0;
    Stats stats;
    bool passTiming = false;
};

}  // namespace render
