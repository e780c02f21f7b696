/*
 * Turns the active scene into one frame's RenderView. Build empties the view, then Visit walks the
 * object trees depth first, passing each parent's matrix and UI rectangle down and appending
 * draws, lights, UI items and sounds. The walk also settles on a camera in camera_, which Build
 * copies out once all the trees are done, before it adds the driven vehicle's state, the sound
 * settings, the effects and the render hooks. camera_, vehicle_ and vehicles_ start afresh with
 * each Build, while plays_ and effectsScene_ carry over so that a later frame can tell what has
 * changed.
 */
#include "engine/RenderViewBuilder.hpp"

#include "engine/Host.hpp"
#include "engine/Overlay.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

// The match is exact, capitals included; a name not listed here falls back to Lit.
ShaderKind RenderViewBuilder::ShaderFor(const std::string& n) {
  if (n == "Unlit" || n == "Skybox") return ShaderKind::Unlit;
  if (n == "Transparent") return ShaderKind::Transparent;
  if (n == "Water") return ShaderKind::Water;
  if (n == "Stripes") return ShaderKind::Stripes;
  if (n == "Checker") return ShaderKind::Checker;
  if (n == "Glow") return ShaderKind::Glow;
  return ShaderKind::Lit;
}

// Without a material the item keeps DrawItem's defaults: Lit, no texture, tiling 1. The vehicle
// number is left at 0 for Visit to fill in.
DrawItem RenderViewBuilder::ItemFor(const Renderer& r, const Mat4& world) {
  DrawItem d;
  d.mesh = r.mesh;
  d.model = r.model;
  d.world = world;
  if (r.material) {
    d.color = r.material->color;
    d.shader = ShaderFor(r.material->shader);
    d.texture = r.material->texture;
    d.tiling = r.material->tiling;
  }
  d.castsShadow = r.castShadows;
  d.inside = r.inside;
  return d;
}

// A null parentWorld marks a root object. px, py, pw and ph are the parent's rectangle on the UI
// canvas; for a root, Build passes the whole canvas.
void RenderViewBuilder::Visit(Host& host, SceneObject& o, const Mat4* parentWorld, float px,
                              float py, float pw, float ph, RenderView& out) {
  // Returning here drops the whole branch: children, cameras and sounds below an inactive object
  // are not visited either.
  if (!o.activeSelf()) return;
  // What the object carries, found in one pass: the first of each UI kind (as Get finds it),
  // and whether there is any of the kinds drawn or heard.
  const UIRect* rect = nullptr;
  const Panel* panel = nullptr;
  const Image* image = nullptr;
  const Button* button = nullptr;
  const Slider* slider = nullptr;
  const Toggle* toggle = nullptr;
  const TextLabel* label = nullptr;
  const DrivingControls* controls = nullptr;
  bool vehicle = false, drawn = false, overlays = false;
  for (auto& c : o.components()) {
    switch (c->kind()) {
      case Component::Kind::UIRect: if (!rect) rect = static_cast<UIRect*>(c.get()); break;
      case Component::Kind::Panel: if (!panel) panel = static_cast<Panel*>(c.get()); break;
      case Component::Kind::Image: if (!image) image = static_cast<Image*>(c.get()); break;
      case Component::Kind::Button: if (!button) button = static_cast<Button*>(c.get()); break;
      case Component::Kind::Slider: if (!slider) slider = static_cast<Slider*>(c.get()); break;
      case Component::Kind::Toggle: if (!toggle) toggle = static_cast<Toggle*>(c.get()); break;
      case Component::Kind::TextLabel: if (!label) label = static_cast<TextLabel*>(c.get()); break;
      case Component::Kind::DrivingControls:
        if (!controls) controls = static_cast<DrivingControls*>(c.get());
        break;
      case Component::Kind::DrivableVehicle: vehicle = true; break;
      case Component::Kind::Renderer:
      case Component::Kind::Light:
      case Component::Kind::SoundSource: drawn = true; break;
      case Component::Kind::Camera: {
        // The camera shown: the enabled camera of an active object with the highest depth,
        // the first created of those.
        auto* cam = static_cast<const Camera*>(c.get());
        // The tie-break makes the result independent of visiting order. With depth 0 (serial 5),
        // depth 1 (serial 9) and depth 1 (serial 7), the last is chosen.
        if (cam->enabled && (!camera_ || cam->depth > camera_->depth ||
                             (cam->depth == camera_->depth &&
                              o.creationSerial() < camera_->object().creationSerial())))
          camera_ = cam;
        break;
      }
      case Component::Kind::Overlay: overlays = true; break;
      default: break;
    }
  }
  // UI: lay the rectangle out inside the parent's.
  float x = px, y = py, w = pw, h = ph;
  // UI components yield items only on an object with a UIRect. Without one, the parent's rectangle
  // passes unchanged to the children.
  if (const UIRect* r = rect) {
    // When stretched, the offset is a margin taken from both sides: in a parent 1280 wide,
    // offset.x 20 gives x = px + 20 and w = 1240.
    if (r->stretch) {
      x = px + r->offset.x;
      y = py + r->offset.y;
      w = pw - 2 * r->offset.x;
      h = ph - 2 * r->offset.y;
    } else {
      w = r->size.x;
      h = r->size.y;
      // The anchor picks a point in the parent and the pivot the point of this rectangle laid on
      // it. With px 0, pw 1280, w 200, anchor and pivot 0.5 and no offset, x = 640 - 100 = 540.
      x = px + r->anchor.x * pw + r->offset.x - r->pivot.x * w;
      y = py + r->anchor.y * ph + r->offset.y - r->pivot.y * h;
    }
    // The reference points into out.ui, so it holds only until the next item is appended; each
    // block below finishes with its item first.
    auto item = [&](UIItem::Kind kind) -> UIItem& {
      UIItem& u = out.ui.emplace_back();
      u.kind = kind;
      u.handle = o.handle().Packed();
      u.x = x, u.y = y, u.w = w, u.h = h;
      return u;
    };
    if (auto* p = panel; p && p->enabled) item(UIItem::Kind::Panel).color = p->color;
    if (auto* i = image; i && i->enabled) {
      UIItem& u = item(UIItem::Kind::Image);
      u.color = i->color;
      u.text = i->sprite;
    }
    if (auto* b = button; b && b->enabled) {
      UIItem& u = item(UIItem::Kind::Button);
      u.color = b->color;
      u.interactable = b->interactable;
    }
    if (auto* s = slider; s && s->enabled) {
      UIItem& u = item(UIItem::Kind::Slider);
      u.value = s->value, u.minValue = s->minValue, u.maxValue = s->maxValue;
      u.interactable = s->interactable;
    }
    if (auto* t = toggle; t && t->enabled) {
      UIItem& u = item(UIItem::Kind::Toggle);
      u.on = t->isOn;
      u.interactable = t->interactable;
    }
    if (auto* t = label; t && t->enabled) {
      UIItem& u = item(UIItem::Kind::Text);
      u.text = t->text;
      u.fontSize = t->fontSize;
      u.color = t->color;
      u.align = t->align;
    }
  }
  // The world matrix, worked out once for the object and its children.
  const Mat4 local = Mat4::TRS(o.localPosition(), o.localRotation(), o.localScale());
  const Mat4 world = parentWorld ? *parentWorld * local : local;
  // 3D. What lies under a vehicle is marked as its own, and so are its lamps.
  int outer = vehicle_;
  // Numbers run from 1 in visiting order and are good for this view only. A vehicle nested in
  // another gets its own number, and the outer one returns when this object is done.
  if (vehicle) vehicle_ = ++vehicles_;
  if (drawn) {
    // An object's own rotation and scale do not move its origin, so the parent's matrix alone
    // places it.
    const Vec3 position =
        parentWorld ? parentWorld->TransformPoint(o.localPosition()) : o.localPosition();
    for (auto& c : o.components()) {
      if (auto* r = SceneObject::As<Renderer>(c.get()); r && r->enabled)
        out.draws.emplace_back(ItemFor(*r, world)).vehicle = vehicle_;
    }
    for (auto& c : o.components()) {
      auto* l = SceneObject::As<Light>(c.get());
      if (!l || !l->enabled) continue;
      LightItem& li = out.lights.emplace_back();
      li.kind = l->kind;
      li.position = position;
      li.direction = o.rotation().Forward();
      li.color = l->color;
      li.intensity = l->intensity;
      li.range = l->range;
      li.spotAngle = l->spotAngle;
      li.shadows = l->shadows;
      li.twin = l->twin;
      li.vehicle = vehicle_;
    }
    for (auto& c : o.components()) {
      auto* s = SceneObject::As<SoundSource>(c.get());
      if (!s) continue;
      // The play count as of the last visit. If it goes from 3 to 5 between two frames, one shot
      // is sent, not two.
      uint32_t& sent = plays_[o.handle().Packed()];
      if (s->loop) {
        // A loop is listed again in every frame in which it plays, whereas a shot is listed once.
        if (s->enabled && s->Playing())
          out.sound.loops.push_back({o.handle().Packed(), s->clip, s->volume, s->spatial, position});
      } else if (s->plays > sent && s->enabled) {
        out.sound.shots.push_back({s->clip, s->volume, s->spatial, position});
      }
      // Updated even for a disabled source, so that plays counted while it was disabled are not
      // heard when it is enabled again.
      sent = s->plays;
    }
  }
  if (overlays)
    for (auto& c : o.components()) {
      auto* ov = SceneObject::As<Overlay>(c.get());
      if (!ov || !ov->enabled) continue;
      // Overlay items are copied as they are: neither this object's matrix, its rectangle nor its
      // vehicle number is applied.
      out.draws.insert(out.draws.end(), ov->draws.begin(), ov->draws.end());
      out.ui.insert(out.ui.end(), ov->ui.begin(), ov->ui.end());
    }
  if (auto* dc = controls; dc && dc->enabled) {
    out.hud.visible = true;
    out.hud.scheme = dc->scheme();
  }
  // Children come after their parent in the lists, and `world` stays valid for them because the
  // recursion ends before this call returns.
  for (auto* c : o.children()) Visit(host, *c, &world, x, y, w, h, out);
  // Without this, siblings visited after a vehicle would be marked as part of it.
  vehicle_ = outer;
}

// Steps the effects on the game's clock, feeds them the driven vehicle's wheels, and adds
// their draws (and the finish's camera move) to the view.
void RenderViewBuilder::Effects(Host& host, const Scene& scene, RenderView& out) {
  // The bp:: is needed because inside this method the plain name Effects means the method, not the
  // class.
  bp::Effects& fx = host.effects();
  // Effects left from another scene are dropped before the first step in the new one.
  if (scene.id != effectsScene_) {
    fx.Clear();
    effectsScene_ = scene.id;
  }
  bp::Effects::Wheels w;
  if (SceneObject* v = host.physics().ActiveVehicle()) {
    auto* dv = v->Get<DrivableVehicle>();
    auto* rb = v->Get<RigidBody>();
    w.present = v->activeInHierarchy();
    w.speedKmh = dv->speedKmh;
    w.brake = host.input().brake;
    w.held = rb && rb->isKinematic;
    w.forward = v->rotation().Forward();
    // The contact is one radius straight down in world Y, however the vehicle leans: a centre at y
    // 0.4 with radius 0.3 gives 0.1.
    for (const auto& wheel : dv->wheels) w.contacts.push_back(wheel.position - Vec3{0, wheel.radius, 0});
    // The names are in order of preference: the first material found gives the ground colour, and
    // with none the default stays.
    for (const char* name : {"Road", "Asphalt", "Ground"})
      if (const Material* m = scene.FindMaterial(name)) {
        w.ground = m->color;
        break;
      }
  }
  fx.Step(host.clock().deltaTime(), host.clock().unscaledDeltaTime(), w);
  // Runs after the camera has been copied into the view, since it may move it.
  fx.Emit(out);
}

void RenderViewBuilder::Build(Host& host, RenderView& out) {
  // A fresh view, keeping the room of the last one's lists.
  std::vector<LightItem> lights = std::move(out.lights);
  std::vector<DrawItem> draws = std::move(out.draws);
  std::vector<UIItem> ui = std::move(out.ui);
  lights.clear();
  draws.clear();
  ui.clear();
  // Resetting everything keeps last frame's values, such as hud.visible or hasCamera, from
  // lingering when nothing sets them. The lists must be moved out before this, or their storage
  // would be lost.
  out = RenderView{};
  out.lights = std::move(lights);
  out.draws = std::move(draws);
  out.ui = std::move(ui);
  vehicles_ = vehicle_ = 0;
  camera_ = nullptr;
  out.canvasW = canvasW_;
  out.canvasH = canvasH_;
  out.steeringSensitivity = host.input().steeringSensitivity;
  Scene* scene = host.activeScene();
  // With no active scene the view holds just the canvas size, the steering sensitivity and
  // defaults; the survivors are not drawn and no hook runs.
  if (!scene) return;
  if (scene->skybox) out.sky = scene->skybox->color;
  out.ambient = scene->ambient;
  // Survivors go first, so their items precede the scene's, and vehicle numbers run on across
  // both. A root whose handle no longer resolves is skipped.
  for (Scene* s : {&host.survivors(), scene})
    for (auto h : s->roots)
      if (SceneObject* o = host.objects().Get(h))
        Visit(host, *o, nullptr, 0, 0, canvasW_, canvasH_, out);
  const Camera* best = camera_;
  if (best) {
    out.hasCamera = true;
    out.camera.position = best->object().position();
    out.camera.rotation = best->object().rotation();
    out.camera.fovY = best->fieldOfView;
    out.camera.nearZ = best->nearClip;
    out.camera.farZ = best->farClip;
    out.camera.orthographic = best->orthographic;
    out.camera.orthoSize = best->orthographicSize;
  }
  if (SceneObject* v = host.physics().ActiveVehicle()) {
    auto* dv = v->Get<DrivableVehicle>();
    out.hud.speedKmh = dv->speedKmh;
    out.hud.reverse = dv->reverseGear;
    // Steer runs from -1 to 1, so full lock is 450 degrees either way, and 0.5 turns the wheel
    // 225.
    out.hud.wheelAngle = host.input().steer * 450;
    DrivenVehicle& sv = out.sound.vehicle;
    sv.present = true;
    sv.position = v->position();
    sv.rotation = v->rotation();
    sv.speedKmh = dv->speedKmh;
    sv.reverse = dv->reverseGear;
    auto* rb = v->Get<RigidBody>();
    sv.held = rb && rb->isKinematic;
    sv.throttle = host.input().throttle;
    sv.brake = host.input().brake;
    sv.steerAngle = dv->steerAngle;
    // An unknown preset leaves maxSteerAngle at its default.
    if (auto preset = VehicleSettings::FromPreset(dv->preset)) sv.maxSteerAngle = preset->steeringLock;
    sv.horn = host.input().horn;
  }
  SoundView& sound = out.sound;
  sound.volume = host.audio().volume;
  sound.levels = host.audio().levels;
  sound.impacts = host.audio().impacts;
  sound.paused = host.clock().timeScale <= 0;
  sound.time = host.clock().unscaledTime();
  // The listener is copied before Effects and the hooks run, so a camera they move does not take
  // it along.
  if (best) {
    sound.hasListener = true;
    sound.listenerPosition = out.camera.position;
    sound.listenerRotation = out.camera.rotation;
  }
  out.models = &host.models();
  Effects(host, *scene, out);
  // Hooks run last, in list order, so each sees the filled view and whatever earlier hooks changed
  // in it.
  for (auto& hook : host.renderHooks) hook(host, out);
}

}  // namespace bp
