in vec3 vColor;
out vec4 fragColor;
#if STARS
in vec3 vDir;
#endif
void main() {
#if STARS
  // Stars: a few cells of a fine grid over the directions hold one, each its own brightness;
  // fainter towards the horizon, where the air is thicker.
  vec3 d = normalize(vDir);
  vec3 p = d * 240.0;
  vec3 cell = floor(p);
  float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  float near = 1.0 - smoothstep(0.15, 0.45, length(p - cell - 0.5));
  float star = step(0.993, h) * near * (0.35 + 0.65 * fract(h * 97.0)) * smoothstep(0.03, 0.25, d.y);
  fragColor = vec4(vColor + vec3(0.9, 0.92, 1.0) * star, 1.0);
#else
  fragColor = vec4(vColor, 1.0);
#endif
}
