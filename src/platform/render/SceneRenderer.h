#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/FrameScene.h"
#include "platform/render/Geometry.h"
#include "platform/render/GlApi.h"
#include "platform/render/ShaderProgram.h"

namespace render {

/// Draws a FrameScene with OpenGL into the bound framebuffer: the solids and meshes lit by one sun
/// with a little fog, the debug lines, the effects, then the weapon in view over everything (the
/// depth is cleared for it, so it never sinks into a wall). Needs a current context from `Init` to
/// `Release`.
class SceneRenderer {
public:
    /// What the last `Render` drew.
    struct Stats {
        int solids = 0;
        int meshes = 0;
        int lines = 0;
        int quads = 0;
        int weaponParts = 0;
    };

    /// Builds the programs and the unit solids; false with `error` when a program does not build.
    bool Init(GlApi api, std::string& error);
    void Release();
    /// Clears to the sky colour and draws `scene` on a `width` x `height` viewport.
    void Render(const FrameScene& scene, int width, int height);
    const Stats& LastStats() const { return stats; }
    /// Mesh buffers kept (one per mesh collider drawn lately).
    std::size_t CachedMeshes() const { return meshCache.size(); }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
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

    static GpuMesh Upload(const std::vector<SolidVertex>& vertices);
    static void Free(GpuMesh& mesh);
    const GpuMesh& MeshFor(Primitive p) const;
    void DrawSolid(const GpuMesh& mesh, const glm::mat4& model, const math::Vector4& color);
    void DrawColored(const std::vector<ColoredVertex>& vertices, unsigned mode,
                     const glm::mat4& viewProjection);
    void SetFrame(const glm::mat4& viewProjection, const math::Vector3& eye, const math::Vector3& light,
                  float fog);

    ShaderProgram solid, colored;
    struct {
        int model = -1, viewProjection = -1, normalMatrix = -1, color = -1, light = -1, eye = -1,
            fogColor = -1, fogDensity = -1, twoSided = -1;
    } su;
    int coloredViewProjection = -1;
    GpuMesh box, sphere, cylinder;
    unsigned coloredVao = 0, coloredVbo = 0;
    std::unordered_map<std::uint64_t, CachedMesh> meshCache;
    std::uint64_t frame = 0;
    Stats stats;
};

}  // namespace render
