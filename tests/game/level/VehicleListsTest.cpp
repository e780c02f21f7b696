// vehicles.json is the one vehicle list: every vehicle list of every scene and prefab follows
// it in length and order (the saved "vehicle" index means the same vehicle everywhere), the
// shop's prices are its prices, and each vehicle has its drivable prefab and its model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/TestHost.hpp"

namespace bp::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A row of vehicles.json cut down to the two values compared with the scenes. It carries no index:
// its place in the vector is the index.
struct VehicleEntry {
  std::string name;
  int price;
};

// A file that can't be opened gives a stream on which parse throws, so a missing file fails the
// running test instead of yielding an empty document.
json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

std::vector<VehicleEntry> VehicleList() {
  std::vector<VehicleEntry> out;
  const json list = ReadJson(fs::path(GameAssets()) / "scenes" / "vehicles.json");
  for (auto& v : list["vehicles"])
    out.push_back({v["name"].get<std::string>(), v["price"].get<int>()});
  return out;
}

// Every value of the named fields anywhere in a scene, with where it was found.
void FindLists(const json& node, const std::string& where,
               std::vector<std::tuple<std::string, std::string, json>>& out) {
  static const char* const kFields[] = {"allcars", "player", "guns", "gun_prices"};
  if (node.is_object()) {
    // The path grows by one segment per object, its name or, failing that, its type, so an unnamed
    // component of type "Gun" in an object "Shop" is reported as "/Shop/Gun". Array elements add
    // nothing for being in an array.
    std::string here = where + "/" + node.value("name", node.value("type", std::string()));
    for (auto& [key, value] : node.items()) {
      for (const char* f : kFields)
        if (key == f) out.emplace_back(here, key, value);
      FindLists(value, here, out);
    }
  } else if (node.is_array()) {
    for (auto& e : node) FindLists(e, where, out);
  }
}

// Reduces a reference to the name after its last slash: "vehicles/RedBus" and plain "RedBus" both
// give "RedBus".
std::string LastSegment(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

TEST(VehicleListsTest, EverySceneAndPrefabListFollowsTheVehicleList) {
  const auto vehicles = VehicleList();
  ASSERT_FALSE(vehicles.empty());
  int lists = 0;
  for (auto& entry : fs::recursive_directory_iterator(fs::path(GameAssets()) / "scenes")) {
    if (entry.path().extension() != ".json" || entry.path().filename() == "vehicles.json" ||
        entry.path().filename() == "build.json")
      continue;
    std::vector<std::tuple<std::string, std::string, json>> found;
    FindLists(ReadJson(entry.path()), "", found);
    for (auto& [where, field, value] : found) {
      SCOPED_TRACE(entry.path().lexically_relative(GameAssets()).string() + " " + where + " " +
                   field);
      ++lists;
      ASSERT_TRUE(value.is_array());
      // Stops the whole test at the first list of another length, before value[i] below could
      // index past the end of a short one.
      ASSERT_EQ(value.size(), vehicles.size());
      for (size_t i = 0; i < vehicles.size(); ++i) {
        if (field == "gun_prices") {
          EXPECT_EQ(value[i].get<int>(), vehicles[i].price) << "vehicle " << i;
        } else {
          ASSERT_TRUE(value[i].is_string()) << "vehicle " << i;
          EXPECT_EQ(LastSegment(value[i].get<std::string>()), vehicles[i].name) << "vehicle " << i;
        }
      }
    }
  }
  // Without a lower bound, renamed fields would leave the loop nothing to compare and the test
  // would still pass.
  EXPECT_GE(lists, 4);  // the four gameplay scenes' allcars at least
}

TEST(VehicleListsTest, EveryVehicleHasItsPrefabAndItsModel) {
  const fs::path dir = fs::path(GameAssets()) / "scenes" / "prefabs" / "vehicles";
  for (auto& v : VehicleList()) {
    std::string lower = v.name;
    // The cast matters because tolower is undefined for negative char values. "RedBus" leads to
    // redbus.json and redbus_model.json.
    for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(fs::exists(dir / (lower + ".json")));
    ASSERT_TRUE(fs::exists(dir / (lower + "_model.json")));
    json drivable = ReadJson(dir / (lower + ".json"));
    EXPECT_EQ(drivable["name"], v.name);
    EXPECT_EQ(drivable["tag"], "Player");
    std::set<std::string> types;
    for (auto& c : drivable["components"]) types.insert(c["type"].get<std::string>());
    // Sets are compared: an extra component type fails just as an absent one does, while a
    // repeated type goes unnoticed.
    EXPECT_EQ(types, (std::set<std::string>{"Vehicle", "RigidBody", "Collider", "VehicleLamps"}));
    json model = ReadJson(dir / (lower + "_model.json"));
    EXPECT_EQ(model["name"], "Model");
    // The rfind from position 0 is a prefix test, so other children of the model are passed over,
    // but a "Wheel4" would break the comparison below.
    std::set<std::string> wheels;
    for (auto& c : model["children"])
      if (c["name"].get<std::string>().rfind("Wheel", 0) == 0) wheels.insert(c["name"]);
    EXPECT_EQ(wheels, (std::set<std::string>{"Wheel0", "Wheel1", "Wheel2", "Wheel3"}));
  }
}

}  // namespace
}  // namespace bp::test
