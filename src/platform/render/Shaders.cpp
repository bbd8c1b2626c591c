#include "platform/render/Shaders.h"

#include <string>

namespace render::shaders {

// The lit solids come in variants, chosen by defines in front of the source (kSolidFlat,
// kSolidFlash, kSolidShadowed): the rasteriser runs both sides of a branch on every pixel, so what a
// draw does not need is left out of its program instead of skipped at run time.
//
// FLAT: every triangle has one normal (boxes, level meshes), so the ambient light and the sun's
// angle are the same over it and worked out per vertex; else per pixel from the interpolated
// normal (spheres, cylinders). The exposure is already in the light and fog colours.
const char* const kSolidVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uTile;
out vec3 vWorld;
out vec2 vUv;
#ifdef SHADOWED
// The sun's projection is orthographic: no divide.
out vec3 vShadow;
#endif
#if !defined(FLAT) || defined(FLASH)
out vec3 vNormal;
#endif
#ifdef FLAT
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec3 vAmbient;
out vec3 vSun;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 n = normalize(uNormalMatrix * aNormal);
#if !defined(FLAT) || defined(FLASH)
    vNormal = n;
#endif
#ifdef FLAT
    vAmbient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    vSun = uSunColor * max(dot(n, uLightDirection), 0.0);
#endif
    // Texture coordinates in metres on the face's own plane: the solid's size times its unit shape.
    vec3 size = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
    vec3 p = aPosition * size;
    vec3 a = abs(aNormal);
    vec2 uv = (a.x > a.y && a.x > a.z) ? p.zy : ((a.y > a.z) ? p.xz : p.xy);
    vUv = uv / uTile;
#ifdef SHADOWED
    // Looked up a little off the surface, so a face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * 0.06, 1.0)).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

const char* const kSolidFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec2 vUv;
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
#if !defined(FLAT) || defined(FLASH)
in vec3 vNormal;
#endif
#ifdef FLAT
in vec3 vAmbient;
in vec3 vSun;
#else
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
#endif
uniform vec4 uColor;
uniform sampler2D uTextures;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uTwoSided;
uniform vec2 uPixelSize;
#ifdef FLASH
uniform vec3 uFlashPosition;
uniform vec3 uFlashColor;
uniform float uFlashRange;
#endif
layout(location = 0) out vec4 fragColor;
#ifdef SHADOWED
float Sunlit() {
    vec3 p = vShadow;
    // One lookup: the map compares and filters it, a blend of the four nearest comparisons, so
    // the edge is soft over a texel. Off the map: lit.
    float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) * step(p.z, 1.0);
    return mix(1.0, texture(uShadowMap, p), inside);
}
#endif
// The last step of every lit pixel: highlights rolled off towards white instead of clipping (the
// curve leaves what is under 0.8 as it is), and the corners of the screen a little darker.
vec3 Finish(vec3 c) {
    vec3 over = max(c, vec3(0.8));
    c = min(c, vec3(0.8)) + 0.2 - 0.2 * exp((vec3(0.8) - over) / 0.2);
    vec2 centred = gl_FragCoord.xy * uPixelSize - 0.5;
    float d = length(centred) * 1.414;
    return c * (1.0 - 0.22 * d * d * d);
}
void main() {
#if !defined(FLAT) || defined(FLASH)
    vec3 n = normalize(vNormal);
    if (uTwoSided > 0.5 && !gl_FrontFacing) n = -n;
#endif
    vec3 albedo = uColor.rgb * texture(uTextures, vUv).rgb;
#ifdef FLAT
    vec3 ambient = vAmbient;
    vec3 sun = vSun;
#else
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    vec3 sun = uSunColor * max(dot(n, uLightDirection), 0.0);
#endif
#ifdef SHADOWED
    sun *= Sunlit();
#endif
    vec3 light = ambient + sun;
#ifdef FLASH
    // A muzzle flash close by: its light falls off to nothing at its range.
    vec3 toFlash = uFlashPosition - vWorld;
    float flashDistance = length(toFlash);
    float flashFall = clamp(1.0 - flashDistance / uFlashRange, 0.0, 1.0);
    light += uFlashColor * (flashFall * flashFall * max(dot(n, toFlash / max(flashDistance, 0.001)), 0.0));
#endif
    vec3 lit = albedo * light;
    float fog = clamp(exp(-uFogDensity * length(vWorld - uEye)), 0.0, 1.0);
    fragColor = vec4(Finish(mix(uFogColor, lit, fog)), uColor.a);
}
)";

const char* const kSolidFlat = "#define FLAT 1\n";
const char* const kSolidFlash = "#define FLASH 1\n";
const char* const kSolidShadowed = "#define SHADOWED 1\n";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragment = R"(
precision mediump float;
void main() {
}
)";

// The sky on a coarse grid over the screen at the far plane: its gradient, the haze below the
// horizon and the sun's broad glow change slowly across the screen, so each is worked out per
// vertex and blended between. The sun's disc and its tight halo, which do not, are a sprite of
// their own (kSunFragment).
const std::string kSkyVertexSource = std::string(R"(
layout(location = 0) in vec2 aScreen;
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
uniform float uExposure;
out vec3 vColor;
void main() {
    vec4 farPoint = uInverseViewProjection * vec4(aScreen, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - uEye);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(uSkyHorizon, uSkyTop, sqrt(up));
    // Below the horizon the haze of the fog.
    sky = mix(sky, uFogColor, clamp(-dir.y * 6.0, 0.0, 1.0));
    float toSun = max(dot(dir, uLightDirection), 0.0);
    sky += uSunColor * (0.15 * pow(toSun, 6.0));
    // The finish of every lit pixel, here per vertex: exposure, the soft shoulder, the corners.
    vec3 c = sky * uExposure;
    vec3 shoulder = vec3(1.0) - 0.2 * exp((vec3(0.8) - c) / 0.2);
    c = mix(c, shoulder, step(vec3(0.8), c));
    float d = length(aScreen * 0.5) * 1.414;
    vColor = c * (1.0 - 0.22 * d * d * d);
    gl_Position = vec4(aScreen, 1.0, 1.0);
}
)");
const char* const kSkyVertex = kSkyVertexSource.c_str();

const char* const kSkyFragment = R"(
precision mediump float;
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The sun's disc and halo on a square round it, added to the sky already drawn.
const char* const kSunVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uLightDirection;
uniform float uSpread;
out vec3 vDirection;
void main() {
    vec3 side = normalize(cross(abs(uLightDirection.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0),
                                uLightDirection));
    vec3 up = cross(uLightDirection, side);
    vDirection = uLightDirection + (aCorner.x * side + aCorner.y * up) * uSpread;
    vec4 p = uViewProjection * vec4(uEye + vDirection, 1.0);
    gl_Position = p.xyww;
}
)";

const std::string kSunFragmentSource = std::string(R"(
precision highp float;
in vec3 vDirection;
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
uniform float uExposure;
layout(location = 0) out vec4 fragColor;
void main() {
    float toSun = max(dot(normalize(vDirection), uLightDirection), 0.0);
    vec3 halo = uSunColor * (0.35 * pow(toSun, 48.0)) * uExposure;
    float disc = smoothstep(0.9991, 0.9995, toSun);
    fragColor = vec4(halo + vec3(1.3, 1.25, 1.12) * disc, 1.0);
}
)");
const char* const kSunFragment = kSunFragmentSource.c_str();

const char* const kColoredVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kColoredFragment = R"(
precision mediump float;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCanvasFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = uColor * texture(uTexture, vUv);
}
)";

}  // namespace render::shaders
