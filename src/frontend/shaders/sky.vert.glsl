// Sky: a screen-filling grid drawn first; the gradient is worked out at the grid's corners.
// The STARS variant (a dark sky) also hands each pixel its direction for the stars.
uniform mat3 uBasis;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
#if STARS
out vec3 vDir;
#endif
const int kColumns = 8, kRows = 16;
void main() {
  int quad = gl_VertexID / 6, corner = gl_VertexID % 6;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(quad % kColumns + dx) / float(kColumns), float(quad / kColumns + dy) / float(kRows)) * 2.0 - 1.0;
  vec3 dir = normalize(uBasis * vec3(p, 1.0));
  float t = dir.y;
  vec3 col = t > 0.0 ? mix(uHorizon, uZenith, pow(t, 0.55)) : mix(uHorizon, uHorizon * 0.75, min(-t * 4.0, 1.0));
  col += uSunColor * pow(max(dot(dir, -uSunDir), 0.0), 12.0) * 0.3;
  vColor = col;
#if STARS
  vDir = uBasis * vec3(p, 1.0);
#endif
  gl_Position = vec4(p, 1.0, 1.0);
}
