#include "engine/RenderViewBuilder.hpp"

#include "engine/Host.hpp"
#include "engine/Overlay.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

ShaderKind RenderViewBuilder::ShaderFor(const std::string& n) {
  if (n == "Unlit" || n == "Skybox") return ShaderKind::Unlit;
  if (n == "Transparent") return ShaderKind::Transparent;
  if (n == "Water") return ShaderKind::Water;
  if (n == "Stripes") return ShaderKind::Stripes;
  if (n == "Checker") return ShaderKind::Checker;
  if (n == "Glow") return ShaderKind::Glow;
  return ShaderKind::Lit;
}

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

void RenderViewBuilder::Visit(Host& host, SceneObject& o, float px, float py, float pw, float ph,
                              RenderView& out) {
  if (!o.activeSelf()) return;
  // UI: lay the rectangle out inside the parent's.
  float x = px, y = py, w = pw, h = ph;
  if (auto* r = o.Get<UIRect>()) {
    if (r->stretch) {
      x = px + r->offset.x;
      y = py + r->offset.y;
      w = pw - 2 * r->offset.x;
      h = ph - 2 * r->offset.y;
    } else {
      w = r->size.x;
      h = r->size.y;
      x = px + r->anchor.x * pw + r->offset.x - r->pivot.x * w;
      y = py + r->anchor.y * ph + r->offset.y - r->pivot.y * h;
    }
    auto item = [&](UIItem::Kind kind) -> UIItem& {
      UIItem& u = out.ui.emplace_back();
      u.kind = kind;
      u.handle = o.handle().Packed();
      u.x = x, u.y = y, u.w = w, u.h = h;
      return u;
    };
    if (auto* p = o.Get<Panel>(); p && p->enabled) item(UIItem::Kind::Panel).color = p->color;
    if (auto* i = o.Get<Image>(); i && i->enabled) {
      UIItem& u = item(UIItem::Kind::Image);
      u.color = i->color;
      u.text = i->sprite;
    }
    if (auto* b = o.Get<Button>(); b && b->enabled) {
      UIItem& u = item(UIItem::Kind::Button);
      u.color = b->color;
      u.interactable = b->interactable;
    }
    if (auto* s = o.Get<Slider>(); s && s->enabled) {
      UIItem& u = item(UIItem::Kind::Slider);
      u.value = s->value, u.minValue = s->minValue, u.maxValue = s->maxValue;
      u.interactable = s->interactable;
    }
    if (auto* t = o.Get<Toggle>(); t && t->enabled) {
      UIItem& u = item(UIItem::Kind::Toggle);
      u.on = t->isOn;
      u.interactable = t->interactable;
    }
    if (auto* t = o.Get<TextLabel>(); t && t->enabled) {
      UIItem& u = item(UIItem::Kind::Text);
      u.text = t->text;
      u.fontSize = t->fontSize;
      u.color = t->color;
      u.align = t->align;
    }
  }
  // 3D. What lies under a vehicle is marked as its own, and so are its lamps.
  int outer = vehicle_;
  if (o.Get<DrivableVehicle>()) vehicle_ = ++vehicles_;
  for (auto* r : o.GetAll<Renderer>())
    if (r->enabled) out.draws.emplace_back(ItemFor(*r, o.WorldMatrix())).vehicle = vehicle_;
  for (auto* l : o.GetAll<Light>()) {
    if (!l->enabled) continue;
    LightItem& li = out.lights.emplace_back();
    li.kind = l->kind;
    li.position = o.position();
    li.direction = o.rotation().Forward();
    li.color = l->color;
    li.intensity = l->intensity;
    li.range = l->range;
    li.spotAngle = l->spotAngle;
    li.shadows = l->shadows;
    li.twin = l->twin;
    li.vehicle = vehicle_;
  }
  for (auto* s : o.GetAll<SoundSource>()) {
    uint32_t& sent = plays_[o.handle().Packed()];
    if (s->loop) {
      if (s->enabled && s->Playing())
        out.sound.loops.push_back({o.handle().Packed(), s->clip, s->volume, s->spatial, o.position()});
    } else if (s->plays > sent && s->enabled) {
      out.sound.shots.push_back({s->clip, s->volume, s->spatial, o.position()});
    }
    sent = s->plays;
  }
  for (auto* ov : o.GetAll<Overlay>()) {
    if (!ov->enabled) continue;
    out.draws.insert(out.draws.end(), ov->draws.begin(), ov->draws.end());
    out.ui.insert(out.ui.end(), ov->ui.begin(), ov->ui.end());
  }
  if (auto* dc = o.Get<DrivingControls>(); dc && dc->enabled) {
    out.hud.visible = true;
    out.hud.scheme = dc->scheme();
  }
  for (auto* c : o.children()) Visit(host, *c, x, y, w, h, out);
  vehicle_ = outer;
}

// Steps the effects on the game's clock, feeds them the driven vehicle's wheels, and adds
// their draws (and the finish's camera move) to the view.
void RenderViewBuilder::Effects(Host& host, const Scene& scene, RenderView& out) {
  bp::Effects& fx = host.effects();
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
    for (const auto& wheel : dv->wheels) w.contacts.push_back(wheel.position - Vec3{0, wheel.radius, 0});
    for (const char* name : {"Road", "Asphalt", "Ground"})
      if (const Material* m = scene.FindMaterial(name)) {
        w.ground = m->color;
        break;
      }
  }
  fx.Step(host.clock().deltaTime(), host.clock().unscaledDeltaTime(), w);
  fx.Emit(out);
}

void RenderViewBuilder::Build(Host& host, RenderView& out) {
  out = RenderView{};
  vehicles_ = vehicle_ = 0;
  out.canvasW = canvasW_;
  out.canvasH = canvasH_;
  out.steeringSensitivity = host.input().steeringSensitivity;
  Scene* scene = host.activeScene();
  if (!scene) return;
  if (scene->skybox) out.sky = scene->skybox->color;
  out.ambient = scene->ambient;
  for (Scene* s : {&host.survivors(), scene})
    for (auto h : s->roots)
      if (SceneObject* o = host.objects().Get(h))
        Visit(host, *o, 0, 0, canvasW_, canvasH_, out);
  // The camera shown: the enabled camera of an active object with the highest depth.
  const Camera* best = nullptr;
  host.objects().ForEach([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (auto* c : o.GetAll<Camera>())
      if (c->enabled && (!best || c->depth > best->depth)) best = c;
  });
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
    if (auto preset = VehicleSettings::FromPreset(dv->preset)) sv.maxSteerAngle = preset->steeringLock;
    sv.horn = host.input().horn;
  }
  SoundView& sound = out.sound;
  sound.volume = host.audio().volume;
  sound.levels = host.audio().levels;
  sound.impacts = host.audio().impacts;
  sound.paused = host.clock().timeScale <= 0;
  sound.time = host.clock().unscaledTime();
  if (best) {
    sound.hasListener = true;
    sound.listenerPosition = out.camera.position;
    sound.listenerRotation = out.camera.rotation;
  }
  out.models = &host.models();
  Effects(host, *scene, out);
  for (auto& hook : host.renderHooks) hook(host, out);
}

}  // namespace bp
