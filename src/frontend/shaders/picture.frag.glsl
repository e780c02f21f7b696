// The UI picture holds its colours premultiplied by their cover, pixel for pixel with the
// window and stored top row first: a point fetch, blended (ONE, ONE_MINUS_SRC_ALPHA) over the
// 3D world.
uniform sampler2D uPicture;
uniform int uTopRow;  // the window's height - 1
out vec4 outColor;
void main() {
  outColor = texelFetch(uPicture, ivec2(int(gl_FragCoord.x), uTopRow - int(gl_FragCoord.y)), 0);
}
