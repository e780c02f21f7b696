// Bytes as the saved-progress file. Opening it either accepts the file or logs one error and
// moves it aside (keeping the keys it could read, if any); a file in use afterwards must take a
// write and give it back on the next open, with everything it held. Anything else is a finding.
#include <cstdint>
#include <filesystem>
#include <map>

#include "FuzzSupport.hpp"
#include "engine/store/SavedProgress.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path dir = bp::fuzz::ScratchDir() / "store";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string path = (dir / "progress.db").string();
  bp::fuzz::WriteFile(path, data, size);

  std::map<std::string, std::string> before;
  {
    bp::fuzz::QuietLog q;
    auto store = bp::SavedProgress::Open(path, q.log);
    bool movedAside = q.Logged("moved it to");
    if (!store->IsPersistent()) {
      if (q.errors.empty()) bp::fuzz::Fail("store in memory without an error line");
      return 0;
    }
    if (!movedAside && !q.errors.empty()) bp::fuzz::Fail("accepted with an error: " + q.errors[0]);
    for (auto& e : store->All())
      before[e.key] = e.type == bp::SavedProgress::Type::Int ? "i" + std::to_string(e.i)
                                                            : "f" + std::to_string(e.f);
    store->SetInt("fuzz", 12345);
    before["fuzz"] = "i12345";
    if (!store->Commit()) bp::fuzz::Fail("an accepted file did not take a write");
  }
  bp::fuzz::QuietLog q;
  auto store = bp::SavedProgress::Open(path, q.log);
  if (!q.errors.empty()) bp::fuzz::Fail("reopening gave an error: " + q.errors[0]);
  std::map<std::string, std::string> after;
  for (auto& e : store->All())
    after[e.key] = e.type == bp::SavedProgress::Type::Int ? "i" + std::to_string(e.i)
                                                         : "f" + std::to_string(e.f);
  if (after != before) bp::fuzz::Fail("reopening lost or changed keys");
  return 0;
}
