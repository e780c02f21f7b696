// Draws ImGui's lists on software GL. The 2D layer there is fill-bound: every pixel of a button
// or a panel costs, and ImGui's own backend samples the font atlas for each of them (a solid
// fill reads the atlas's white texel). Here the fills go through a program with no texture and
// the glyphs through one with it: each command's triangles are split into layers of fills then
// text, in an order that changes no pixel (a fill moves ahead of text only where they do not
// overlap). The GPU path keeps ImGui's backend.
#pragma once

#include <imgui.h>

#include <vector>

namespace bp {

class Log;

class UiRenderer {
 public:
  // One layer of a command: its fills, then its glyphs, as runs of the reordered indices.
  struct Layer {
    unsigned fillsBegin = 0, fillsCount = 0;
    unsigned textBegin = 0, textCount = 0;
  };

  bool Init(Log& log);  // compiles the programs; false (logged) if GL refuses them
  void Shutdown();
  void UploadFontAtlas();  // copies the alpha of ImGui's font atlas, once built or rebuilt
  void Draw(const ImDrawData& data);  // the frame's lists, into the bound framebuffer

  // Appends a command's `count` indices to `out`, reordered into layers (fills of a layer ahead
  // of its text); a triangle is a fill when all its corners sample `whiteUv`.
  static void SplitFillsFromText(const ImDrawVert* vertices, const ImDrawIdx* indices,
                                 unsigned count, ImVec2 whiteUv, std::vector<ImDrawIdx>& out,
                                 std::vector<Layer>& layers);

 private:
  unsigned textured_ = 0, atlas_ = 0, solid_ = 0;  // programs
  int texturedScale_ = -1, atlasScale_ = -1, solidScale_ = -1;
  unsigned atlasAlpha_ = 0;  // the font atlas's alpha (the atlas is white)
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  std::vector<ImDrawIdx> indices_;  // a list's indices, reordered
  std::vector<Layer> layers_;
  std::vector<unsigned> layersOfCommand_;  // where each command's layers begin in layers_
};

}  // namespace bp
