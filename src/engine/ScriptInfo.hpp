// Each script class declares its fields and handlers once, in a table:
//
//   BP_REGISTER_SCRIPT(Controller_Script)
//   void Controller_Script::Describe(ScriptInfo& s) {
//     s.Field("pausepannel", &Controller_Script::pausepannel);
//     s.Handler("nextbtn", &Controller_Script::nextbtn);
//     s.Static("failfalg", &Controller_Script::failfalg);
//   }
//
// The scene loader binds JSON values to the fields by name, click bindings call handlers by
// name, and Invoke and the scenario runner use the same table.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ScriptHooks.hpp"

namespace bp {

// A JSON value being bound to a field; the loader implements it and turns Fail into its
// one-line error with file, object and field.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual int AsInt() = 0;
  virtual float AsFloat() = 0;
  virtual bool AsBool() = 0;
  virtual std::string AsString() = 0;
  virtual ObjectHandle AsObject() = 0;                 // a path to an object of the scene
  virtual Material* AsMaterial() = 0;                  // a material name of the scene
  virtual const ObjectTable* Table() = 0;
  virtual size_t ArraySize() = 0;                      // fails unless an array
  virtual FieldSource& Element(size_t index) = 0;
  virtual bool IsNumber() = 0;
  virtual bool IsString() = 0;
  // For built-in components: a material of the object's own with a colour, taking its shader
  // from `shaderFrom` if given; click bindings, checked once every object of the scene exists.
  virtual Material* PrivateMaterial(Color color, const Material* shaderFrom) = 0;
  virtual void Clicks(std::vector<ClickBinding>& list) = 0;
  // A loaded model's id (ModelLibrary): one node of a .glb, or the whole file, with some of its
  // materials in colours of their own.
  virtual int Model(const std::string& file, const std::string& node,
                    const std::vector<std::pair<std::string, Color>>& colors) = 0;
  [[noreturn]] virtual void Fail(const std::string& what) = 0;
};

void ReadField(FieldSource& src, int& out);
void ReadField(FieldSource& src, float& out);
void ReadField(FieldSource& src, bool& out);
void ReadField(FieldSource& src, std::string& out);
void ReadField(FieldSource& src, Vec3& out);
void ReadField(FieldSource& src, Vec2& out);
void ReadField(FieldSource& src, Color& out);
void ReadField(FieldSource& src, Material*& out);

// A readable name of a component type, for load errors.
template <class T>
constexpr const char* ComponentLabel() {
  if constexpr (std::is_same_v<T, Camera>) return "Camera";
  else if constexpr (std::is_same_v<T, Light>) return "Light";
  else if constexpr (std::is_same_v<T, Renderer>) return "Renderer";
  else if constexpr (std::is_same_v<T, SoundSource>) return "SoundSource";
  else if constexpr (std::is_same_v<T, RigidBody>) return "RigidBody";
  else if constexpr (std::is_same_v<T, Collider>) return "Collider";
  else if constexpr (std::is_same_v<T, TextLabel>) return "Text";
  else if constexpr (std::is_same_v<T, Button>) return "Button";
  else if constexpr (std::is_same_v<T, Slider>) return "Slider";
  else if constexpr (std::is_same_v<T, Toggle>) return "Toggle";
  else if constexpr (std::is_same_v<T, Image>) return "Image";
  else if constexpr (std::is_same_v<T, Panel>) return "Panel";
  else return "component of the expected kind";
}

template <class T>
void ReadField(FieldSource& src, Ref<T>& out) {
  ObjectHandle h = src.AsObject();
  out = Ref<T>(src.Table(), h);
  if constexpr (!std::is_same_v<T, SceneObject>) {
    if (h.index != 0 && !out) src.Fail(std::string("the object has no ") + ComponentLabel<T>());
  }
}

template <class T>
void ReadField(FieldSource& src, std::vector<T>& out) {
  size_t n = src.ArraySize();
  out.assign(n, T{});
  for (size_t i = 0; i < n; ++i) ReadField(src.Element(i), out[i]);
}

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

class ScriptInfo {
 public:
  struct FieldInfo {
    std::string name;
    std::function<void(Behaviour&, FieldSource&)> bind;
    // For object fields: the object at an index (0 for a single reference), if any.
    std::function<std::optional<ObjectHandle>(Behaviour&, size_t)> objectAt;
    // Numbers: int, float and bool fields (index 0), and arrays of them.
    std::function<std::optional<double>(Behaviour&, size_t)> number;
    bool* staticFlag = nullptr;                                // static bool members
  };
  struct HandlerInfo {
    std::string name;
    ClickBinding::Arg arg = ClickBinding::Arg::None;
    std::function<void(Behaviour&, const ClickBinding&)> call;
  };

  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  ScriptHooks hooks;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;

  const FieldInfo* FindField(std::string_view n) const;
  const HandlerInfo* FindHandler(std::string_view n) const;

  template <class T, class F>
  void Field(std::string fieldName, F T::*member) {
    FieldInfo f;
    f.name = std::move(fieldName);
    f.bind = [member](Behaviour& b, FieldSource& src) { ReadField(src, static_cast<T&>(b).*member); };
    if constexpr (IsRef<F>::value) {
      f.objectAt = [member](Behaviour& b, size_t i) -> std::optional<ObjectHandle> {
        if (i != 0) return std::nullopt;
        return (static_cast<T&>(b).*member).handle();
      };
    } else if constexpr (requires(F v) { v.size(); v[0].handle(); }) {
      f.objectAt = [member](Behaviour& b, size_t i) -> std::optional<ObjectHandle> {
        auto& v = static_cast<T&>(b).*member;
        if (i >= v.size()) return std::nullopt;
        return v[i].handle();
      };
    } else if constexpr (std::is_arithmetic_v<F>) {
      f.number = [member](Behaviour& b, size_t i) -> std::optional<double> {
        if (i != 0) return std::nullopt;
        return double(static_cast<T&>(b).*member);
      };
    } else if constexpr (requires(F v) { v.size(); double(v[0]); }) {
      f.number = [member](Behaviour& b, size_t i) -> std::optional<double> {
        auto& v = static_cast<T&>(b).*member;
        if (i >= v.size()) return std::nullopt;
        return double(v[i]);
      };
    }
    fields.push_back(std::move(f));
  }

  // A field the scripts keep but the scene never sets (visible to scenarios only).
  template <class T, class F>
  void Runtime(std::string fieldName, F T::*member) {
    Field(std::move(fieldName), member);
    fields.back().bind = nullptr;
  }

  void Static(std::string flagName, bool* flag) {
    FieldInfo f;
    f.name = std::move(flagName);
    f.staticFlag = flag;
    fields.push_back(std::move(f));
  }

  template <class T>
  void Handler(std::string handlerName, void (T::*fn)()) {
    handlers.push_back({std::move(handlerName), ClickBinding::Arg::None,
                        [fn](Behaviour& b, const ClickBinding&) { (static_cast<T&>(b).*fn)(); }});
  }
  template <class T>
  void Handler(std::string handlerName, void (T::*fn)(int)) {
    handlers.push_back({std::move(handlerName), ClickBinding::Arg::Int,
                        [fn](Behaviour& b, const ClickBinding& c) {
                          (static_cast<T&>(b).*fn)(c.intArg);
                        }});
  }
  template <class T>
  void Handler(std::string handlerName, void (T::*fn)(float)) {
    handlers.push_back({std::move(handlerName), ClickBinding::Arg::Float,
                        [fn](Behaviour& b, const ClickBinding& c) {
                          (static_cast<T&>(b).*fn)(c.floatArg);
                        }});
  }
  template <class T>
  void Handler(std::string handlerName, void (T::*fn)(std::string)) {
    handlers.push_back({std::move(handlerName), ClickBinding::Arg::String,
                        [fn](Behaviour& b, const ClickBinding& c) {
                          (static_cast<T&>(b).*fn)(c.stringArg);
                        }});
  }
};

// Every script class, by name.
// Which per-frame hooks (ScriptHooks, Behaviour.hpp) a script class overrides.
template <class T>
constexpr ScriptHooks HooksOf() {
  using Plain = void (Behaviour::*)();
  return {!std::is_same_v<decltype(&T::Update), Plain>,
          !std::is_same_v<decltype(&T::LateUpdate), Plain>};
}

class ScriptRegistry {
 public:
  static bool Add(const char* name, std::function<std::unique_ptr<Behaviour>()> create,
                  void (*describe)(ScriptInfo&), ScriptHooks hooks = {});
  static const ScriptInfo* Find(std::string_view name);
  static std::vector<std::string> Names();
};

#define BP_REGISTER_SCRIPT(Class)                                                         \
  [[maybe_unused]] static const bool bp_registered_##Class = ::bp::ScriptRegistry::Add( \
      #Class, [] { return std::unique_ptr<::bp::Behaviour>(new Class()); }, &Class::Describe, \
      ::bp::HooksOf<Class>())

}  // namespace bp
