// TEXTURED: ImGui's font atlas is white, so ATLAS samples a copy holding only its alpha (a
// cheaper lookup for software GL); other textures are sampled whole.
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 outColor;
void main() {
#if TEXTURED && ATLAS
  outColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
#elif TEXTURED
  outColor = vColor * texture(uTexture, vUv);
#else
  outColor = vColor;
#endif
}
