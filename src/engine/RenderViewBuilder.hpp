// Turns the active scene (and the survivors') into a RenderView each frame: the camera
// shown, the lights, every active renderer, the UI laid out on the reference canvas, the
// driving controls, and the sounds started since the last frame.
#pragma once

#include <cstdint>
#include <map>

#include "engine/RenderView.hpp"

namespace bp {

class Camera;
class Renderer;

class Host;
class SceneObject;
struct Scene;

class RenderViewBuilder {
 public:
  void SetCanvas(float width, float height) {  // the window's canvas (CanvasFor); 1280 x 720
    canvasW_ = width;
    canvasH_ = height;
  }
  void Build(Host& host, RenderView& out);
  static ShaderKind ShaderFor(const std::string& shaderName);
  static DrawItem ItemFor(const Renderer& r, const Mat4& world);  // what one renderer draws

 private:
  // Adds o and its children; parentWorld is the parent's world matrix (null for a root).
  void Visit(Host& host, SceneObject& o, const Mat4* parentWorld, float px, float py, float pw,
             float ph, RenderView& out);
  void Effects(Host& host, const Scene& scene, RenderView& out);
  float canvasW_ = 1280, canvasH_ = 720;
  int vehicles_ = 0, vehicle_ = 0;       // vehicles met so far; the one being visited
  const Camera* camera_ = nullptr;       // the camera shown, of those met so far
  std::map<uint64_t, uint32_t> plays_;  // sound source -> plays already sent
  int effectsScene_ = -1;               // the scene the effects belong to
};

}  // namespace bp
