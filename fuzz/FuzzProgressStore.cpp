// Bytes as the saved-progress file, held in memory (sqlite3_deserialize) rather than on disk:
// the open's checks either accept the file, or refuse it with a reason (and a refused file is
// moved aside only when proven damaged). An accepted file must take a write and give back,
// with it, everything it held. Anything else is a finding.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "engine/store/ProgressFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto check = bp::ProgressFile::CheckImage(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!check.accepted) {
    if (check.reason.empty()) bp::fuzz::Fail("refused without a reason");
    return 0;
  }
  if (!check.writeReadBack) bp::fuzz::Fail("an accepted file did not take a write and keep its keys");
  return 0;
}
