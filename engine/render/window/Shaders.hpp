/*
 * Holds the shader text for four jobs: lit surfaces, particles, UI triangles and a lens-distorted
 * picture. Each vertex stage passes its outputs to its fragment stage by name, so a pair has to be
 * changed together. The lit and particle fragment sources have no version line and call applyFog
 * without defining it, so a version line and kFog must be placed ahead of them when they are
 * compiled. The other sources are complete as they stand. Attribute locations are fixed in the
 * text and must agree with the vertex arrays, which uploadMesh sets up for meshes.
 */
#pragma once
// GLSL 3.30 core sources of the window renderer's programs.

namespace hm::render::shaders {

// Distance fog shared by the lit and particle programs; mirrors RenderSettings::visibility().
inline constexpr const char* kFog = R"(
uniform int uFogMode; // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
vec3 applyFog(vec3 color, float dist) {
    float v = 1.0;
    if (uFogMode == 1) {
        float span = uFogEnd - uFogStart;
        v = span > 0.0 ? (uFogEnd - dist) / span : (dist < uFogEnd ? 1.0 : 0.0);
    } else if (uFogMode == 2) {
        v = exp(-uFogDensity * dist);
    } else if (uFogMode == 3) {
        float x = uFogDensity * dist;
        v = exp(-x * x);
    }
    return mix(uFogColor, color, clamp(v, 0.0, 1.0));
}
)";

// Hands on the world position because lighting and fog are worked out in world space. The normal
// is not normalised here, as interpolation would shorten it again; the fragment stage does that.
// Scale and offset act on the uv before the pattern is evaluated: a u of 0.5 with scale 4 and
// offset 0.25 becomes 2.25. Inputs 0, 1 and 2 are the position, normal and uv that uploadMesh
// interleaves.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform vec2 uTexScale;
uniform vec2 uTexOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTexScale + uTexOffset;
    gl_Position = uViewProj * w;
}
)";

// Forward lighting with a metallic / smoothness model. At the defaults (metallic 0, smoothness
// 0.5) it is the plain model the game's scenes were lit with: diffuse plus a 32-power highlight
// at a quarter strength, both in the surface colour. Smoother surfaces get sharper, stronger
// highlights and, above 0.5, a reflection of the sky at grazing angles (wet ground); metals
// reflect in their own colour and lose most of their diffuse light.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 oColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uMetallic;
uniform float uSmoothness;
uniform int uPattern; // 0 none, 1 checker, 2 stripes, 3 noise
uniform vec4 uPatternColor;
uniform int uHighlights;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec3 uCamPos;
const int kMaxLights = 8;
uniform int uLightCount;
uniform int uLightType[kMaxLights]; // 0 directional, 1 point, 2 spot
uniform vec3 uLightPos[kMaxLights];
uniform vec3 uLightDir[kMaxLights]; // the way the light shines
uniform vec3 uLightColor[kMaxLights]; // colour x intensity
uniform float uLightRange[kMaxLights];
uniform float uLightCosOuter[kMaxLights];
uniform float uLightCosInner[kMaxLights];
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
vec4 albedo() {
    float t = 0.0;
    if (uPattern == 1) t = mod(floor(vUv.x * 2.0) + floor(vUv.y * 2.0), 2.0);
    else if (uPattern == 2) t = step(0.5, fract(vUv.x));
    else if (uPattern == 3) t = 0.65 * valueNoise(vUv * 8.0) + 0.35 * valueNoise(vUv * 23.0);
    return mix(uColor, uPatternColor, t);
}
void main() {
    vec4 base = albedo();
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamPos - vWorld;
    vec3 v = normalize(toEye);
    float m = uMetallic, s = uSmoothness;
    vec3 diffuse = base.rgb * (1.0 - 0.75 * m);
    vec3 specTint = base.rgb * (1.0 + 2.0 * m);
    float strength = uHighlights != 0 ? 0.5 * s : 0.0;
    float shininess = exp2(1.0 + 8.0 * s);
    vec3 lit = diffuse * uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = 1.0;
        if (uLightType[i] == 0) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float x = dist / max(uLightRange[i], 1e-4);
            float edge = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            att = edge * edge / (1.0 + 25.0 * x * x);
            if (uLightType[i] == 2)
                att *= smoothstep(uLightCosOuter[i], uLightCosInner[i], dot(-l, uLightDir[i]));
        }
        float ndl = max(dot(n, l), 0.0);
        float highlight = ndl > 0.0 ? strength * pow(max(dot(n, normalize(l + v)), 0.0), shininess) : 0.0;
        lit += uLightColor[i] * att * (diffuse * ndl + specTint * highlight);
    }
    float gloss = clamp(s * 2.0 - 1.0, 0.0, 1.0);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    lit += uSky * gloss * (0.5 * fresnel + 0.5 * m) * mix(vec3(1.0), base.rgb, m);
    vec3 c = lit + uEmission;
    oColor = vec4(applyFog(c, length(toEye)), base.a);
}
)";

// One camera-facing square per particle: four corners per instance, drawn as a strip.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner; // -1..1
layout(location = 1) in vec3 aCenter;
layout(location = 2) in float aSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec4 vColor;
out vec2 vCorner;
out float vDist;
void main() {
    vec4 p = uView * vec4(aCenter, 1.0);
    vDist = length(p.xyz);
    p.xy += aCorner * aSize * 0.5;
    gl_Position = uProj * p;
    vColor = aColor;
    vCorner = aCorner;
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
in float vDist;
out vec4 oColor;
void main() {
    float soft = 1.0 - smoothstep(0.5, 1.0, length(vCorner));
    oColor = vec4(applyFog(vColor.rgb, vDist), vColor.a * soft);
}
)";

// Serves both kinds of canvas; only uMatrix differs. drawScreenUi passes a pixel projection scaled
// by the canvas's factor, drawWorldUi the view's matrix times the canvas's transform. All three
// corners of an untextured triangle must carry the same negative u, so that the interpolated value
// stays negative across it and the fragment stage can test it.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv; // x < 0: untextured
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMatrix * vec4(aPos, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The atlas stores only glyph coverage, in its red channel, and the colour comes from the vertex.
// A coverage of 0.5 with a vertex alpha of 0.8 gives 0.4. Untextured triangles count as fully
// covered, so images and text can share one draw call in canvas order without a change of program
// or texture.
inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uAtlas;
void main() {
    float coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    oColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Takes no vertex attributes: a draw of three vertices is enough. Ids 0, 1 and 2 give p as (0, 0),
// (2, 0) and (0, 2), which become the clip positions (-1, -1), (3, -1) and (-1, 3). The parts
// beyond the viewport are clipped, and vUv runs from 0 to 1 over what remains. Unlike a pair of
// triangles, this leaves no diagonal seam.
inline constexpr const char* kLensVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Works backwards from each output pixel to the place in the eye's picture it should show. With uK
// at (0.2, 0.1), a point half way out, p = (0.5, 0), has r2 = 0.25 and reads from x = 0.528, while
// one at the edge, p = (1, 0), would read from 1.3. Positive factors thus squeeze the picture
// towards the centre, and pixels whose source lies outside it are painted black instead of
// sampling beyond the texture's edge.
inline constexpr const char* kLensFragment = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uEye;
uniform vec2 uK;
void main() {
    // Barrel distortion: the phone viewer's lens bends it back straight.
    vec2 p = vUv * 2.0 - 1.0;
    float r2 = dot(p, p);
    vec2 q = p * (1.0 + uK.x * r2 + uK.y * r2 * r2);
    if (abs(q.x) > 1.0 || abs(q.y) > 1.0) oColor = vec4(0.0, 0.0, 0.0, 1.0);
    else oColor = vec4(texture(uEye, q * 0.5 + 0.5).rgb, 1.0);
}
)";

} // namespace hm::render::shaders
