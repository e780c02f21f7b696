// Draws ImGui's lists on software GL. The 2D layer there is fill-bound: every pixel of a button
// or a panel costs, and ImGui's own backend samples the font atlas for each of them (a solid
// fill reads the atlas's white texel). Here the fills go through a program with no texture and
// the glyphs through one with it: each command's triangles are split into layers of fills then
// text, in an order that changes no pixel (a fill moves ahead of text only where they do not
// overlap). The GPU path keeps ImGui's backend.
#pragma once

#include <imgui.h>

#include <utility>
#include <vector>

#include "engine/UiDamage.hpp"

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

  // Part of a list of one draw command: the triangles of its index runs [first, second),
  // clipped to `clip` (window pixels, y down).
  struct Region {
    PixelRect clip;
    std::vector<std::pair<unsigned, unsigned>> runs;
  };
  // Draws each region of `list` into the bound framebuffer of the display's size; topRowFirst:
  // one stored top row first (clip origin upper left, as UiPicture keeps it).
  void DrawRegions(const ImDrawData& data, const ImDrawList& list,
                   const std::vector<Region>& regions, bool topRowFirst);

  // Appends a command's `count` indices to `out`, reordered into layers (fills of a layer ahead
  // of its text); a triangle is a fill when all its corners sample `whiteUv`.
  static void SplitFillsFromText(const ImDrawVert* vertices, const ImDrawIdx* indices,
                                 unsigned count, ImVec2 whiteUv, std::vector<ImDrawIdx>& out,
                                 std::vector<Layer>& layers);

 private:
  void Begin(const ImDrawData& data);  // blending, programs and buffers as a draw needs them
  void End();
  // Appends to indices_ and layers_ a command's `count` indices, as layers.
  void AddLayers(const ImDrawList& list, const ImDrawCmd& cmd, const ImDrawIdx* indices,
                 unsigned count);
  void Upload(const ImDrawList& list);  // its vertices and indices_ into the buffers
  // A command's layers in [begin, end) of layers_, from the index buffer uploaded.
  void DrawLayers(const ImDrawCmd& cmd, unsigned begin, unsigned end);

  unsigned textured_ = 0, atlas_ = 0, solid_ = 0;  // programs
  int texturedScale_ = -1, atlasScale_ = -1, solidScale_ = -1;
  unsigned atlasAlpha_ = 0;  // the font atlas's alpha (the atlas is white)
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  std::vector<ImDrawIdx> indices_;  // a list's indices, reordered
  std::vector<Layer> layers_;
  std::vector<unsigned> layersOfCommand_;  // where each command's (or region's) layers begin
  std::vector<ImDrawIdx> gathered_;        // a region's indices, before they are reordered
  unsigned current_ = 0;                   // the program in use during a draw
};

}  // namespace bp
