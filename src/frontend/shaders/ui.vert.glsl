// The 2D layer: ImGui's vertices in window pixels. TEXTURED: glyphs, which sample the font
// atlas; fills need no texture coordinate at all.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;  // 2 / window size, y down
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
void main() {
  vColor = aColor;
#if TEXTURED
  vUv = aUv;
#endif
  gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
