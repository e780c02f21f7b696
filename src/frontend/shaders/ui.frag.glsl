in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 outColor;
void main() {
#if TEXTURED
  outColor = vColor * texture(uTexture, vUv);
#else
  outColor = vColor;
#endif
}
