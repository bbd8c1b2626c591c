#include "platform/render/Shaders.h"

namespace render::shaders {

const char* const kSolidVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

const char* const kSolidFragment = R"(
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uTwoSided;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (uTwoSided > 0.5 && !gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uLightDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = uColor.rgb * (0.30 + 0.15 * sky + 0.60 * diffuse);
    float fog = clamp(exp(-uFogDensity * length(vWorld - uEye)), 0.0, 1.0);
    fragColor = vec4(mix(uFogColor, lit, fog), uColor.a);
}
)";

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
