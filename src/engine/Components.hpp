// Components: the data a scene object carries besides its transform. Index:
//   Component       base: owner object, enabled flag
//   Camera, Light   what the renderer views the scene with
//   Material        shared by name within a scene; Renderer draws a mesh with one
//   SoundSource     a clip to play under the global volume
//   RigidBody, Collider   what the physics world sees
//   UIRect and the widgets: Panel, Image, TextLabel, Button, Slider, Toggle
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Ref.hpp"
#include "engine/RenderView.hpp"

namespace bp {

class SceneObject;

class Component {
 public:
  // The host's own kinds, which it looks for on many objects every frame: each is final and
  // names its kind, so that SceneObject::Get finds one by a compare instead of a dynamic_cast.
  // Scripts and the rest are Other.
  enum class Kind : uint8_t {
    Other, Camera, Light, Renderer, SoundSource, Collider, RigidBody, UIRect, Panel, Image,
    TextLabel, Button, Slider, Toggle, Overlay, DrivableVehicle, Waypoint, DrivingControls
  };
  Component() = default;
  virtual ~Component() = default;
  SceneObject& object() const { return *object_; }  // the object carrying this component
  Kind kind() const { return kind_; }
  bool enabled = true;

 protected:
  explicit Component(Kind kind) : kind_(kind) {}

 private:
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  Kind kind_ = Kind::Other;
};

// Base of one of the host's own kinds (see Component::Kind).
template <Component::Kind K>
class ComponentOf : public Component {
 public:
  static constexpr Kind kKind = K;

 protected:
  ComponentOf() : Component(K) {}
};

class Camera final : public ComponentOf<Component::Kind::Camera> {
 public:
  float fieldOfView = 60;   // vertical, degrees
  float nearClip = 0.3f, farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 10;
  int depth = 0;            // the highest enabled active camera is the one shown
};

class Light final : public ComponentOf<Component::Kind::Light> {
 public:
  LightItem::Kind kind = LightItem::Kind::Directional;
  Color color;
  float intensity = 1;
  float range = 10;
  float spotAngle = 45;
  bool shadows = false;
  float twin = 0;  // metres between the two lamps of a pair it stands for (headlights); 0 one
};

// Shared by name within a scene: changing one changes every renderer that uses it.
struct Material {
  std::string name;
  std::string shader = "Standard";  // "Standard", "Unlit", "Transparent", "Water", "Stripes", "Checker", "Skybox"
  Color color;
  int texture = -1;                 // base-colour texture (ModelLibrary id), tinted by the colour
  float tiling = 1;                 // texture repeats per metre on primitives (world-mapped)
};

class Renderer final : public ComponentOf<Component::Kind::Renderer> {
 public:
  MeshKind mesh = MeshKind::Box;
  int model = -1;                   // a model's mesh (ModelLibrary id) drawn instead of `mesh`
  std::string modelNode;            // its node in the model file, as the scene names it
  std::vector<std::pair<std::string, Color>> materialColors;  // the model's materials recoloured
  Material* material = nullptr;     // owned by the scene
  bool castShadows = true;
  // Drawn only while the camera is within its bounds: a cab's insides, which the shell round
  // them hides from every view outside.
  bool inside = false;
};

// A clip of assets/sounds/. A one-shot plays once per Play. A loop plays from Play (or from
// the start, with playOnAwake) until Stop, and only while its object is active and it is
// enabled: a loop under an object that a scene switches off (a night-only group) goes with it.
class SoundSource final : public ComponentOf<Component::Kind::SoundSource> {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;         // a loop that plays without a Play call
  bool spatial = false;             // heard from its object's position, not the same everywhere
  void Play() { ++plays; stopped = false; }  // start playing from the beginning
  void Stop() { stopped = true; }
  bool Playing() const { return loop && !stopped && (plays > 0 || playOnAwake); }  // loops
  uint32_t plays = 0;               // how often Play was called; the audio side diffs it
  bool stopped = false;
};

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

class Collider final : public ComponentOf<Component::Kind::Collider> {
 public:
  ColliderShape shape = ColliderShape::Box;
  Vec3 size{1, 1, 1};               // box extents; sphere/capsule/cylinder: x = diameter, y = height
  Vec3 center;                      // local offset
  bool isTrigger = false;
  std::vector<Vec3> meshVertices;   // Mesh shape: triangles
  std::vector<int> meshIndices;
};

class RigidBody final : public ComponentOf<Component::Kind::RigidBody> {
 public:
  float mass = 1;
  bool isKinematic = false;
  Vec3 centerOfMass;        // in the object's own units; the body turns about it
  float friction = 0.5f;    // against what it slides on (combined by product: rubber 1)
  // Kinematic until a moving body strikes it, then dynamic and knocked away as a light thing
  // is by a heavy one (a traffic cone): a level plays as with a fixed one up to the touch.
  bool breakLoose = false;
  void SetKinematic(bool on) { isKinematic = on; }  // on: stops where it stands; off: falls
};

// Layout on the 1280 x 720 reference canvas, relative to the parent's rectangle.
class UIRect final : public ComponentOf<Component::Kind::UIRect> {
 public:
  Vec2 anchor{0.5f, 0.5f};  // point of the parent rectangle, 0..1, y down
  Vec2 pivot{0.5f, 0.5f};   // point of this rectangle placed on the anchor
  Vec2 offset;              // pixels from the anchor
  Vec2 size{100, 40};
  bool stretch = false;     // fill the parent, inset by offset.x/offset.y on each side
};

class Panel final : public ComponentOf<Component::Kind::Panel> {
 public:
  Color color{0, 0, 0, 0.6f};
};

class Image final : public ComponentOf<Component::Kind::Image> {
 public:
  Color color;
  std::string sprite;
};

class TextLabel final : public ComponentOf<Component::Kind::TextLabel> {
 public:
  std::string text;
  float fontSize = 24;
  Color color;
  int align = 1;            // 0 left, 1 centre, 2 right
};

// One call made when a button is clicked: a handler of a script on the target object.
struct ClickBinding {
  enum class Arg { None, Int, String, Float } arg = Arg::None;
  ObjectHandle target;
  std::string handler;
  int intArg = 0;
  float floatArg = 0;
  std::string stringArg;
};

class Button final : public ComponentOf<Component::Kind::Button> {
 public:
  bool interactable = true;
  Color color{0.2f, 0.45f, 0.8f, 1};
  std::vector<ClickBinding> onClick;
};

class Slider final : public ComponentOf<Component::Kind::Slider> {
 public:
  float value = 0, minValue = 0, maxValue = 1;
  bool interactable = true;
  void SetValue(float v) { value = std::clamp(v, minValue, maxValue); }
};

class Toggle final : public ComponentOf<Component::Kind::Toggle> {
 public:
  bool isOn = false;
  bool interactable = true;
  std::vector<ClickBinding> onChange;
};

}  // namespace bp
