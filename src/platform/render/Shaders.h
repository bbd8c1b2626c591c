#pragma once

// The renderer's shader sources, without their version line (see ShaderProgram). They keep to what
// both GLSL 3.30 core and GLSL ES 3.00 accept: `in`/`out`, explicit attribute and output locations,
// `texture()`, a precision statement in every fragment shader, no integer textures, no
// geometry stages, no double precision.
namespace render::shaders {

/// Lit, textured solids: uModel, uViewProjection, uNormalMatrix, uShadowMatrix (world to shadow map
/// texture space), uTile (metres a texture repeat covers); uColor (tint), uTextures (the
/// material's pattern), uShadowMap, uLightDirection (unit, towards the sun), uSunColor, uSkyAmbient,
/// uGroundAmbient, uEye, uFogColor, uFogDensity (per metre), uTwoSided (1 lights back faces as their
/// own), uFlashPosition, uFlashColor and uFlashRange (a muzzle flash's short light, over 0); uPixelSize
/// (1 over the viewport's width and height) for the finish (tone curve and darker corners). The light and fog
/// colours come with the exposure already in them.
///
/// Put any of these in front of both sources to choose what the program does: kSolidFlat (one normal
/// per triangle: the light's angle per vertex), kSolidFlash (the muzzle flash's light), kSolidShadowed
/// (the shadow map).
extern const char* const kSolidVertex;
extern const char* const kSolidFragment;
extern const char* const kSolidFlat;
extern const char* const kSolidFlash;
extern const char* const kSolidShadowed;

/// Depth only, from the sun: uModel, uLightViewProjection.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;

/// The sky behind everything, coloured per vertex of a grid of screen points (aScreen, -1 to 1):
/// uInverseViewProjection, uEye, uSkyTop, uSkyHorizon, uFogColor, uLightDirection, uSunColor,
/// uExposure.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// The sun's disc and halo, added over the sky on a square of corners aCorner (-1 to 1) round the
/// sun: uViewProjection, uEye, uLightDirection, uSpread (the square's half width, per unit of
/// distance), uSunColor, uExposure.
extern const char* const kSunVertex;
extern const char* const kSunFragment;

/// Vertex-coloured lines and triangles (debug lines, effects): uViewProjection.
extern const char* const kColoredVertex;
extern const char* const kColoredFragment;

/// Canvas quads in screen pixels (origin lower-left): uScreen (width, height), uTexture, uColor.
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

}  // namespace render::shaders
