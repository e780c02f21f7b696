// Built-in components declare their scene fields once, in a table, the way scripts do
// (ScriptInfo.hpp); the scene loader binds every component through these tables.
//
//   ComponentInfo& c = r.Add<Camera>("Camera");
//   c.Field("fov", &Camera::fieldOfView);
//   c.Custom<Camera>("kind", [](Camera& k, FieldSource& src) { ... });
//
// Index: ComponentInfo (one type's table) | ComponentRegistry (every built-in, by type name)
// | ReadEnum (a name out of a fixed list)
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ScriptInfo.hpp"

namespace bp {

class ComponentInfo {
 public:
  struct FieldInfo {
    std::string name;
    std::function<void(Component&, FieldSource&)> bind;
  };

  std::string name;                                // the "type" in a scene file
  std::function<Component&(SceneObject&)> add;     // attaches a new one to an object
  std::vector<FieldInfo> fields;                   // bound in this order

  const FieldInfo* FindField(std::string_view n) const;

  // A member read with the usual field readers.
  template <class T, class F>
  ComponentInfo& Field(std::string fieldName, F T::*member) {
    fields.push_back({std::move(fieldName), [member](Component& c, FieldSource& src) {
                        ReadField(src, static_cast<T&>(c).*member);
                      }});
    return *this;
  }
  // A field with a reader of its own (checks, enums, values that feed more than a member).
  template <class T>
  ComponentInfo& Custom(std::string fieldName, std::function<void(T&, FieldSource&)> read) {
    fields.push_back({std::move(fieldName), [read = std::move(read)](Component& c,
                                                                      FieldSource& src) {
                        read(static_cast<T&>(c), src);
                      }});
    return *this;
  }
};

class ComponentRegistry {
 public:
  static const ComponentInfo* Find(std::string_view type);  // null for a script class name
  static const ComponentInfo& Rect();                       // an object's "rect" layout

  template <class T>
  ComponentInfo& Add(std::string type) {
    ComponentInfo info;
    info.name = std::move(type);
    info.add = [](SceneObject& o) -> Component& { return o.Add<T>(); };
    infos_.push_back(std::move(info));
    return infos_.back();
  }

 private:
  std::deque<ComponentInfo> infos_;  // references to entries stay valid while adding
  static const ComponentRegistry& Instance();
};

// Reads one of a fixed list of names: "expected one of A, B, C" otherwise.
template <class E>
void ReadEnum(FieldSource& src, E& out, std::initializer_list<std::pair<const char*, E>> names) {
  if (src.IsString()) {
    std::string v = src.AsString();
    for (auto& [n, e] : names)
      if (v == n) {
        out = e;
        return;
      }
  }
  std::string all;
  for (auto& [n, e] : names) all += std::string(all.empty() ? "" : ", ") + n;
  src.Fail("expected one of " + all);
}

// Where the physics' vehicle package adds its components to the table (VehicleComponents.cpp).
void DescribeVehicleComponents(ComponentRegistry& r);

}  // namespace bp
