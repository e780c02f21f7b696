/*
 * Builds live objects, materials and environment settings from scene and prefab JSON. A load has
 * two phases: Builder walks the entries, creating objects and binding built-in components as it
 * goes, then Finish() binds script fields and click handlers, which may name objects listed later.
 * Materials are read before the objects that use them, and the environment last, since its sun is
 * found by object path. Reader checks sections with fixed keys, while JsonSource hands single
 * values to the binders of components and scripts. When a load fails, the objects created so far
 * are discarded.
 */
#include "engine/SceneLoader.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/ComponentInfo.hpp"
#include "engine/Host.hpp"
#include "engine/ModelLibrary.hpp"
#include "engine/SceneFiles.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

using json = nlohmann::json;

namespace {

// An object may lie inside at most 16 prefab instances. Without a limit, a prefab that contains
// itself would be expanded until the stack ran out.
constexpr int kMaxPrefabDepth = 16;
constexpr int kMaxNesting = 256;  // levels of children below a root object

// Joins the parts as "file: object: field: what", with "-" when no object is known and no field
// part when that is empty, as in "cone.json: Cones/A: object.tag: expected a string, found null".
[[noreturn]] void Throw(const std::string& file, const std::string& object,
                        const std::string& field, const std::string& what) {
  std::string m = file + ": " + (object.empty() ? "-" : object);
  if (!field.empty()) m += ": " + field;
  throw SceneError{m + ": " + what};
}

// Integers are tested before numbers because is_number() holds for both.
std::string TypeName(const json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number_integer()) return "an integer";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "an array";
  return "an object";
}

// The "name" of an object entry, or "" when it has none or it is not a string.
std::string NameOf(const json& entry) {
  if (!entry.is_object()) return "";
  auto it = entry.find("name");
  return it != entry.end() && it->is_string() ? it->get<std::string>() : "";
}

// Merges a component list into another: entries of a type already present update it.
void MergeComponents(json& into, const json& extra) {
  // ExpandPrefab() passes the result of operator[], which is null when the key was absent; it
  // becomes an empty list here.
  if (!into.is_array()) into = json::array();
  for (auto& c : extra) {
    bool merged = false;
    if (c.is_object() && c.contains("type")) {
      // The first entry of the type takes the change, so with two of one type the second stays as
      // it is. The loop also sees entries appended from extra, so a new type listed twice there
      // ends as one component.
      for (auto& existing : into)
        if (existing.is_object() && existing.contains("type") && existing["type"] == c["type"]) {
          // Values are replaced whole, key by key: {"type": "T", "a": 1, "b": 2} updated with
          // {"type": "T", "a": 5} keeps b at 2 and sets a to 5.
          for (auto& [k, v] : c.items()) existing[k] = v;
          merged = true;
          break;
        }
    }
    if (!merged) into.push_back(c);
  }
}

// What phase two needs to finish an object: fields to bind, button bindings to check.
struct PendingScript {
  // Borrowed: the object it was attached to owns it, and must live until Finish() has run.
  Behaviour* script;
  // A copy without "type" and "enabled", already checked by Component() against the fields the
  // script knows.
  json fields;
  std::string objectPath;
  ObjectHandle base;  // root of the prefab instance that "./" paths start from
};
struct PendingClicks {
  // Finish() appends to this list, so it must keep its address until then.
  std::vector<ClickBinding>* list;
  SceneObject* object;
  json entry;
  std::string objectPath;
  std::string field;
  ObjectHandle base;
  std::string file;
};

// The working state of one load. A builder serves a single scene or instance and is then dropped,
// so its pending lists and nesting count are not reset. Object() creates and queues; Finish() must
// run once, after the last call of Object().
class Builder {
 public:
  Builder(Host& host, Scene& scene, std::string assetsDir, std::string file)
      : host_(host), scene_(scene), assetsDir_(std::move(assetsDir)), file_(std::move(file)) {}

  void Materials(const json& doc);
  SceneObject& Object(const json& entry, SceneObject* parent, ObjectHandle base, int depth,
                      const std::string& file);
  void Finish();
  void Environment(const json& doc);
  // In creation order, parents before their children; handed to the host for removal when the load
  // fails.
  std::vector<SceneObject*> created;

 private:
  void Component(SceneObject& o, const std::string& path, const json& c, ObjectHandle base,
                 const std::string& file);
  void Bind(bp::Component& comp, const ComponentInfo& info, const json& c, SceneObject& o,
            const std::string& path,
            ObjectHandle base, const std::string& file, const std::string& label);
  void Clicks(SceneObject& o, std::vector<ClickBinding>& list, const json& entry,
              const std::string& field, ObjectHandle base, const std::string& file);
  const json& Prefab(const json& entry, const std::string& file, std::string& prefabFile);
  json ExpandPrefab(const json& entry, const std::string& file, std::string& prefabFile);

  Host& host_;
  Scene& scene_;
  std::string assetsDir_;
  std::string file_;
  std::vector<PendingScript> scripts_;
  std::vector<PendingClicks> clicks_;
  // Shares its index with scripts_, so the two must grow together, as they do in Component().
  std::vector<std::string> scriptFiles_;  // the file each pending script came from
  // Counts plain children as well, unlike the depth argument of Object(), which counts prefab
  // instances.
  int nesting_ = 0;                       // levels of children above the object being built

  friend class JsonSource;

 public:
  // Finds the object at a path: "A/B" from the scene root, "./B" from the prefab instance.
  ObjectHandle ResolvePath(const std::string& path, ObjectHandle base, const std::string& file,
                           const std::string& object, const std::string& field);
};

// Adapts one JSON value to the typed reads of a field's bind function and refuses a wrong type
// with the file, object and field in the message. It borrows the JSON value, so it must not
// outlive it; Bind() and Finish() keep one on the stack for the length of a single bind.
class JsonSource : public FieldSource {
 public:
  // The strings it names in a fault (file, object, component or script, field) outlive it.
  JsonSource(Builder& b, const json& v, const std::string& file, const std::string& object,
             const std::string& label, const std::string& field, ObjectHandle base,
             SceneObject* owner = nullptr)
      : b_(b), v_(&v), file_(&file), object_(&object), label_(&label), field_(&field),
        base_(base), owner_(owner) {}

  // A number written with a decimal point passes when it is whole and in range: 3.0 gives 3, while
  // 2.5 is refused.
  int AsInt() override {
    if (v_->is_number_integer()) {
      auto x = v_->get<int64_t>();
      if (x < INT32_MIN || x > INT32_MAX) Fail("integer out of range");
      return int(x);
    }
    if (v_->is_number_float()) {
      double d = v_->get<double>();
      if (d == double(int64_t(d)) && d >= INT32_MIN && d <= INT32_MAX) return int(d);
    }
    Fail("expected an integer, found " + TypeName(*v_));
  }
  float AsFloat() override {
    if (!v_->is_number()) Fail("expected a number, found " + TypeName(*v_));
    return v_->get<float>();
  }
  bool AsBool() override {
    if (!v_->is_boolean()) Fail("expected true or false, found " + TypeName(*v_));
    return v_->get<bool>();
  }
  std::string AsString() override {
    if (!v_->is_string()) Fail("expected a string, found " + TypeName(*v_));
    return v_->get<std::string>();
  }
  // Resolved against the objects created so far. Script fields are read in Finish(), when the
  // load's objects all exist; a built-in component's field is read during the build and finds just
  // what was created before it.
  ObjectHandle AsObject() override {
    if (v_->is_null()) return {};
    if (!v_->is_string()) Fail("expected an object path, found " + TypeName(*v_));
    return b_.ResolvePath(v_->get<std::string>(), base_, File(), Object(), Field());
  }
  // Null means no material. A name must already be in the scene, which is why LoadScene() reads
  // the materials before the objects.
  Material* AsMaterial() override {
    if (v_->is_null()) return nullptr;
    std::string n = AsString();
    Material* m = b_.scene_.FindMaterial(n);
    if (!m) Fail("no material \"" + n + "\" in the scene");
    return m;
  }
  const ObjectTable* Table() override { return &b_.host_.objects(); }
  size_t ArraySize() override {
    if (!v_->is_array()) Fail("expected an array, found " + TypeName(*v_));
    return v_->size();
  }
  // An element names its field only when it reports a fault: a mesh collider's list of a
  // hundred numbers then costs no strings. The one child is reused from element to element.
  FieldSource& Element(size_t i) override {
    // For an index past the end at() throws a json exception, which the loader turns into a
    // SceneError.
    const json& e = v_->at(i);
    static const std::string none;
    if (!child_) child_ = std::make_unique<JsonSource>(b_, e, none, none, none, none, base_, owner_);
    // The next call points the same child at another value, so a caller must be done with element
    // i before asking for i + 1. Elements of an element use the child's own child, so reading an
    // inner array does not disturb the outer one.
    child_->v_ = &e;
    child_->parent_ = this;
    child_->index_ = i;
    return *child_;
  }
  bool IsNumber() override { return v_->is_number(); }
  bool IsString() override { return v_->is_string(); }
  Material* PrivateMaterial(Color color, const Material* shaderFrom) override;
  int Model(const std::string& file, const std::string& node,
            const MaterialColors& colors) override {
    try {
      return b_.host_.models().Model(file, node, colors);
    } catch (const ModelError& e) {
      // Rethrown as a SceneError, so the message gains the file, object and field that asked for
      // the model.
      Fail(e.what());
    }
  }
  void Clicks(std::vector<ClickBinding>& list) override;
  [[noreturn]] void Fail(const std::string& what) override {
    Throw(File(), Object(), Field(), what);
  }

 private:
  const std::string& File() const { return parent_ ? parent_->File() : *file_; }
  const std::string& Object() const { return parent_ ? parent_->Object() : *object_; }
  // Built from the outermost source inwards: element 0 of element 2 of field f under label L reads
  // "L.f[2][0]".
  std::string Field() const {
    return parent_ ? parent_->Field() + "[" + std::to_string(index_) + "]" : *label_ + "." + *field_;
  }

  Builder& b_;
  const json* v_;
  const std::string *file_, *object_, *label_, *field_;  // an element's come from its parent
  const JsonSource* parent_ = nullptr;
  size_t index_ = 0;
  ObjectHandle base_;
  SceneObject* owner_;
  std::unique_ptr<JsonSource> child_;
};

// --- small typed readers for built-in components -------------------------------------

struct Reader {
  const json& c;
  const std::string& file;
  const std::string& object;
  std::string component;
  std::vector<std::string_view> used{"type", "enabled"};  // the keys read (literals)

  // Notes the key as known even when it is absent, for Done() to compare with. The view keeps the
  // pointer, so the key must outlive the reader. On null the typed reads below leave their output
  // alone, so the value the caller put there serves as the default.
  const json* Get(const char* key) {
    used.emplace_back(key);
    auto it = c.find(key);
    return it == c.end() ? nullptr : &*it;
  }
  [[noreturn]] void Fail(const char* key, const std::string& what) {
    Throw(file, object, component + "." + key, what);
  }
  void Num(const char* key, float& out) {
    if (auto* v = Get(key)) {
      if (!v->is_number()) Fail(key, "expected a number, found " + TypeName(*v));
      out = v->get<float>();
    }
  }
  // Stricter than AsInt() of JsonSource: 3.0 is refused here.
  void Int(const char* key, int& out) {
    if (auto* v = Get(key)) {
      if (!v->is_number_integer()) Fail(key, "expected an integer, found " + TypeName(*v));
      out = v->get<int>();
    }
  }
  void Bool(const char* key, bool& out) {
    if (auto* v = Get(key)) {
      if (!v->is_boolean()) Fail(key, "expected true or false, found " + TypeName(*v));
      out = v->get<bool>();
    }
  }
  void Str(const char* key, std::string& out) {
    if (auto* v = Get(key)) {
      if (!v->is_string()) Fail(key, "expected a string, found " + TypeName(*v));
      out = v->get<std::string>();
    }
  }
  // A single number fills all three axes: "scale": 2 gives {2, 2, 2}.
  void Vec(const char* key, Vec3& out) {
    if (auto* v = Get(key)) {
      if (v->is_number()) {
        float s = v->get<float>();
        out = {s, s, s};
        return;
      }
      if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
          !(*v)[2].is_number())
        Fail(key, "expected [x, y, z]");
      out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    }
  }
  // Alpha may be left out and is then 1: [1, 0, 0] gives {1, 0, 0, 1}.
  void Col(const char* key, Color& out) {
    if (auto* v = Get(key)) {
      if (!v->is_array() || (v->size() != 3 && v->size() != 4)) Fail(key, "expected [r, g, b, a]");
      for (auto& e : *v)
        if (!e.is_number()) Fail(key, "expected [r, g, b, a]");
      out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
             v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
    }
  }
  // Must come after the last read, because a key not asked for by then is reported as unknown.
  // This is what catches a misspelt key, which would otherwise leave a default in place unnoticed.
  void Done() {
    for (auto& [k, v] : c.items())
      if (std::find(used.begin(), used.end(), k) == used.end())
        Throw(file, object, component + "." + k, "unknown field");
  }
};

}  // namespace

// --- the builder -------------------------------------------------------------------

ObjectHandle Builder::ResolvePath(const std::string& path, ObjectHandle base,
                                  const std::string& file, const std::string& object,
                                  const std::string& field) {
  // No path means no object and is not a fault; a path that leads nowhere is.
  if (path.empty()) return {};
  std::vector<SceneObject*> level;
  std::string rest = path;
  if (rest.rfind("./", 0) == 0 || rest == ".") {
    // The base is the root of the innermost prefab instance around the entry. Where there is none
    // the lookup finds nothing, and "./" has no meaning.
    SceneObject* b = host_.objects().Get(base);
    if (!b) Throw(file, object, field, "\"" + path + "\" starts with ./ outside a prefab");
    if (rest == ".") return b->handle();
    level = {b};
    rest = rest.substr(2);
  } else {
    // A leading slash is optional: "/A/B" and "A/B" are the same path.
    if (!rest.empty() && rest[0] == '/') rest = rest.substr(1);
    // Roots have no common parent object, so the first segment is matched against the scene's list
    // and the loop at the end walks children for the rest.
    for (auto h : scene_.roots)
      if (auto* o = host_.objects().Get(h)) level.push_back(o);
    // Match the first segment among the roots.
    size_t slash = rest.find('/');
    std::string first = rest.substr(0, slash);
    std::vector<SceneObject*> found;
    for (auto* o : level)
      if (o->name() == first) found.push_back(o);
    if (found.empty()) Throw(file, object, field, "no object \"" + path + "\" in the scene");
    // Siblings may share a name, but a path through such a name is refused rather than bound to
    // whichever comes first.
    if (found.size() > 1)
      Throw(file, object, field, "path \"" + path + "\" is ambiguous: " +
                                     std::to_string(found.size()) + " objects named \"" + first + "\"");
    if (slash == std::string::npos) return found[0]->handle();
    level = {found[0]};
    rest = rest.substr(slash + 1);
  }
  // For "./Arm/Hand" this starts at the instance root and steps to Arm, then to Hand. For "A/Arm"
  // it starts at the root A with "Arm" left to walk.
  SceneObject* cur = level[0];
  std::stringstream ss(rest);
  std::string seg;
  while (std::getline(ss, seg, '/')) {
    std::vector<SceneObject*> found;
    for (auto* c : cur->children())
      if (c->name() == seg) found.push_back(c);
    if (found.empty()) Throw(file, object, field, "no object \"" + path + "\" in the scene");
    if (found.size() > 1)
      Throw(file, object, field, "path \"" + path + "\" is ambiguous: " +
                                     std::to_string(found.size()) + " objects named \"" + seg + "\"");
    cur = found[0];
  }
  return cur->handle();
}

void Builder::Materials(const json& doc) {
  auto it = doc.find("materials");
  if (it == doc.end()) return;
  if (!it->is_object()) Throw(file_, "", "materials", "expected an object of materials by name");
  for (auto& [name, entry] : it->items()) {
    if (!entry.is_object()) Throw(file_, "", "materials." + name, "expected an object");
    auto m = std::make_unique<Material>();
    m->name = name;
    Reader r{entry, file_, "", "materials." + name};
    r.Str("shader", m->shader);
    r.Col("color", m->color);
    std::string texture;
    r.Str("texture", texture);
    r.Num("tiling", m->tiling);
    if (!texture.empty()) {
      // A texture that cannot be loaded stops the load, with the material's name in the message.
      try {
        m->texture = host_.models().Texture(texture);
      } catch (const ModelError& e) {
        r.Fail("texture", e.what());
      }
    }
    r.used.emplace_back("type");
    r.Done();
    // Stored last, after the checks, so a refused entry does not reach the scene.
    scene_.materials[name] = std::move(m);
  }
}

// Needs Materials() for the skybox and the built objects for the sun. Without the section the
// scene keeps the values it came with.
void Builder::Environment(const json& doc) {
  auto it = doc.find("environment");
  if (it == doc.end()) return;
  if (!it->is_object()) Throw(file_, "", "environment", "expected an object");
  Reader r{*it, file_, "", "environment"};
  std::string sky, sun;
  r.Str("skybox", sky);
  r.Str("sun", sun);
  r.Col("ambient", scene_.ambient);
  r.Done();
  if (!sky.empty()) {
    scene_.skybox = scene_.FindMaterial(sky);
    if (!scene_.skybox) Throw(file_, "", "environment.skybox", "no material \"" + sky + "\"");
  }
  if (!sun.empty()) {
    ObjectHandle h = ResolvePath(sun, {}, file_, "", "environment.sun");
    // The reference tests false when the object has no Light, so naming an object of another kind
    // stops the load.
    scene_.sun = Ref<Light>(&host_.objects(), h);
    if (!scene_.sun) Throw(file_, "", "environment.sun", "object \"" + sun + "\" has no Light");
  }
}

// The prefab an entry names: a name under prefabs/, its file there holding one object.
const json& Builder::Prefab(const json& entry, const std::string& file, std::string& prefabFile) {
  // Callers have checked that the key is present. A name with ".." in it or a leading slash is
  // refused, while a subfolder is allowed: "props/cone" gives scenes/prefabs/props/cone.json.
  std::string name = entry["prefab"].is_string() ? entry["prefab"].get<std::string>() : "";
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
    Throw(file, NameOf(entry), "prefab", "expected a prefab name under prefabs/");
  prefabFile = assetsDir_ + "/scenes/prefabs/" + name + ".json";
  // Checked before reading, so a wrong name is reported against the entry that uses it and not as
  // an unreadable file.
  if (!host_.sceneFiles().Exists(prefabFile))
    Throw(file, NameOf(entry), "prefab", "no prefab \"" + name + "\" in prefabs/");
  // This is the cached document that other instances read too, so callers copy what they need to
  // change.
  const json& p = host_.sceneFiles().Read(prefabFile);
  if (!p.is_object()) Throw(prefabFile, "", "", "a prefab file holds one object");
  return p;
}

// Lays an entry over a copy of its prefab: plain keys replace, components merge by type, children
// are appended, and overrides then change named children. As overrides come last, they can also
// reach children the entry itself added.
json Builder::ExpandPrefab(const json& entry, const std::string& file, std::string& prefabFile) {
  json p = Prefab(entry, file, prefabFile);
  for (auto& [k, v] : entry.items()) {
    if (k == "prefab" || k == "override" || k == "components" || k == "children") continue;
    p[k] = v;
  }
  if (entry.contains("components")) MergeComponents(p["components"], entry["components"]);
  if (entry.contains("children")) {
    if (!entry["children"].is_array()) Throw(file, NameOf(entry), "children", "expected an array");
    if (!p.contains("children")) p["children"] = json::array();
    if (!p["children"].is_array()) Throw(prefabFile, "", "children", "expected an array");
    for (auto& c : entry["children"]) p["children"].push_back(c);
  }
  if (auto ov = entry.find("override"); ov != entry.end()) {
    if (!ov->is_object()) Throw(file, NameOf(entry), "override", "expected an object");
    for (auto& [path, change] : ov->items()) {
      // Every path starts again at the instance root: "Body/Door" steps to the child entry named
      // Body, then to Door inside it. Entries are seen as the file lists them, so the inner
      // children of a nested prefab are not found here; they appear when Object() expands that
      // child.
      json* node = &p;
      std::stringstream ss(path);
      std::string seg;
      if (!change.is_object())
        Throw(file, NameOf(entry), "override." + path, "expected an object");
      while (std::getline(ss, seg, '/')) {
        json* next = nullptr;
        if (node->contains("children") && (*node)["children"].is_array())
          for (auto& c : (*node)["children"])
            if (NameOf(c) == seg) next = &c;
        if (!next) Throw(file, NameOf(entry), "override." + path, "no such child in the prefab");
        node = next;
      }
      // Components merge by type, but any other key replaces the old value whole, so "children" in
      // an override swaps the entire list.
      for (auto& [k, v] : change.items()) {
        if (k == "components") MergeComponents((*node)["components"], v);
        else (*node)[k] = v;
      }
    }
  }
  return p;
}

// Checks one entry, creates its object and recurses into its children. The base is where "./"
// paths start, depth is the number of prefab instances around the entry, and the file is named in
// faults.
SceneObject& Builder::Object(const json& entryIn, SceneObject* parent, ObjectHandle base,
                             int depth, const std::string& fileIn) {
  if (!entryIn.is_object()) Throw(fileIn, parent ? parent->Path() : "", "", "expected an object");
  if (depth > kMaxPrefabDepth) Throw(fileIn, "", "prefab", "prefabs nested too deep (a cycle?)");
  const json* entry = &entryIn;
  const json* parts = &entryIn;  // where its components and children are listed
  json expanded;
  std::string file = fileIn;
  bool isPrefab = entryIn.contains("prefab");
  if (isPrefab) {
    std::string prefabFile;
    // These keys change the prefab's lists, so they need a full copy to work on.
    if (entryIn.contains("override") || entryIn.contains("components") ||
        entryIn.contains("children")) {
      expanded = ExpandPrefab(entryIn, fileIn, prefabFile);
      parts = &expanded;
    } else {
      // An instance that only names, places or tags the prefab (most are: cones, trees):
      // its keys over the prefab's own, and the prefab's components and children read where
      // they are, not copied for every instance.
      const json& p = Prefab(entryIn, fileIn, prefabFile);
      expanded = json::object();
      for (auto& [k, v] : p.items())
        if (k != "components" && k != "children") expanded[k] = v;
      for (auto& [k, v] : entryIn.items())
        if (k != "prefab") expanded[k] = v;
      parts = &p;
    }
    entry = &expanded;
    // From here on faults name the prefab's file, and it is passed to the components and children.
    file = prefabFile;
  }
  std::string name;
  // An instance's own name wins over the prefab's, as its keys were laid on top.
  if (auto it = entry->find("name"); it != entry->end() && it->is_string()) name = *it;
  std::string path = parent ? parent->Path() + "/" + name : name;
  if (name.empty()) Throw(file, path, "name", "every object needs a name");
  // The slash separates the segments of a path, so ResolvePath() could not find a name that holds
  // one.
  if (name.find('/') != std::string::npos) Throw(file, path, "name", "a name may not contain /");
  // Bounds the recursion of this method: an object 256 levels below a root passes, one at 257 is
  // refused.
  if (nesting_ > kMaxNesting)
    Throw(file, path, "children", "objects nested more than " + std::to_string(kMaxNesting) +
                                      " levels deep");

  SceneObject& o = host_.CreateObject(name, parent, scene_.id);
  // Recorded at once, so that a fault in the components or children below still leads to its
  // removal.
  created.push_back(&o);
  // Listed before its components are bound, so that paths read by them can already start at this
  // root.
  if (!parent) scene_.roots.push_back(o.handle());
  // From here "./" means this object, for its own components as well as its children. A nested
  // instance sets its own base, and since the handle is passed by value its siblings keep this
  // one.
  if (isPrefab) base = o.handle();

  Reader r{*entry, file, path, "object"};
  // Replaces the reader's default list, so "type" and "enabled" are refused on an object. The keys
  // named here are handled outside the reader.
  r.used = {"name", "prefab", "override", "components", "children"};
  Vec3 pos, rot, scale{1, 1, 1};
  bool active = true;
  std::string tag = "Untagged";
  r.Vec("position", pos);
  r.Vec("rotation", rot);
  r.Vec("scale", scale);
  r.Bool("active", active);
  r.Str("tag", tag);
  if (auto* rect = r.Get("rect")) {
    if (!rect->is_object()) Throw(file, path, "rect", "expected an object");
    // Added ahead of the listed components, so the rect is in place when they are bound.
    const ComponentInfo& info = ComponentRegistry::Rect();
    Bind(info.add(o), info, *rect, o, path, base, file, "rect");
  }
  r.Done();
  o.SetLocalPosition(pos);
  o.SetLocalRotation(Quat::Euler(rot));
  o.SetLocalScale(scale);
  o.InitActive(active);
  o.SetTag(tag);

  if (auto it = parts->find("components"); it != parts->end()) {
    if (!it->is_array()) Throw(file, path, "components", "expected an array");
    for (auto& c : *it) Component(o, path, c, base, file);
  }
  if (auto it = parts->find("children"); it != parts->end()) {
    if (!it->is_array()) Throw(file, path, "children", "expected an array");
    ++nesting_;
    // Children of an instance lie one prefab deeper; those of a plain object stay at the same
    // depth.
    for (auto& c : *it) Object(c, &o, base, depth + (isPrefab ? 1 : 0), file);
    --nesting_;
  }
  return o;
}

// Queues the bindings, because the target or the script with the handler may not be built yet. A
// single entry is wrapped in an array, so Finish() reads one binding and a list of them alike.
void Builder::Clicks(SceneObject& o, std::vector<ClickBinding>& list, const json& entry,
                     const std::string& field, ObjectHandle base, const std::string& file) {
  clicks_.push_back({&list, &o, entry.is_array() ? entry : json::array({entry}), o.Path(), field,
                     base, file});
}

void Builder::Bind(bp::Component& comp, const ComponentInfo& info, const json& c, SceneObject& o,
                   const std::string& path, ObjectHandle base, const std::string& file,
                   const std::string& label) {
  // Unknown keys are refused before the first field is set.
  for (auto& [k, v] : c.items())
    if (k != "type" && k != "enabled" && !info.FindField(k))
      Throw(file, path, label + "." + k, "unknown field");
  // Walks the registered fields and not the JSON, so the order of binding is the component's own
  // and does not depend on the file. A field absent from the JSON is not touched.
  for (auto& f : info.fields)
    if (auto it = c.find(f.name); it != c.end()) {
      JsonSource src(*this, *it, file, path, label, f.name, base, &o);
      f.bind(comp, src);
    }
}

void Builder::Component(SceneObject& o, const std::string& path, const json& c, ObjectHandle base,
                        const std::string& file) {
  if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
    Throw(file, path, "components", "each component needs a \"type\"");
  std::string type = c["type"];
  bool enabled = true;
  if (auto it = c.find("enabled"); it != c.end()) {
    if (!it->is_boolean())
      Throw(file, path, type + ".enabled", "expected true or false, found " + TypeName(*it));
    enabled = it->get<bool>();
  }

  // Built-in types are looked up first, so a script of the same name would not be reached.
  if (const ComponentInfo* builtin = ComponentRegistry::Find(type)) {
    bp::Component& comp = builtin->add(o);
    comp.enabled = enabled;
    Bind(comp, *builtin, c, o, path, base, file, type);
  } else if (const ScriptInfo* info = ScriptRegistry::Find(type)) {
    auto b = info->create();
    // Attaching hands over ownership but does not move the behaviour itself, so this reference
    // still serves for the registration and the pending entry below.
    Behaviour& ref = *b;
    ref.enabled = enabled;
    json fields = json::object();
    for (auto& [k, v] : c.items()) {
      if (k == "type" || k == "enabled") continue;
      const ScriptInfo::FieldInfo* f = info->FindField(k);
      // Checked now, with the file at hand, so that Finish() can call bind without testing for it.
      if (!f || (!f->bind && !f->staticFlag))
        Throw(file, path, type + "." + k, "unknown field");
      if (f->staticFlag) Throw(file, path, type + "." + k, "a static flag is not set in scenes");
      fields[k] = v;
    }
    o.Attach(std::move(b));
    host_.RegisterScript(o, ref, *info);
    // Object paths among these values may name objects further down the file, so they are bound in
    // Finish().
    scripts_.push_back({&ref, std::move(fields), path, base});
    scriptFiles_.push_back(file);
  } else {
    Throw(file, path, "components", "unknown component or script class \"" + type + "\"");
  }
}

// The second phase, run when the load's objects and scripts all exist. It binds the queued script
// fields, then checks each click binding and appends it to its component's list.
void Builder::Finish() {
  for (size_t i = 0; i < scripts_.size(); ++i) {
    auto& p = scripts_[i];
    const ScriptInfo& info = p.script->info();
    for (auto& [k, v] : p.fields.items()) {
      // No owner is passed, so a script field that asks for click bindings is refused by
      // JsonSource::Clicks().
      JsonSource src(*this, v, scriptFiles_[i], p.objectPath, info.name, k, p.base);
      info.FindField(k)->bind(*p.script, src);
    }
  }
  for (auto& pc : clicks_) {
    // Hides the member of the same name on purpose of the messages: the binding may come from a
    // prefab's file and not from the scene's.
    const std::string& file_ = pc.file;
    for (auto& b : pc.entry) {
      if (!b.is_object()) Throw(file_, pc.objectPath, pc.field, "expected {target, handler}");
      Reader r{b, file_, pc.objectPath, pc.field};
      ClickBinding cb;
      std::string target;
      r.Str("handler", cb.handler);
      r.Str("target", target);
      // When several arguments are given the last one read decides the kind, in the order int,
      // string, float: an entry with "int": 1 and "float": 2 counts as a float binding.
      if (const json* v = r.Get("int")) {
        r.Int("int", cb.intArg);
        cb.arg = ClickBinding::Arg::Int;
        (void)v;
      }
      if (r.Get("string")) {
        r.Str("string", cb.stringArg);
        cb.arg = ClickBinding::Arg::String;
      }
      if (r.Get("float")) {
        r.Num("float", cb.floatArg);
        cb.arg = ClickBinding::Arg::Float;
      }
      r.Done();
      if (cb.handler.empty()) r.Fail("handler", "missing");
      // The target: the named object, else the nearest object up the tree with the handler.
      SceneObject* t = nullptr;
      if (!target.empty()) {
        t = host_.objects().Get(ResolvePath(target, pc.base, file_, pc.objectPath, pc.field + ".target"));
      } else {
        // Begins at the object that holds the list, so a handler there hides one of the same name
        // higher up.
        for (SceneObject* s = pc.object; s && !t; s = s->parent())
          for (auto& comp : s->components())
            if (auto* beh = dynamic_cast<Behaviour*>(comp.get()); beh && beh->info().FindHandler(cb.handler))
              t = s;
      }
      // The first script on the target with this handler, in component order, decides which
      // argument is expected.
      const ScriptInfo::HandlerInfo* h = nullptr;
      if (t)
        for (auto& comp : t->components())
          if (auto* beh = dynamic_cast<Behaviour*>(comp.get()))
            if ((h = beh->info().FindHandler(cb.handler))) break;
      if (!h) Throw(file_, pc.objectPath, pc.field, "no script with handler \"" + cb.handler + "\"" +
                                                        (target.empty() ? "" : " on \"" + target + "\""));
      // Nothing is converted: "int": 3 for a handler that takes a float is refused.
      if (h->arg != cb.arg)
        Throw(file_, pc.objectPath, pc.field, "handler \"" + cb.handler + "\" takes " +
                                                  (h->arg == ClickBinding::Arg::None ? "no argument"
                                                   : h->arg == ClickBinding::Arg::Int ? "an int"
                                                   : h->arg == ClickBinding::Arg::String ? "a string"
                                                                                        : "a float"));
      cb.target = t->handle();
      pc.list->push_back(std::move(cb));
    }
  }
}

// Makes a material the scene owns, with the given colour and the other looks of shaderFrom when
// there is one. The name starts with the number of materials so far, which grows with each
// addition, so two made for one object differ: "#12 Car/Body", then "#13 Car/Body".
Material* JsonSource::PrivateMaterial(Color color, const Material* shaderFrom) {
  auto m = std::make_unique<Material>();
  m->name = "#" + std::to_string(b_.scene_.materials.size()) + " " + Object();
  m->color = color;
  if (shaderFrom) {
    m->shader = shaderFrom->shader;
    m->texture = shaderFrom->texture;
    m->tiling = shaderFrom->tiling;
  }
  Material* out = m.get();
  b_.scene_.materials[m->name] = std::move(m);
  return out;
}

void JsonSource::Clicks(std::vector<ClickBinding>& list) {
  if (!owner_) Fail("click bindings belong to a component of an object");
  b_.Clicks(*owner_, list, *v_, Field(), base_, File());
}

// --- SceneLoader ---------------------------------------------------------------------

json SceneLoader::ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError{path + ": -: cannot read the file"};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < std::min(text.size(), size_t(e.byte ? e.byte - 1 : 0)); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw SceneError{path + ": -: syntax error at line " + std::to_string(line) + ", column " +
                     std::to_string(col)};
  } catch (const json::out_of_range&) {
    throw SceneError{path + ": -: a number is too large"};
  } catch (const json::exception&) {
    throw SceneError{path + ": -: not a readable JSON file"};
  }
}

std::string SceneLoader::PrefabPath(const std::string& name) const {
  return assetsDir_ + "/scenes/prefabs/" + name + ".json";
}

// The document is read before anything is built, so an unreadable file fails with nothing to undo.
// From then on a fault discards the created objects before it reaches the caller.
void SceneLoader::LoadScene(Scene& scene, const std::string& file) {
  host_.sceneFiles().NewLoad();
  const json& doc = host_.sceneFiles().Read(file);
  Builder b(host_, scene, assetsDir_, file);
  try {
    if (!doc.is_object()) Throw(file, "", "", "a scene file holds one object");
    // "name" is accepted at the top level but not used here.
    for (auto& [k, v] : doc.items())
      if (k != "materials" && k != "environment" && k != "objects" && k != "name")
        Throw(file, "", k, "unknown field");
    b.Materials(doc);
    auto it = doc.find("objects");
    if (it != doc.end()) {
      if (!it->is_array()) Throw(file, "", "objects", "expected an array");
      for (auto& o : *it) b.Object(o, nullptr, {}, 0, file);
    }
    b.Finish();
    b.Environment(doc);
  } catch (const json::exception& e) {
    // A value of a shape no check above expected: still one line naming the file.
    host_.DiscardObjects(b.created);
    throw SceneError{file + ": -: unexpected value (" + std::string(e.what()) + ")"};
  } catch (...) {
    // A SceneError, or any other exception, goes on unchanged once the objects are gone.
    host_.DiscardObjects(b.created);
    throw;
  }
}

// Sends an entry that holds just the prefab's name down the same path as a scene's objects. A null
// parent makes the new object a root of the scene, and the materials it names are looked up in
// that scene.
SceneObject& SceneLoader::Instantiate(Scene& scene, const std::string& prefab, SceneObject* parent,
                                      Vec3 position, Quat rotation) {
  host_.sceneFiles().NewLoad();
  Builder b(host_, scene, assetsDir_, PrefabPath(prefab));
  try {
    // The nested braces make a JSON object with one key, as the library reads a list of name and
    // value pairs.
    json entry = {{"prefab", prefab}};
    // An empty base will do, because the entry is a prefab instance and becomes its own base.
    SceneObject& o = b.Object(entry, parent, {}, 0, "(instantiate)");
    b.Finish();
    // The given position and rotation replace those from the prefab file; the scale stays the
    // prefab's.
    o.SetPosition(position);
    o.SetRotation(rotation);
    return o;
  } catch (const json::exception& e) {
    host_.DiscardObjects(b.created);
    throw SceneError{PrefabPath(prefab) + ": -: unexpected value (" + std::string(e.what()) + ")"};
  } catch (...) {
    host_.DiscardObjects(b.created);
    throw;
  }
}

}  // namespace bp
