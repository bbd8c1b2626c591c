#include "platform/render/Shaders.h"

#include <string>

namespace render::shaders {

// The last step of every lit pixel: highlights rolled off towards white instead of clipping, and
// the corners of the screen a little darker.
const char* const kFinish = R"(
uniform float uExposure;
uniform vec2 uViewport;
vec3 Finish(vec3 c) {
    c *= uExposure;
    vec3 shoulder = vec3(1.0) - 0.2 * exp((vec3(0.8) - c) / 0.2);
    c = mix(c, shoulder, step(vec3(0.8), c));
    vec2 centred = gl_FragCoord.xy / uViewport - 0.5;
    float d = length(centred) * 1.414;
    return c * (1.0 - 0.22 * d * d * d);
}
)";

const char* const kSolidVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform float uTile;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(uNormalMatrix * aNormal);
    // Texture coordinates in metres on the face's own plane: the solid's size times its unit shape.
    vec3 size = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
    vec3 p = aPosition * size;
    vec3 a = abs(aNormal);
    vec2 uv = (a.x > a.y && a.x > a.z) ? p.zy : ((a.y > a.z) ? p.xz : p.xy);
    vUv = uv / uTile;
    // Looked up a little off the surface, so a face does not shadow itself.
    vShadow = uShadowMatrix * vec4(world.xyz + vNormal * 0.06, 1.0);
    gl_Position = uViewProjection * world;
}
)";

const std::string kSolidFragmentSource = std::string(R"(
precision highp float;
precision highp sampler2DArray;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform float uLayer;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uTwoSided;
uniform vec3 uFlashPosition;
uniform vec3 uFlashColor;
uniform float uFlashRange;
layout(location = 0) out vec4 fragColor;
)") + kFinish + R"(
float Sunlit() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four filtered taps a texel and a half apart: a soft edge a few centimetres wide.
    float t = uShadowTexel * 1.5;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, t), p.z));
    return s * 0.25;
}
void main() {
    vec3 n = normalize(vNormal);
    if (uTwoSided > 0.5 && !gl_FrontFacing) n = -n;
    vec3 albedo = uColor.rgb * texture(uTextures, vec3(vUv, uLayer)).rgb;
    float facing = dot(n, uLightDirection);
    float sun = facing > 0.0 ? facing * mix(1.0, Sunlit(), uShadowStrength) : 0.0;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
    // A muzzle flash close by: its light falls off to nothing at its range.
    vec3 toFlash = uFlashPosition - vWorld;
    float flashDistance = length(toFlash);
    float flashFall = clamp(1.0 - flashDistance / uFlashRange, 0.0, 1.0);
    float flash = flashFall * flashFall * max(dot(n, toFlash / max(flashDistance, 0.001)), 0.0);
    vec3 lit = albedo * (ambient + uSunColor * sun + uFlashColor * flash);
    float fog = clamp(exp(-uFogDensity * length(vWorld - uEye)), 0.0, 1.0);
    fragColor = vec4(Finish(mix(uFogColor, lit, fog)), uColor.a);
}
)";
const char* const kSolidFragment = kSolidFragmentSource.c_str();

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

const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vDirection;
void main() {
    // One triangle over the whole screen, at the far plane. The far plane's points are an affine
    // function of the screen position, so the way from the eye to them interpolates exactly.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - uEye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const std::string kSkyFragmentSource = std::string(R"(
precision highp float;
in vec3 vDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uFogColor;
uniform vec3 uLightDirection;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
)") + kFinish + R"(
void main() {
    vec3 dir = normalize(vDirection);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 sky = mix(uSkyHorizon, uSkyTop, sqrt(up));
    // Below the horizon the haze of the fog.
    sky = mix(sky, uFogColor, clamp(-dir.y * 6.0, 0.0, 1.0));
    float toSun = max(dot(dir, uLightDirection), 0.0);
    sky += uSunColor * (0.35 * pow(toSun, 48.0) + 0.15 * pow(toSun, 6.0));
    float disc = smoothstep(0.9991, 0.9995, toSun);
    sky = mix(sky, vec3(1.3, 1.25, 1.12), disc);
    fragColor = vec4(Finish(sky), 1.0);
}
)";
const char* const kSkyFragment = kSkyFragmentSource.c_str();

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
