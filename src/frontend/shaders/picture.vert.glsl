// The UI picture's rectangles, in window pixels, y down.
layout(location = 0) in vec2 aPos;
uniform vec2 uScale;  // 2 / window size, y down
void main() {
  gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
