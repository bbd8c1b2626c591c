#pragma once

// The renderer's shader sources, without their version line (see ShaderProgram). They keep to what
// both GLSL 3.30 core and GLSL ES 3.00 accept: `in`/`out`, explicit attribute and output locations,
// `texture()`, a precision statement in every fragment shader, no integer textures, no
// geometry stages, no double precision.
namespace render::shaders {

/// Lit, textured solids: uModel, uViewProjection, uNormalMatrix, uShadowMatrix (world to shadow map
/// texture space), uTile (metres a texture repeat covers); uColor (tint), uLayer (the material's layer
/// of uTextures), uShadowMap, uShadowTexel, uShadowStrength (0 ignores the map), uLightDirection
/// (unit, towards the sun), uSunColor, uSkyAmbient, uGroundAmbient, uEye, uFogColor, uFogDensity (per
/// metre), uTwoSided (1 lights back faces as their own); uExposure and uViewport for the finish (tone
/// curve and darker corners).
extern const char* const kSolidVertex;
extern const char* const kSolidFragment;

/// Depth only, from the sun: uModel, uLightViewProjection.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;

/// The sky behind everything (no vertex buffer; three vertices): uInverseViewProjection, uEye, uSkyTop,
/// uSkyHorizon, uFogColor, uLightDirection, uSunColor, uExposure, uViewport.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

/// Vertex-coloured lines and triangles (debug lines, effects): uViewProjection.
extern const char* const kColoredVertex;
extern const char* const kColoredFragment;

/// Canvas quads in screen pixels (origin lower-left): uScreen (width, height), uTexture, uColor.
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

}  // namespace render::shaders
