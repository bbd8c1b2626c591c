#pragma once

// The renderer's shader sources, without their version line (see ShaderProgram). They keep to what
// both GLSL 3.30 core and GLSL ES 3.00 accept: `in`/`out`, explicit attribute and output locations,
// `texture()`, a precision statement in every fragment shader, no integer textures, no
// geometry stages, no double precision.
namespace render::shaders {

/// Lit solids: uModel, uViewProjection, uNormalMatrix; uColor, uLightDirection (unit, towards the
/// light), uEye, uFogColor, uFogDensity (per metre), uTwoSided (1 lights back faces as their own).
extern const char* const kSolidVertex;
extern const char* const kSolidFragment;

/// Vertex-coloured lines and triangles (debug lines, effects): uViewProjection.
extern const char* const kColoredVertex;
extern const char* const kColoredFragment;

/// Canvas quads in screen pixels (origin lower-left): uScreen (width, height), uTexture, uColor.
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

}  // namespace render::shaders
