#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/physics/Shape.h"
#include "platform/render/Palette.h"
#include "platform/render/Shaders.h"

namespace render {

namespace {

// Towards the sun: high, from the front left.
const math::Vector3 kSunDirection = glm::normalize(math::Vector3{-0.35f, 0.85f, -0.4f});
constexpr float kFogDensity = 0.0035f;
// Frames a mesh's buffers are kept after it was last drawn.
constexpr std::uint64_t kMeshKeepFrames = 120;

}  // namespace

bool SceneRenderer::Init(GlApi api, std::string& error) {
    if (!solid.Build(api, "solid", shaders::kSolidVertex, shaders::kSolidFragment, error)) return false;
    if (!colored.Build(api, "coloured", shaders::kColoredVertex, shaders::kColoredFragment, error))
        return false;
    su.model = solid.Uniform("uModel");
    su.viewProjection = solid.Uniform("uViewProjection");
    su.normalMatrix = solid.Uniform("uNormalMatrix");
    su.color = solid.Uniform("uColor");
    su.light = solid.Uniform("uLightDirection");
    su.eye = solid.Uniform("uEye");
    su.fogColor = solid.Uniform("uFogColor");
    su.fogDensity = solid.Uniform("uFogDensity");
    su.twoSided = solid.Uniform("uTwoSided");
    coloredViewProjection = colored.Uniform("uViewProjection");

    box = Upload(UnitBox());
    sphere = Upload(UnitSphere(12, 20));
    cylinder = Upload(UnitCylinder(20));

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
    return true;
}

void SceneRenderer::Release() {
    solid.Release();
    colored.Release();
    Free(box);
    Free(sphere);
    Free(cylinder);
    for (auto& [id, cached] : meshCache) Free(cached.mesh);
    meshCache.clear();
    if (coloredVbo) glDeleteBuffers(1, &coloredVbo);
    if (coloredVao) glDeleteVertexArrays(1, &coloredVao);
    coloredVbo = coloredVao = 0;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const std::vector<SolidVertex>& vertices) {
    GpuMesh m;
    m.count = int(vertices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(SolidVertex)), vertices.data(),
                 GL_STATIC_DRAW);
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
    m = {};
}

const SceneRenderer::GpuMesh& SceneRenderer::MeshFor(Primitive p) const {
    return p == Primitive::Box ? box : p == Primitive::Sphere ? sphere : cylinder;
}

void SceneRenderer::SetFrame(const glm::mat4& viewProjection, const math::Vector3& eye,
                             const math::Vector3& light, float fog) {
    solid.Use();
    glUniformMatrix4fv(su.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(su.eye, 1, glm::value_ptr(eye));
    glUniform3fv(su.light, 1, glm::value_ptr(light));
    glUniform3f(su.fogColor, palette::kSky.r, palette::kSky.g, palette::kSky.b);
    glUniform1f(su.fogDensity, fog);
    glUniform1f(su.twoSided, 0.0f);
}

void SceneRenderer::DrawSolid(const GpuMesh& mesh, const glm::mat4& model, const math::Vector4& color) {
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
    glUniformMatrix4fv(su.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(su.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(su.color, 1, glm::value_ptr(color));
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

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

void SceneRenderer::Render(const FrameScene& scene, int width, int height) {
    ++frame;
    stats = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(palette::kSky.r, palette::kSky.g, palette::kSky.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    const glm::mat4 view = scene.view.ViewMatrix();
    const glm::mat4 viewProjection = scene.view.Projection(aspect) * view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Unit solids are wound clockwise seen from outside (see Geometry.h).
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    SetFrame(viewProjection, scene.view.position, kSunDirection, kFogDensity);
    for (const SolidDraw& s : scene.solids) {
        DrawSolid(MeshFor(s.primitive), s.model, s.color);
        ++stats.solids;
    }

    // Level meshes are surfaces: both sides drawn and lit.
    glDisable(GL_CULL_FACE);
    glUniform1f(su.twoSided, 1.0f);
    for (const MeshDraw& md : scene.meshes) {
        if (!md.shape) continue;
        CachedMesh& cached = meshCache[md.id];
        if (!cached.mesh.vao || cached.hash != md.contentHash) {
            Free(cached.mesh);
            cached.mesh = Upload(MeshTriangles(md.shape->vertices, md.shape->indices));
            cached.hash = md.contentHash;
        }
        cached.lastFrame = frame;
        DrawSolid(cached.mesh, md.model, md.color);
        ++stats.meshes;
    }
    glUniform1f(su.twoSided, 0.0f);
    std::erase_if(meshCache, [&](const auto& entry) {
        if (frame - entry.second.lastFrame <= kMeshKeepFrames) return false;
        GpuMesh gone = entry.second.mesh;
        Free(gone);
        return true;
    });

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

    // Effects: blended, read the depth but do not write it.
    if (!scene.quads.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        const math::Vector3 camRight = math::Rotate(scene.view.rotation, math::kRight);
        const math::Vector3 camUp = math::Rotate(scene.view.rotation, math::kUp);
        std::vector<ColoredVertex> normal, additive;
        for (const QuadDraw& q : scene.quads) {
            math::Vector3 u = camRight, v = camUp;
            if (glm::length(q.normal) > 0.5f) {
                const math::Vector3 n = glm::normalize(q.normal);
                u = glm::normalize(glm::cross(std::fabs(n.y) < 0.9f ? math::kUp : math::kRight, n));
                v = glm::cross(n, u);
            }
            u *= q.size * 0.5f;
            v *= q.size * 0.5f;
            std::vector<ColoredVertex>& out = q.additive ? additive : normal;
            if (q.additive) {
                // A soft star: bright in the middle, nothing at the rim.
                math::Vector4 rim = q.color;
                rim.a = 0.0f;
                constexpr int kPoints = 8;
                for (int i = 0; i < kPoints; ++i) {
                    const float a0 = 6.2831853f * float(i) / kPoints,
                                a1 = 6.2831853f * float(i + 1) / kPoints;
                    const float r0 = i % 2 ? 0.55f : 1.0f, r1 = (i + 1) % 2 ? 0.55f : 1.0f;
                    out.push_back({q.center, q.color});
                    out.push_back({q.center + r0 * (std::cos(a0) * u + std::sin(a0) * v), rim});
                    out.push_back({q.center + r1 * (std::cos(a1) * u + std::sin(a1) * v), rim});
                }
            } else {
                const math::Vector3 a = q.center - u - v, b = q.center + u - v, c = q.center + u + v,
                                    d = q.center - u + v;
                for (const math::Vector3& p : {a, b, c, a, c, d}) out.push_back({p, q.color});
            }
            ++stats.quads;
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawColored(normal, GL_TRIANGLES, viewProjection);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        DrawColored(additive, GL_TRIANGLES, viewProjection);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // The weapon in view: its own near plane, over whatever the world has in front of the camera.
    if (!scene.weapon.empty()) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        View lens = scene.view;
        lens.nearPlane = 0.02f;
        lens.farPlane = 10.0f;
        const math::Vector3 lightInView = math::Rotate(math::Inverse(scene.view.rotation), kSunDirection);
        SetFrame(lens.Projection(aspect), {0.0f, 0.0f, 0.0f}, lightInView, 0.0f);
        for (const SolidDraw& s : scene.weapon) {
            DrawSolid(MeshFor(s.primitive), s.model, s.color);
            ++stats.weaponParts;
        }
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace render
