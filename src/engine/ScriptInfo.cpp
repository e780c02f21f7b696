/*
 * Holds the table of script classes by name and the readers that turn JSON values into typed
 * fields. A class registers through Add, which has it describe itself; later lookups hand out
 * pointers to the stored entries. The vector and colour readers check the length first, and Fail
 * does not return, so a wrong length never reaches the elements.
 */
#include "engine/ScriptInfo.hpp"

#include <map>

namespace bp {

namespace {
// Scripts register from static initialisers, whose order across source files is not fixed; a local
// static exists from its first use. std::less<> lets Find search by string_view without building a
// string.
std::map<std::string, ScriptInfo, std::less<>>& Registry() {
  static std::map<std::string, ScriptInfo, std::less<>> registry;
  return registry;
}
}  // namespace

void ReadField(FieldSource& src, int& out) { out = src.AsInt(); }
void ReadField(FieldSource& src, float& out) { out = src.AsFloat(); }
void ReadField(FieldSource& src, bool& out) { out = src.AsBool(); }
void ReadField(FieldSource& src, std::string& out) { out = src.AsString(); }
void ReadField(FieldSource& src, Material*& out) { out = src.AsMaterial(); }

void ReadField(FieldSource& src, Vec3& out) {
  if (src.ArraySize() != 3) src.Fail("expected [x, y, z]");
  out = {src.Element(0).AsFloat(), src.Element(1).AsFloat(), src.Element(2).AsFloat()};
}

void ReadField(FieldSource& src, Vec2& out) {
  if (src.ArraySize() != 2) src.Fail("expected [x, y]");
  out = {src.Element(0).AsFloat(), src.Element(1).AsFloat()};
}

void ReadField(FieldSource& src, Color& out) {
  size_t n = src.ArraySize();
  if (n != 3 && n != 4) src.Fail("expected [r, g, b] or [r, g, b, a]");
  // Three elements give an opaque colour: [1, 0, 0] becomes 1, 0, 0, 1.
  out = {src.Element(0).AsFloat(), src.Element(1).AsFloat(), src.Element(2).AsFloat(),
         n == 4 ? src.Element(3).AsFloat() : 1.0f};
}

const ScriptInfo::FieldInfo* ScriptInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const ScriptInfo::HandlerInfo* ScriptInfo::FindHandler(std::string_view n) const {
  for (auto& h : handlers)
    if (h.name == n) return &h;
  return nullptr;
}

bool ScriptRegistry::Add(const char* name, std::function<std::unique_ptr<Behaviour>()> create,
                         void (*describe)(ScriptInfo&), ScriptHooks hooks) {
  ScriptInfo info;
  info.name = name;
  info.create = std::move(create);
  info.hooks = hooks;
  // Described before it is stored, so Find never meets a half-filled entry. A second class of the
  // same name replaces the first.
  describe(info);
  Registry()[name] = std::move(info);
  return true;
}

const ScriptInfo* ScriptRegistry::Find(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Registry()) out.push_back(k);
  return out;
}

}  // namespace bp
