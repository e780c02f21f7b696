// Draws ImGui's draw data with GL, sending plain fills through an untextured program and glyphs or
// images through textured ones. For each list, AddLayers sorts the triangles into layers, Upload
// sends the vertices and the reordered indices, and DrawLayers draws each layer's fills before its
// text. Draw does this for whole frames, while DrawRegions does it for chosen index runs inside
// given rectangles. Both work between Begin and End, which set and release the GL state, and both
// rebuild the shared indices_, layers_ and layersOfCommand_ before drawing.
#define GL_GLEXT_PROTOTYPES 1
#include "frontend/UiRenderer.hpp"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Shaders.hpp"
#include "frontend/GlRenderer.hpp"

namespace bp {
namespace {

struct Box {
  float x0, y0, x1, y1;
};

Box Bounds(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c) {
  return {std::min({a.pos.x, b.pos.x, c.pos.x}), std::min({a.pos.y, b.pos.y, c.pos.y}),
          std::max({a.pos.x, b.pos.x, c.pos.x}), std::max({a.pos.y, b.pos.y, c.pos.y})};
}

// With a pixel to spare: boxes that only touch may still share a pixel's edge.
bool Overlap(const Box& a, const Box& b) {
  // A box ending at x = 10 overlaps one starting at 10.5, since 10.5 < 11, but not one starting at
  // 11.
  return a.x0 < b.x1 + 1 && b.x0 < a.x1 + 1 && a.y0 < b.y1 + 1 && b.y0 < a.y1 + 1;
}

// Exact comparison is enough, as ImGui copies the white pixel's coordinates unchanged into the
// vertices of plain fills. A triangle with other coordinates is merely treated as text and drawn
// textured.
bool Samples(const ImDrawVert& v, ImVec2 uv) {
  return v.uv.x == uv.x && v.uv.y == uv.y;
}

}  // namespace

// Reorders triangles to save program switches without changing the picture. Within a layer a fill
// may move ahead of earlier text only if it overlaps none of it, while fills keep their order
// among themselves, as does text. Results are appended to `out` and `layers`, so several commands
// can share them.
void UiRenderer::SplitFillsFromText(const ImDrawVert* vertices, const ImDrawIdx* indices,
                                    unsigned count, ImVec2 whiteUv, std::vector<ImDrawIdx>& out,
                                    std::vector<Layer>& layers) {
  // Static so that their storage is reused from call to call, and one set per thread; they are
  // emptied here because they still hold the last call's contents.
  static thread_local std::vector<ImDrawIdx> fills, text;
  static thread_local std::vector<Box> textRuns;  // one box round each run of glyphs
  fills.clear();
  text.clear();
  textRuns.clear();
  bool inText = false;
  // Ends the current layer: its fills, then its text, go to the end of `out`, and the layer
  // records where each part lies. A layer with neither is not added.
  auto close = [&] {
    Layer l;
    l.fillsBegin = static_cast<unsigned>(out.size());
    l.fillsCount = static_cast<unsigned>(fills.size());
    out.insert(out.end(), fills.begin(), fills.end());
    l.textBegin = static_cast<unsigned>(out.size());
    l.textCount = static_cast<unsigned>(text.size());
    out.insert(out.end(), text.begin(), text.end());
    if (l.fillsCount || l.textCount) layers.push_back(l);
    fills.clear();
    text.clear();
    textRuns.clear();
    inText = false;
  };
  // Whole triangles only: one or two indices left over at the end are ignored, and a count of 0
  // skips the loop.
  for (unsigned i = 0; i + 2 < count; i += 3) {
    const ImDrawVert &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                     &c = vertices[indices[i + 2]];
    Box box = Bounds(a, b, c);
    if (Samples(a, whiteUv) && Samples(b, whiteUv) && Samples(c, whiteUv)) {
      // A fill over text already in this layer must wait for that text: a new layer.
      for (const Box& run : textRuns)
        if (Overlap(box, run)) {
          // close() empties textRuns, the very vector being walked, so the loop must stop right
          // after it.
          close();
          break;
        }
      fills.insert(fills.end(), indices + i, indices + i + 3);
      // The next glyph starts a box of its own. With labels at x 0 to 50 and 200 to 250 and a fill
      // between them in the list, a later fill at 100 to 150 meets neither box; one box round both
      // would have forced a new layer.
      inText = false;
    } else {
      if (!inText) {
        textRuns.push_back(box);
        inText = true;
      } else {
        Box& run = textRuns.back();
        run = {std::min(run.x0, box.x0), std::min(run.y0, box.y0), std::max(run.x1, box.x1),
               std::max(run.y1, box.y1)};
      }
      text.insert(text.end(), indices + i, indices + i + 3);
    }
  }
  // The last layer has no later fill to end it.
  close();
}

bool UiRenderer::Init(Log& log) {
  textured_ = LinkGlProgram(shaders::kShader_ui_vert, shaders::kShader_ui_frag,
                            "#define TEXTURED 1\n#define ATLAS 0\n", log);
  atlas_ = LinkGlProgram(shaders::kShader_ui_vert, shaders::kShader_ui_frag,
                         "#define TEXTURED 1\n#define ATLAS 1\n", log);
  solid_ = LinkGlProgram(shaders::kShader_ui_vert, shaders::kShader_ui_frag,
                         "#define TEXTURED 0\n#define ATLAS 0\n", log);
  // A failure here leaves vao_ at 0, which makes Draw and DrawRegions return at once; programs
  // that did link are deleted by Shutdown.
  if (!textured_ || !atlas_ || !solid_) return false;
  texturedScale_ = glGetUniformLocation(textured_, "uScale");
  atlasScale_ = glGetUniformLocation(atlas_, "uScale");
  solidScale_ = glGetUniformLocation(solid_, "uScale");
  // The solid program is left out, as it is built with TEXTURED 0.
  for (unsigned program : {textured_, atlas_}) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  }
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const GLsizei stride = sizeof(ImDrawVert);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Colour bytes are normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  // The vertex array is unbound first: it records the index buffer's binding, which must stay with
  // it.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void UiRenderer::UploadFontAtlas() {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  // Without pixels the earlier texture, if there is one, stays in use.
  if (!pixels) return;
  if (!atlasAlpha_) glGenTextures(1, &atlasAlpha_);
  glBindTexture(GL_TEXTURE_2D, atlasAlpha_);
  // Atlas rows are packed without padding. Under GL's default alignment of 4, a row of 510 bytes
  // would be read as 512 and the glyphs would come out slanted.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Glyphs are drawn at the atlas's own size: a point lookup, as SdlFrontend sets the atlas.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void UiRenderer::Shutdown() {
  if (atlasAlpha_) glDeleteTextures(1, &atlasAlpha_);
  atlasAlpha_ = 0;
  for (unsigned* p : {&textured_, &atlas_, &solid_})
    if (*p) glDeleteProgram(*p);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (unsigned* b : {&vbo_, &ebo_})
    if (*b) glDeleteBuffers(1, b);
  // With vao_ at 0, drawing after this does nothing, and a second Shutdown finds nothing to
  // delete.
  textured_ = atlas_ = solid_ = vao_ = vbo_ = ebo_ = 0;
}

void UiRenderer::Begin(const ImDrawData& data) {
  int w = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  int h = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // As ImGui's backend blends; depth and culling off, clipped by each command's rectangle.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  // Window pixels, y down, as ImGui's are (its display starts at the window's corner).
  for (auto [program, location] :
       {std::pair{textured_, texturedScale_}, {atlas_, atlasScale_}, {solid_, solidScale_}}) {
    // Uniforms belong to a program, so each of the three needs the scale set for itself.
    glUseProgram(program);
    glUniform2f(location, 2.0f / data.DisplaySize.x, -2.0f / data.DisplaySize.y);
  }
  // The loop above leaves solid_ bound, being last in its list. DrawLayers skips glUseProgram when
  // current_ already matches, so this must name the program really in use.
  current_ = solid_;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glActiveTexture(GL_TEXTURE0);
}

// Culling and the depth and stencil tests stay off as Begin left them; whatever draws next must
// enable those it needs.
void UiRenderer::End() {
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void UiRenderer::AddLayers(const ImDrawList& list, const ImDrawCmd& cmd,
                           const ImDrawIdx* indices, unsigned count) {
  // Only the font atlas mixes fills and glyphs in one texture. The indices count from the
  // command's VtxOffset, so the vertex pointer is moved on by it.
  if (cmd.TextureId == ImGui::GetIO().Fonts->TexID) {
    SplitFillsFromText(list.VtxBuffer.Data + cmd.VtxOffset, indices, count,
                       ImGui::GetIO().Fonts->TexUvWhitePixel, indices_, layers_);
    return;
  }
  // Triangles of another texture stay in their given order, as one textured layer.
  Layer l;
  l.textBegin = static_cast<unsigned>(indices_.size());
  l.textCount = count;
  indices_.insert(indices_.end(), indices, indices + count);
  layers_.push_back(l);
}

// Fills the buffers Begin bound. All of the list's vertices are sent, even when only some of its
// indices are drawn, so that the indices remain valid.
void UiRenderer::Upload(const ImDrawList& list) {
  glBufferData(GL_ARRAY_BUFFER, list.VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
               list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices_.size() * sizeof(ImDrawIdx)), indices_.data(),
               GL_STREAM_DRAW);
}

void UiRenderer::DrawLayers(const ImDrawCmd& cmd, unsigned begin, unsigned end) {
  // Until UploadFontAtlas has made the single-channel copy, the command's own texture and the
  // plain textured program serve for the atlas too.
  const bool ofAtlas = cmd.TextureId == ImGui::GetIO().Fonts->TexID && atlasAlpha_;
  glBindTexture(
      GL_TEXTURE_2D,
      ofAtlas ? atlasAlpha_ : static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  auto draw = [&](unsigned program, unsigned first, unsigned count) {
    if (!count) return;
    if (program != current_) glUseProgram(current_ = program);
    // The offset is in bytes: index 300 lies at 600 with two-byte indices. VtxOffset is added to
    // each index by GL, so index 5 with an offset of 70000 reaches vertex 70005, beyond what 16
    // bits can hold.
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count), indexType,
                             reinterpret_cast<void*>(first * sizeof(ImDrawIdx)),
                             static_cast<GLint>(cmd.VtxOffset));
  };
  for (unsigned k = begin; k < end; ++k) {
    const Layer& l = layers_[k];
    draw(solid_, l.fillsBegin, l.fillsCount);
    draw(ofAtlas ? atlas_ : textured_, l.textBegin, l.textCount);
  }
}

void UiRenderer::Draw(const ImDrawData& data) {
  int w = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  int h = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // A minimised window can have no size, and Begin divides by it.
  if (w <= 0 || h <= 0 || !vao_) return;
  Begin(data);
  const ImVec2 origin = data.DisplayPos, scale = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    indices_.clear();
    layers_.clear();
    layersOfCommand_.clear();
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // Pushed before callbacks are skipped, so that entry c always belongs to command c; a
      // callback simply has an empty range.
      layersOfCommand_.push_back(static_cast<unsigned>(layers_.size()));
      if (cmd.UserCallback) continue;
      AddLayers(list, cmd, list.IdxBuffer.Data + cmd.IdxOffset, cmd.ElemCount);
    }
    // One entry past the last command, so that the range from c to c + 1 exists for it as well.
    layersOfCommand_.push_back(static_cast<unsigned>(layers_.size()));
    // Uploaded once, after the layers of every command are known, since they all share one index
    // buffer.
    Upload(list);
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list.CmdBuffer[c];
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must not be
        // called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      ImVec2 lo((cmd.ClipRect.x - origin.x) * scale.x, (cmd.ClipRect.y - origin.y) * scale.y);
      ImVec2 hi((cmd.ClipRect.z - origin.x) * scale.x, (cmd.ClipRect.w - origin.y) * scale.y);
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      // GL measures the scissor from the bottom: in a window 600 high, a clip from y 100 to 150
      // starts at 450 and is 50 high.
      glScissor(static_cast<int>(lo.x), static_cast<int>(h - hi.y), static_cast<int>(hi.x - lo.x),
                static_cast<int>(hi.y - lo.y));
      DrawLayers(cmd, layersOfCommand_[c], layersOfCommand_[c + 1]);
    }
  }
  End();
}

// The list is the frame's one list of one command, at the window's corner and scale (as
// UiPicture keeps it): its clip rectangle is met by the regions' own.
void UiRenderer::DrawRegions(const ImDrawData& data, const ImDrawList& list,
                             const std::vector<Region>& regions, bool topRowFirst) {
  if (regions.empty() || list.CmdBuffer.Size != 1 || !vao_) return;
  const ImDrawCmd& cmd = list.CmdBuffer[0];
  const PixelRect clip{static_cast<int>(cmd.ClipRect.x), static_cast<int>(cmd.ClipRect.y),
                       static_cast<int>(cmd.ClipRect.z), static_cast<int>(cmd.ClipRect.w)};
  Begin(data);
  indices_.clear();
  layers_.clear();
  layersOfCommand_.clear();
  for (const Region& r : regions) {
    layersOfCommand_.push_back(static_cast<unsigned>(layers_.size()));
    gathered_.clear();
    // Runs count from the start of the list's index buffer. A piece reaching into two regions is
    // gathered for both, and each region gets layers of its own.
    for (auto [first, last] : r.runs)
      gathered_.insert(gathered_.end(), list.IdxBuffer.Data + first, list.IdxBuffer.Data + last);
    AddLayers(list, cmd, gathered_.data(), static_cast<unsigned>(gathered_.size()));
  }
  layersOfCommand_.push_back(static_cast<unsigned>(layers_.size()));
  Upload(list);
  for (size_t k = 0; k < regions.size(); ++k) {
    const PixelRect& r = regions[k].clip;
    PixelRect c{std::max(r.x0, clip.x0), std::max(r.y0, clip.y0), std::min(r.x1, clip.x1),
                std::min(r.y1, clip.y1)};
    // Nothing of this region lies inside the command's clip rectangle, and a negative scissor size
    // would be a GL error.
    if (c.Empty()) continue;
    // A target stored top row first takes y as it is; otherwise it is turned round, so 100 to 150
    // in a height of 600 starts at 450.
    glScissor(c.x0, topRowFirst ? c.y0 : static_cast<int>(data.DisplaySize.y) - c.y1, c.x1 - c.x0,
              c.y1 - c.y0);
    DrawLayers(cmd, layersOfCommand_[k], layersOfCommand_[k + 1]);
  }
  End();
}

}  // namespace bp
