/*
 * Holds the GLSL sources that Renderer links into its five programs. Models and blocks have their
 * own vertex shaders and share the lit fragment shader, while shadows and rings share a vertex
 * shader and differ in the fragment shader. Attribute locations and uniform names are a contract
 * with Renderer's Build and Draw methods, so a change here needs the same change there.
 */
#include "engine/render/SceneShaders.h"

namespace engine::shaders {

// Limb 0 only rises by the pose's z; limbs 1 and 2 rotate about the hip, given as y and z. With
// cosine 0.8 and sine 0.6, a point 1 below the hip moves to 0.8 below it and 0.6 towards -z for
// limb 1, or +z for limb 2. Normals turn by the same angle, or the light would not follow the
// legs.
const char* const kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
layout(location = 3) in float aLimb;
layout(location = 4) in vec2 aHip;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec3 iBody;
layout(location = 10) in vec3 iAccent;
layout(location = 11) in vec3 iPose;
uniform mat4 uViewProj;
out vec3 vColor;
out vec3 vNormal;
vec3 SlotColor(float slot) {
  if (slot < 0.5) return iBody;
  if (slot < 1.5) return iAccent;
  if (slot < 2.5) return vec3(0.1, 0.09, 0.12);
  if (slot < 3.5) return mix(iBody, vec3(1.0, 0.96, 0.86), 0.55);
  return vec3(0.97);
}
void main() {
  vec3 p = aPos;
  vec3 n = aNormal;
  if (aLimb > 0.5) {
    // The two leg sets swing opposite ways: the same cosine, the sine negated.
    float c = iPose.x, s = aLimb > 1.5 ? -iPose.y : iPose.y;
    vec2 d = vec2(p.y - aHip.x, p.z - aHip.y);
    p.yz = aHip + vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    n.yz = vec2(c * n.y - s * n.z, s * n.y + c * n.z);
  } else {
    p.y += iPose.z;
  }
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vColor = SlotColor(aSlot);
  vNormal = mat3(model) * n;
  gl_Position = uViewProj * model * vec4(p, 1.0);
})";

// Corners scale with the half size and insets with the bevel width. On a block of half height 2, a
// side is shaded 0.7 at y = -2, 0.85 at y = 0 and 1.0 at y = 2. The 0.001 floor avoids dividing by
// zero on a block with no height.
const char* const kBlockVertex = R"(#version 330 core
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec3 aInset;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 iPlace0;
layout(location = 4) in vec4 iPlace1;
layout(location = 5) in vec4 iPlace2;
layout(location = 6) in vec4 iPlace3;
layout(location = 7) in vec4 iHalfAndBevel;
layout(location = 8) in vec3 iSide;
layout(location = 9) in vec3 iTop;
uniform mat4 uViewProj;
out vec3 vColor;
out vec3 vNormal;
void main() {
  vec3 p = aCorner * iHalfAndBevel.xyz + aInset * iHalfAndBevel.w;
  // The top and its bevel in the lighter tone; the sides darken towards the foot.
  float up = clamp((p.y + iHalfAndBevel.y) / max(2.0 * iHalfAndBevel.y, 0.001), 0.0, 1.0);
  vColor = aNormal.y > 0.3 ? iTop : iSide * mix(0.7, 1.0, up);
  mat4 place = mat4(iPlace0, iPlace1, iPlace2, iPlace3);
  vNormal = mat3(place) * aNormal;
  gl_Position = uViewProj * place * vec4(p, 1.0);
})";

// Sunlight reaches past the edge of the lit half: a face at right angles to the sun still gets
// 0.4, squared to 0.16, and it fades to nothing at a dot product of about -0.67.
const char* const kLitFragment = R"(#version 330 core
in vec3 vColor;
in vec3 vNormal;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = clamp(dot(n, uToLight) * 0.6 + 0.4, 0.0, 1.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 light = vec3(0.34, 0.38, 0.47) * (0.55 + 0.45 * sky) + vec3(1.0, 0.95, 0.86) * 0.78 * sun * sun;
  fragColor = vec4(vColor * light, 1.0);
})";

// Passes on world x and z for the checker pattern. GLSL's mod of -1 by 2 is 1, so the squares keep
// alternating across zero.
const char* const kGroundVertex = R"(#version 330 core
layout(location = 0) in vec2 aPlace;
uniform mat4 uViewProj;
out vec2 vPlace;
void main() {
  vPlace = aPlace;
  gl_Position = uViewProj * vec4(aPlace.x, 0.0, aPlace.y, 1.0);
})";

// Two close greens in 10-unit squares: enough contrast that scrolling reads, not enough to shout.
const char* const kGroundFragment = R"(#version 330 core
in vec2 vPlace;
out vec4 fragColor;
void main() {
  vec2 cell = floor(vPlace / 10.0);
  bool odd = mod(cell.x + cell.y, 2.0) > 0.5;
  fragColor = vec4(odd ? vec3(0.4, 0.64, 0.31) : vec3(0.36, 0.59, 0.28), 1.0);
})";

// A mark at (10, 20) with radius 2 puts corner (-1, 1) at (8, 22). The corner is passed on
// unscaled, so a length of 1 is the mark's edge at any radius.
const char* const kMarkVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPlace;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform float uLift;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = iColor;
  vec2 xz = iPlace.xy + aCorner * iPlace.z;
  gl_Position = uViewProj * vec4(xz.x, uLift, xz.y, 1.0);
})";

// Full strength out to 0.35 of the radius, then fading to zero at the edge, which leaves the
// quad's corners invisible.
const char* const kShadowFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float fade = 1.0 - smoothstep(0.35, 1.0, length(vCorner));
  fragColor = vec4(vColor.rgb, vColor.a * fade);
})";

// The bright band is full from 0.72 to 0.9 of the radius. At 0.66 the band is 0 and the rim 1,
// giving the colour at 35% and 0.6 of its strength; inside 0.58 nothing shows.
const char* const kRingFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float band = smoothstep(0.66, 0.72, r) * (1.0 - smoothstep(0.9, 0.96, r));
  float rim = smoothstep(0.58, 0.66, r) * (1.0 - smoothstep(0.96, 1.0, r));
  vec3 color = mix(vColor.rgb * 0.35, vColor.rgb, band);
  fragColor = vec4(color, vColor.a * max(band, rim * 0.6));
})";

}  // namespace engine::shaders
