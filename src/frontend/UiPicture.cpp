// Keeps a texture of the UI up to date from one ImGui draw list and blends it over the window.
// Update turns the list into pieces with bounds and a hash, sets apart those that changed lately,
// compares the rest with what the texture was last drawn from, and has DrawAgain clear and redraw
// the regions that differ. Cover then rebuilds the tiles that Lay draws. Lay relies on the
// texture, the tiles and over_ as Update left them, so it belongs after an Update that returned
// true, with the same draw data.
#define GL_GLEXT_PROTOTYPES 1
#include "frontend/UiPicture.hpp"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Shaders.hpp"
#include "engine/Log.hpp"
#include "frontend/GlRenderer.hpp"
#include "frontend/UiRenderer.hpp"

namespace bp {
namespace {

constexpr int kTile = 8;  // the cover's grain, pixels: finer costs more rectangles

// Folds one 64-bit word into a running hash. The rotation and second multiplication make the
// result depend on the order of the words, not only on which words there are.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v * 0x9E3779B97F4A7C15ull;
  h = (h << 31) | (h >> 33);
  return h * 0xC2B2AE3D27D4EB4Full;
}

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (; size >= 8; size -= 8, p += 8) {
    // Copied out with memcpy because the data need not be aligned for a 64-bit read.
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = Mix(h, v);
  }
  // The last 0 to 7 bytes are padded with zeros and their count is mixed in, so a short tail
  // differs from the same tail followed by zero bytes. 20 bytes give two full words and a tail of
  // 4.
  uint64_t tail = 0;
  std::memcpy(&tail, p, size);
  return Mix(h, tail ^ size);
}

// Appends an index run to `runs`, joined to the last one where they meet.
void AddRun(std::vector<UiPicture::Run>& runs, UiPicture::Run run) {
  // Runs arrive in list order, so looking at the last one is enough: {0, 6} then {6, 18} becomes
  // {0, 18}, while {0, 6} then {12, 18} stays two runs.
  if (!runs.empty() && runs.back().second == run.first)
    runs.back().second = run.second;
  else
    runs.push_back(run);
}

}  // namespace

// Expects a list with at least one command, and piece ends that do not decrease. A piece without
// vertices keeps its default bounds and hash but still gets an entry, so that places in the result
// match places in `pieces`.
std::vector<UiPiece> UiPicture::PiecesOf(const ImDrawList& list,
                                         const std::vector<UiPainter::PieceEnd>& pieces) {
  std::vector<UiPiece> out;
  out.reserve(pieces.size());
  const ImDrawCmd& cmd = list.CmdBuffer[0];
  // The texture and clip rectangle seed the hashes, because a change of either alters the pixels
  // even where the vertices stay the same.
  uint64_t seed = Mix(reinterpret_cast<uintptr_t>(cmd.TextureId),
                      HashBytes(0, &cmd.ClipRect, sizeof cmd.ClipRect));
  int indices = 0, vertices = 0;
  for (const UiPainter::PieceEnd& end : pieces) {
    UiPiece piece;
    if (end.vertices > vertices) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (int v = vertices; v < end.vertices; ++v) {
        const ImVec2 p = list.VtxBuffer[v].pos;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
      // Every pixel whose centre a triangle covers.
      piece.bounds = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                      static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))};
      uint64_t h = HashBytes(seed, list.VtxBuffer.Data + vertices,
                             static_cast<size_t>(end.vertices - vertices) * sizeof(ImDrawVert));
      // The triangles, counted from the piece's first vertex.
      const auto first = static_cast<int64_t>(vertices) - static_cast<int64_t>(cmd.VtxOffset);
      // Made relative, an index no longer depends on how many vertices the earlier pieces have:
      // for a piece starting at vertex 40 with VtxOffset 0, index 42 is hashed as 2. A label that
      // grows thus does not mark the widgets after it as changed.
      for (int i = indices; i < end.indices; ++i)
        h = Mix(h, static_cast<uint64_t>(list.IdxBuffer[i] - first));
      piece.hash = h;
    }
    out.push_back(piece);
    indices = end.indices;
    vertices = end.vertices;
  }
  return out;
}

bool UiPicture::Init(Log& log) {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 45) return false;  // no glClipControl: the UI is drawn directly
  program_ = LinkGlProgram(shaders::kShader_picture_vert, shaders::kShader_picture_frag, "", log);
  if (!program_) return false;
  scaleLocation_ = glGetUniformLocation(program_, "uScale");
  topRowLocation_ = glGetUniformLocation(program_, "uTopRow");
  glUseProgram(program_);
  // The sampler reads texture unit 0, the unit LayPicture binds the picture to.
  glUniform1i(glGetUniformLocation(program_, "uPicture"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void UiPicture::Shutdown() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  program_ = vao_ = vbo_ = fbo_ = texture_ = 0;
  width_ = height_ = 0;
  Invalidate();
}

// Only the flag falls: the texture and its size stay, and the next Update that gets as far as
// comparing takes the whole window as one changed region.
void UiPicture::Invalidate() {
  valid_ = false;
}

// Keeps the GL names and allocates new storage when the size differs. An incomplete framebuffer
// leaves the size at 0, so the next call tries again instead of returning early.
bool UiPicture::Resize(int width, int height) {
  if (texture_ && width == width_ && height == height_) return true;
  if (!texture_) {
    glGenTextures(1, &texture_);
    glGenFramebuffers(1, &fbo_);
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  width_ = ok ? width : 0;
  height_ = ok ? height : 0;
  // The new storage has undefined contents, so nothing drawn before can be reused.
  valid_ = false;
  return ok;
}

bool UiPicture::Update(const ImDrawData& data, const std::vector<UiPainter::PieceEnd>& pieces,
                       UiRenderer& ui) {
  if (!program_ || data.CmdListsCount > 1 || data.DisplayPos.x != 0 || data.DisplayPos.y != 0 ||
      data.FramebufferScale.x != 1 || data.FramebufferScale.y != 1)
    return false;
  // No list at all is a frame without UI: `now` stays empty, and what the picture showed before is
  // cleared.
  const ImDrawList* list = data.CmdListsCount == 1 ? data.CmdLists[0] : nullptr;
  if (list && (list->CmdBuffer.Size != 1 || list->CmdBuffer[0].UserCallback || pieces.empty() ||
               pieces.back().indices != list->IdxBuffer.Size ||
               pieces.back().vertices != list->VtxBuffer.Size))
    return false;
  const int w = static_cast<int>(data.DisplaySize.x), h = static_cast<int>(data.DisplaySize.y);
  if (w <= 0 || h <= 0 || !Resize(w, h)) return false;
  std::vector<UiPiece> now = list ? PiecesOf(*list, pieces) : std::vector<UiPiece>{};
  // Laying the picture costs software GL more a pixel than a plain fill: a UI over most of the
  // window (a full-screen ad, the controls screen) is cheaper drawn directly.
  int64_t area = 0;
  // Pixels under overlapping pieces count once for each piece. In a 1000 x 800 window the limit is
  // 400000.
  for (const UiPiece& p : now) area += p.bounds.Area();
  if (area > int64_t{w} * h / 2) return false;
  // The picture's own pieces and the index runs of those drawn over it.
  const std::vector<bool> over = DrawnOver(now, Changing(now));
  std::vector<Run> runOf(now.size());
  // A piece begins where the one before it ends: index ends of 6 and 18 give the runs {0, 6} and
  // {6, 18}.
  for (size_t k = 0; k < now.size(); ++k)
    runOf[k] = {k ? static_cast<unsigned>(pieces[k - 1].indices) : 0u,
                static_cast<unsigned>(pieces[k].indices)};
  std::vector<UiPiece> kept;
  over_.clear();
  for (size_t k = 0; k < now.size(); ++k)
    if (over[k])
      AddRun(over_, runOf[k]);
    else
      kept.push_back(now[k]);
  std::vector<PixelRect> regions =
      valid_ ? ChangedRegions(shown_, kept) : std::vector<PixelRect>{{0, 0, w, h}};
  // A new screen changes most of the picture: its first frames are drawn directly and the
  // picture once, a few frames on, so that the switch's own frame, the longest, does not pay
  // for drawing the picture and laying it.
  int64_t changed = 0;
  for (const PixelRect& r : regions) changed += r.Area();
  // In a 1000 x 800 window, more than 200000 changed pixels are put off: ten such frames return
  // false and the eleventh draws, as deferred_ has then reached kDeferFrames. The texture and
  // shown_ are left alone meanwhile, so they still match each other.
  if (changed > int64_t{w} * h / 4 && deferred_ < kDeferFrames) {
    ++deferred_;
    return false;
  }
  deferred_ = 0;
  if (!regions.empty()) {
    // Each region draws again every piece of the picture reaching into it, in painted order.
    std::vector<UiRenderer::Region> parts;
    for (const PixelRect& r : regions) {
      UiRenderer::Region part{r, {}};
      for (size_t k = 0; k < now.size(); ++k)
        if (!over[k] && now[k].bounds.Overlaps(r)) AddRun(part.runs, runOf[k]);
      // A region that no piece reaches into any more has nothing to draw, but it stays in
      // `regions`, so DrawAgain still clears it.
      if (!part.runs.empty()) parts.push_back(std::move(part));
    }
    DrawAgain(data, regions, parts, ui);
    Cover(kept);
  }
  // Recorded only after the drawing, since the next frame's changes are found against these
  // pieces.
  shown_ = std::move(kept);
  valid_ = true;
  return true;
}

void UiPicture::DrawAgain(const ImDrawData& data, const std::vector<PixelRect>& regions,
                          const std::vector<UiRenderer::Region>& parts, UiRenderer& ui) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_BLEND);
  // Transparent black is the empty picture: laid over the world, it neither adds nor hides
  // anything.
  glClearColor(0, 0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  for (const PixelRect& r : regions) {
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);  // top row first
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  if (data.CmdListsCount == 1) ui.DrawRegions(data, *data.CmdLists[0], parts, true);
  // Back to GL's default, or later drawing to the window would come out upside down.
  glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The tiles laid go to the vertex buffer as they change, not every frame they are laid.
void UiPicture::Cover(const std::vector<UiPiece>& kept) {
  std::vector<float> corners;
  for (const PixelRect& c : CoveringTiles(kept, width_, height_, kTile)) {
    const float x0 = static_cast<float>(c.x0), y0 = static_cast<float>(c.y0),
                x1 = static_cast<float>(c.x1), y1 = static_cast<float>(c.y1);
    corners.insert(corners.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
  // A tile is two triangles of three x, y corners, so three tiles give 36 floats and 18 vertices.
  // With 0, LayPicture draws nothing.
  coverVertices_ = static_cast<int>(corners.size() / 2);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
               corners.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

std::vector<bool> UiPicture::Changing(const std::vector<UiPiece>& now) {
  // Counts calls of this method, not window frames: a frame Update turns down earlier does not age
  // the pieces.
  ++frame_;
  // A new screen (another count of pieces) starts settled: it all goes into the picture.
  if (now.size() != last_.size()) changedAt_.assign(now.size(), frame_ - kSettleFrames);
  std::vector<bool> changing(now.size());
  for (size_t k = 0; k < now.size(); ++k) {
    if (k < last_.size() && !(last_[k] == now[k])) changedAt_[k] = frame_;
    // A piece that changed at count 100 is still changing at 129 and has settled at 130.
    changing[k] = frame_ - changedAt_[k] < kSettleFrames;
  }
  last_ = now;
  return changing;
}

void UiPicture::Lay(const ImDrawData& data, UiRenderer& ui) {
  if (!valid_) return;
  LayPicture();
  if (!over_.empty() && data.CmdListsCount == 1)
    ui.DrawRegions(data, *data.CmdLists[0], {{{0, 0, width_, height_}, over_}}, false);
}

void UiPicture::LayPicture() {
  if (coverVertices_ == 0) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The picture's colour is already multiplied by its alpha, so it is added whole; SRC_ALPHA here
  // would apply the alpha twice and darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width_, height_);
  glUseProgram(program_);
  glUniform2f(scaleLocation_, 2.0f / static_cast<float>(width_),
              -2.0f / static_cast<float>(height_));
  // The texture holds its top row first while window rows count from the bottom: at a height of
  // 600, window row 0 matches texture row 599.
  glUniform1i(topRowLocation_, height_ - 1);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glDrawArrays(GL_TRIANGLES, 0, coverVertices_);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
}

}  // namespace bp
