// Items of the 3D world. Lighting that is constant over a flat face (ambient, sun diffuse) and
// the fog are worked out per vertex; per fragment there is only the shadow lookup, the patterns
// and the few local lights. Software GL shades a 720p frame several times faster that way.
// Without shadows the sun joins the ambient term, and plain materials with no local light
// (VERTEX_COLOR) get their final colour per vertex: software GL pays for every value
// interpolated per fragment. The renderer prepends #version and the variant's defines: the
// shader mode (LIT, UNLIT, TRANSPARENT, WATER, STRIPES, CHECKER), NUM_LIGHTS (NUM_SPOTS of them
// spot lights), SHADOWS and VERTEX_COLOR, TEXTURED when a base-colour texture multiplies the
// colour, and ROUND_POOL when that texture is a lamp's round pool the fragment works out itself.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec2 aUV;
layout(location = 8) in vec4 aVColor;  // a model's material colour; 1 for the unit meshes
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uHorizon;
uniform float uFog;
uniform vec4 uClip[2];
// > 0: texture mapped in world space, repeats per metre; 0: the mesh's UVs; < 0: once over a
// unit mesh, in its own space (a lamp's pool, a beam)
uniform float uTiling;
uniform float uGlow;  // added light shows in the dark only: 0 by day, up to 1 at night
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;
out vec3 vAmbient;
out vec3 vSun;
out float vFog;
#if TEXTURED
out vec2 vUV;
#endif
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 world = m * vec4(aPos, 1.0);
  // The cofactor matrix keeps normals right under non-uniform scale.
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  vec3 x = cross(c1, c2);
  mat3 cof = mat3(x, cross(c2, c0), cross(c0, c1));
  vec3 n = normalize(cof * aNormal) * sign(dot(c0, x));
  vWorld = world.xyz;
  vNormal = n;
  vec4 base = aColor * aVColor;
  vColor = base;
#if TEXTURED
  if (uTiling > 0.0) {
    vec3 an = abs(n);
    vec2 p = an.y > 0.5 ? world.xz : (an.x > an.z ? world.zy : world.xy);
    vUV = p * uTiling;
  } else if (uTiling < 0.0) {
    vec3 an = abs(aNormal);
    vec2 p = an.y > 0.5 ? aPos.xz : (an.x > an.z ? aPos.zy : aPos.xy);
    vUV = p + 0.5;
  } else {
    vUV = aUV;
  }
#endif
  vShadow = (uShadowMat * vec4(world.xyz + n * 0.06, 1.0)).xyz;
  vAmbient = uAmbient * (0.8 + 0.2 * n.y);
  vSun = uSunColor * max(dot(n, -uSunDir), 0.0);
#if !SHADOWS
  vAmbient += vSun;
#endif
  vFog = 1.0 - exp(-uFog * length(uCamPos - world.xyz));
#if VERTEX_COLOR
#if defined(UNLIT)
  vec3 col = base.rgb;
#else
  vec3 col = base.rgb * vAmbient;
#endif
#if TEXTURED && GLOW
  vColor = vec4(col * uGlow, base.a);
#elif TEXTURED
  vColor = vec4(col, base.a);  // the texture multiplies it before the fog
#elif GLOW
  vColor = vec4(col * (1.0 - vFog) * uGlow, base.a);  // added light fades into the fog
#else
  vColor = vec4(mix(col, uHorizon, vFog), base.a);
#endif
#endif
  // Only used while large items are drawn in slabs (software GL).
  gl_ClipDistance[0] = dot(uClip[0], vec4(world.xyz, 1.0));
  gl_ClipDistance[1] = dot(uClip[1], vec4(world.xyz, 1.0));
  gl_Position = uViewProj * world;
}
