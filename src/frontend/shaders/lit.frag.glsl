in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
in vec3 vAmbient;
in vec3 vSun;
in float vFog;
out vec4 fragColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uHorizon;
uniform vec3 uCamPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec4 uLightPos[NUM_LIGHTS + 1];
uniform vec4 uLightDir[NUM_LIGHTS + 1];
uniform vec4 uLightColor[NUM_LIGHTS + 1];
uniform float uTime;
#if TEXTURED
in vec2 vUV;
uniform sampler2D uTexture;
#endif

float Shadow() {
#if SHADOWS
  // One bilinear comparison (2x2 PCF); outside the map the border (depth 1) reads as lit.
  return texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
#else
  return 1.0;
#endif
}

vec3 Alternate(vec3 base) {
  float lum = dot(base, vec3(0.3, 0.59, 0.11));
  return mix(mix(base, vec3(1.0), 0.8), base * 0.22, step(0.55, lum));
}

void main() {
#if VERTEX_COLOR && TEXTURED && GLOW
#if ROUND_POOL
  // A lamp's pool of light, (1 - r²)² over the plane as its texture holds it, without a lookup.
  vec2 q = vUV * 2.0 - 1.0;
  float f = max(1.0 - dot(q, q), 0.0);
  vec4 tex = vec4(vec3(f * f), 1.0);
#else
  vec4 tex = texture(uTexture, vUV);
#endif
  fragColor = vec4(vColor.rgb * tex.rgb * (1.0 - vFog), vColor.a * tex.a);
#elif VERTEX_COLOR && TEXTURED
  vec4 tex = texture(uTexture, vUV);
  fragColor = vec4(mix(vColor.rgb * tex.rgb, uHorizon, vFog), vColor.a * tex.a);
#elif VERTEX_COLOR
  fragColor = vColor;
#else
  vec3 base = vColor.rgb;
  float alpha = vColor.a;
#if TEXTURED
  vec4 tex = texture(uTexture, vUV);
  base *= tex.rgb;
  alpha *= tex.a;
#endif
#if defined(STRIPES)
  // Diagonal bands a metre apart, smoothed over a pixel so they do not shimmer.
  float u = vWorld.x + vWorld.z + vWorld.y * step(abs(vNormal.y), 0.5);
  float tri = abs(fract(u) - 0.5) * 2.0;
  float w = fwidth(u) * 2.0;
  base = mix(base, Alternate(base), smoothstep(0.5 - w, 0.5 + w, tri));
#elif defined(CHECKER)
  vec3 an = abs(vNormal);
  vec2 p = mix(mix(vWorld.xy, vWorld.zy, step(0.5, an.x)), vWorld.xz, step(0.5, an.y));
  vec2 cell = floor(p + 0.001);
  base = mix(base, Alternate(base), step(0.5, mod(cell.x + cell.y, 2.0)));
#endif
#if defined(UNLIT)
  vec3 col = base;
#elif defined(WATER)
  // Moving ripples: a tilted normal for the sun's glitter and the sky's reflection.
  float a1 = vWorld.x * 0.9 + uTime * 1.6, a2 = vWorld.z * 1.3 - uTime * 1.1;
  float w2 = sin((vWorld.x + vWorld.z) * 2.1 + uTime * 2.3);
  vec3 n = normalize(vNormal + vec3(cos(a1), 0.0, cos(a2)) * 0.12);
  base *= 0.9 + 0.06 * (sin(a1) + sin(a2)) + 0.04 * w2;
  vec3 v = normalize(uCamPos - vWorld);
  float sh = Shadow();
  float glint = pow(max(dot(n, normalize(v - uSunDir)), 0.0), 90.0) * 0.9;
#if SHADOWS
  vec3 col = base * (vAmbient + vSun * sh) + uSunColor * (glint * sh);
#else
  vec3 col = base * vAmbient + uSunColor * glint;
#endif
  col = mix(col, uHorizon, pow(1.0 - abs(dot(v, n)), 4.0) * 0.5);
#elif SHADOWS
  vec3 col = base * (vAmbient + vSun * Shadow());
#else
  vec3 col = base * vAmbient;
#endif
#if NUM_LIGHTS > 0 && !defined(UNLIT)
  // Few operations per light: falloff on the squared distance, and for a spot (the spots come
  // first) a linear cone edge in one dot product, its direction scaled by the edge's sharpness.
  vec3 ln = gl_FrontFacing ? vNormal : -vNormal;
  vec3 light = vec3(0.0);
  for (int i = 0; i < NUM_LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - vWorld;
    float d2 = dot(d, d);
    float inv = inversesqrt(max(d2, 1e-8));
    float k = max(dot(ln, d), 0.0) * inv * clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    if (i < NUM_SPOTS) k *= clamp(dot(uLightDir[i].xyz, d) * inv + uLightDir[i].w, 0.0, 1.0);
    light += uLightColor[i].rgb * k;
  }
  col += base * light;
#endif
  fragColor = vec4(mix(col, uHorizon, vFog), alpha);
#endif
}
