/*
 * Builds the tables that connect the names in a scene file to built-in components: for each type,
 * how to attach it and how to read its fields. The registry is filled on the first lookup and is
 * constant from then on, so the pointers handed out by Find and FindField stay good. Fields are
 * bound in the order they are declared here, and several readers use what an earlier one stored,
 * so reordering a chain can change what a scene loads. The rect layout has a table of its own
 * outside the registry.
 */
#include "engine/ComponentInfo.hpp"

namespace bp {

namespace {

// A vector, or one number for all three axes.
void ReadVecOrNumber(FieldSource& src, Vec3& out) {
  // A single 2 becomes {2, 2, 2}; other input goes to the usual vector reader.
  if (src.IsNumber()) {
    float v = src.AsFloat();
    out = {v, v, v};
    return;
  }
  ReadField(src, out);
}

// Add returns the stored entry, so the chained calls write into the registry itself. The strings
// are the scene file's names and need not match the members: "fov" fills fieldOfView.
void DescribeBuiltins(ComponentRegistry& r) {
  r.Add<Camera>("Camera")
      .Field("fov", &Camera::fieldOfView)
      .Field("near", &Camera::nearClip)
      .Field("far", &Camera::farClip)
      .Field("orthographic", &Camera::orthographic)
      .Field("size", &Camera::orthographicSize)
      .Field("depth", &Camera::depth);

  r.Add<Light>("Light")
      .Custom<Light>("kind", [](Light& k, FieldSource& src) {
        // A name outside this list, or a value that is not a string, leaves kind alone and goes to
        // src.Fail with the accepted names.
        ReadEnum(src, k.kind, {{"Directional", LightItem::Kind::Directional},
                               {"Point", LightItem::Kind::Point},
                               {"Spot", LightItem::Kind::Spot}});
      })
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows)
      .Field("twin", &Light::twin);

  r.Add<Renderer>("Renderer")
      .Custom<Renderer>("mesh", [](Renderer& k, FieldSource& src) {
        ReadEnum(src, k.mesh, {{"Box", MeshKind::Box}, {"Sphere", MeshKind::Sphere},
                               {"Cylinder", MeshKind::Cylinder}, {"Capsule", MeshKind::Capsule},
                               {"Plane", MeshKind::Plane}, {"Cone", MeshKind::Cone},
                               {"Quad", MeshKind::Quad}});
      })
      .Field("material", &Renderer::material)
      // A colour of its own: a private material, with the shader of the named one if any.
      .Custom<Renderer>("color", [](Renderer& k, FieldSource& src) {
        // The colour is read into a local because it belongs to the material, not the renderer.
        // k.material must already hold the named material, so "material" is declared earlier.
        Color c;
        ReadField(src, c);
        k.material = src.PrivateMaterial(c, k.material);
      })
      // With a colour of its own: the shader of that private material (a lamp's glowing lens).
      .Custom<Renderer>("shader", [](Renderer& k, FieldSource& src) {
        // A leading '#' in the name marks a private material. The test keeps this field from
        // changing the shader of a shared material, which would alter the other renderers that use
        // it.
        if (!k.material || k.material->name.rfind('#', 0) != 0)
          src.Fail("a renderer's own shader goes with its own colour");
        ReadField(src, k.material->shader);
      })
      .Field("castShadows", &Renderer::castShadows)
      .Field("inside", &Renderer::inside)
      // A model drawn instead of the mesh: one node of the file (before "model" in this
      // table, since the model is found by both) or the whole file.
      .Field("node", &Renderer::modelNode)
      // Colours of the scene's own for some of the model's materials, by their names in the
      // file: [["Needles", [r, g, b]], ["Roof", "Snow"], ...], a colour or the main colour of
      // a material of the scene (so a prefab takes each scene's look). Before "model" too.
      .Custom<Renderer>("materialColors", [](Renderer& k, FieldSource& src) {
        for (size_t i = 0, n = src.ArraySize(); i < n; ++i) {
          FieldSource& pair = src.Element(i);
          if (pair.ArraySize() != 2 || !pair.Element(0).IsString())
            src.Fail("expected [model material, colour or scene material] pairs");
          std::string name = pair.Element(0).AsString();
          Color color;
          // A string names a scene material, and only its colour is copied. Changing that material
          // later does not recolour the model.
          if (pair.Element(1).IsString())
            color = pair.Element(1).AsMaterial()->color;
          else
            ReadField(pair.Element(1), color);
          k.materialColors.emplace_back(std::move(name), color);
        }
      })
      .Custom<Renderer>("model", [](Renderer& k, FieldSource& src) {
        std::string file;
        ReadField(src, file);
        // The node and the colours are passed as they stand at this moment, so values bound later
        // would not reach the model.
        k.model = src.Model(file, k.modelNode, k.materialColors);
      });

  r.Add<SoundSource>("SoundSource")
      .Field("clip", &SoundSource::clip)
      .Field("volume", &SoundSource::volume)
      .Field("loop", &SoundSource::loop)
      .Field("playOnAwake", &SoundSource::playOnAwake)
      .Field("spatial", &SoundSource::spatial);

  r.Add<Collider>("Collider")
      .Custom<Collider>("shape", [](Collider& k, FieldSource& src) {
        ReadEnum(src, k.shape, {{"Box", ColliderShape::Box}, {"Sphere", ColliderShape::Sphere},
                                {"Capsule", ColliderShape::Capsule},
                                {"Cylinder", ColliderShape::Cylinder},
                                {"Plane", ColliderShape::Plane}, {"Mesh", ColliderShape::Mesh}});
      })
      .Custom<Collider>("size", [](Collider& k, FieldSource& src) { ReadVecOrNumber(src, k.size); })
      .Custom<Collider>("center",
                        [](Collider& k, FieldSource& src) { ReadVecOrNumber(src, k.center); })
      .Field("trigger", &Collider::isTrigger)
      .Custom<Collider>("vertices", [](Collider& k, FieldSource& src) {
        size_t n = src.ArraySize();
        // Nine numbers make three corners; ten are refused. The check comes first because the loop
        // reads three elements at a time.
        if (n % 3) src.Fail("expected a flat list of x, y, z");
        for (size_t i = 0; i < n; i += 3)
          k.meshVertices.push_back(
              {src.Element(i).AsFloat(), src.Element(i + 1).AsFloat(), src.Element(i + 2).AsFloat()});
      })
      .Custom<Collider>("indices", [](Collider& k, FieldSource& src) {
        size_t n = src.ArraySize();
        if (n % 3) src.Fail("expected triangles");
        for (size_t i = 0; i < n; ++i) {
          int index = src.Element(i).AsInt();
          // Indices are checked against the corners read so far, so "vertices" has to be bound
          // first. With four corners, 0 to 3 pass and 4 fails. The negative test comes before the
          // cast, which would turn -1 into a huge number.
          if (index < 0 || size_t(index) >= k.meshVertices.size()) src.Fail("index out of range");
          k.meshIndices.push_back(index);
        }
      });

  r.Add<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("kinematic", &RigidBody::isKinematic)
      .Field("centerOfMass", &RigidBody::centerOfMass)
      .Field("friction", &RigidBody::friction)
      .Field("breakLoose", &RigidBody::breakLoose);

  r.Add<Panel>("Panel").Field("color", &Panel::color);
  r.Add<Image>("Image").Field("color", &Image::color).Field("sprite", &Image::sprite);
  r.Add<TextLabel>("Text")
      .Field("text", &TextLabel::text)
      .Field("size", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("align", &TextLabel::align);
  // Click lists go through src.Clicks because an entry is a target object, a handler and an
  // argument, not a plain value.
  r.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("color", &Button::color)
      .Custom<Button>("onClick", [](Button& k, FieldSource& src) { src.Clicks(k.onClick); });
  // The value is bound before min and max and goes straight to the member. SetValue would clamp it
  // to the default 0 to 1 at that point, turning a 5 meant for a 0 to 10 slider into 1.
  r.Add<Slider>("Slider")
      .Field("value", &Slider::value)
      .Field("min", &Slider::minValue)
      .Field("max", &Slider::maxValue)
      .Field("interactable", &Slider::interactable);
  r.Add<Toggle>("Toggle")
      .Field("on", &Toggle::isOn)
      .Field("interactable", &Toggle::interactable)
      .Custom<Toggle>("onChange", [](Toggle& k, FieldSource& src) { src.Clicks(k.onChange); });

  // This runs while the registry is still being initialised, so it must work on r alone; calling
  // ComponentRegistry::Find from there would re-enter that initialisation.
  DescribeVehicleComponents(r);
}

ComponentInfo MakeRect() {
  ComponentInfo rect;
  rect.name = "rect";
  // The explicit Component& is needed: a deduced return type would be a value, not a reference to
  // the attached component.
  rect.add = [](SceneObject& o) -> Component& { return o.Add<UIRect>(); };
  rect.Field("anchor", &UIRect::anchor)
      .Field("pivot", &UIRect::pivot)
      .Field("offset", &UIRect::offset)
      .Field("size", &UIRect::size)
      .Field("stretch", &UIRect::stretch);
  return rect;
}

}  // namespace

// A linear search that returns null for an unknown name. If a name were declared twice, the first
// entry would win.
const ComponentInfo::FieldInfo* ComponentInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const ComponentRegistry& ComponentRegistry::Instance() {
  // Filled in a local and then handed to a const static, so callers see only the finished table.
  // The language runs this once, even with several threads.
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    DescribeBuiltins(r);
    return r;
  }();
  return registry;
}

const ComponentInfo* ComponentRegistry::Find(std::string_view type) {
  for (auto& info : Instance().infos_)
    if (info.name == type) return &info;
  return nullptr;
}

const ComponentInfo& ComponentRegistry::Rect() {
  static const ComponentInfo rect = MakeRect();
  return rect;
}

}  // namespace bp
