/*
 * Turns a recorded run into line-based text and back, looks up poses along its track, and decides
 * whether it may be played on the present game and level data. Save writes the output of ToText,
 * and Load hands the file's contents to FromText, which rebuilds the record entry by entry or
 * stops at the first error with a line number. ToText and FromText must therefore change together.
 * ContentOf makes the fingerprint that is stored with a run, and Refusal later compares it with a
 * fresh one.
 */
#include "game/level/RunRecord.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Host.hpp"
#include "engine/SceneManager.hpp"

namespace bp {

namespace {

constexpr const char* kMagic = "busparking-run 1";

// Floats as nine significant digits: every float comes back bit for bit.
std::string F(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

// The hash so far comes in as `h`, so calls can be chained over several pieces. Their order
// affects the result.
uint64_t Fnv(uint64_t h, const std::string& bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A file that cannot be opened gives an empty string, which callers cannot tell from an empty
// file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

const char* RunRecord::ResultName(Result r) {
  switch (r) {
    case Result::Complete: return "complete";
    case Result::Fail: return "fail";
    case Result::TimeOver: return "timeover";
    case Result::None: break;
  }
  return "none";
}

RunRecord::Pose RunRecord::PoseAt(float t) const {
  if (track.empty()) return {};
  // At t = 0.25 and ten samples a second, f is 2.5, so the pose lies halfway between samples 2 and
  // 3. Negative times count as zero.
  float f = std::max(0.0f, t * kTrackRate);
  size_t i = size_t(f);
  // Written as i + 1 so that the last sample, which has no successor to blend with, is returned as
  // it is, as it also is for later times.
  if (i + 1 >= track.size()) return track.back();
  float u = f - float(i);
  return {Lerp(track[i].position, track[i + 1].position, u),
          Slerp(track[i].rotation, track[i + 1].rotation, u)};
}

float RunRecord::TrackSeconds() const {
  // Counts the gaps between samples, not the samples: 31 of them cover 3 seconds.
  return track.empty() ? 0 : float(track.size() - 1) / kTrackRate;
}

std::string RunRecord::GameVersion() {
  return BUSPARKING_VERSION;
}

std::string RunRecord::ContentOf(Host& host, const std::string& scene, int vehicle) {
  uint64_t h = 1469598103934665603ull;
  const std::string dir = host.settings().assetsDir + "/scenes/";
  for (auto& e : host.scenes().buildList())
    if (e.name == scene) h = Fnv(h, ReadFile(dir + e.file));
  // The whole vehicles file is hashed, so editing one vehicle changes the fingerprint for the
  // others too.
  h = Fnv(h, ReadFile(dir + "vehicles.json"));
  h = Fnv(h, std::to_string(vehicle));
  char b[20];
  // Sixteen hex digits without spaces, so FromText can read the fingerprint back as a single word.
  std::snprintf(b, sizeof b, "%016" PRIx64, h);
  return b;
}

std::string RunRecord::Refusal(const std::string& gameVersion, const std::string& levelContent) const {
  if (version != gameVersion)
    return "This replay was recorded with version " + version + " of the game and would not play "
           "the same in version " + gameVersion + ", so it is not shown.";
  if (content != levelContent)
    return "The level or the vehicle has changed since this replay was recorded, so it is not "
           "shown.";
  return {};
}

std::string RunRecord::ToText() const {
  std::ostringstream o;
  o << kMagic << "\n";
  o << "version " << version << "\ncontent " << content << "\nscene " << scene << "\nlevel "
    << level << "\nvehicle " << vehicle << "\nseed " << seed << "\n";
  o << "result " << ResultName(result) << "\nseconds " << F(seconds) << "\nstars " << stars
    << "\noffset " << F(offset) << "\nangle " << F(angle) << "\ntouched " << (touched ? 1 : 0)
    << "\n";
  // The text comes last on its line because it may hold spaces. Without a touch text the whole
  // line is left out.
  if (!touchText.empty())
    o << "touch " << F(touchSeconds) << " " << F(touchPoint.x) << " " << F(touchPoint.y) << " "
      << F(touchPoint.z) << " " << touchText << "\n";
  o << "checkpoints " << checkpoints.size();
  for (float c : checkpoints) o << " " << F(c);
  o << "\ntrack " << track.size() << "\n";
  for (auto& p : track)
    o << F(p.position.x) << " " << F(p.position.y) << " " << F(p.position.z) << " "
      << F(p.rotation.x) << " " << F(p.rotation.y) << " " << F(p.rotation.z) << " "
      << F(p.rotation.w) << "\n";
  // Each tape line stands for a number of steps driven with the same input, and the count tells
  // the reader how many such lines follow.
  o << "tape " << tape.runs().size() << "\n";
  for (auto& r : tape.runs())
    o << r.steps << " " << F(r.input.throttle) << " " << F(r.input.steer) << " "
      << F(r.input.brake) << "\n";
  o << "end\n";
  return o.str();
}

// The first word of a line picks the entry, so entries may come in another order than ToText
// writes them. Track and tape lines must directly follow their count, since those branches read
// them with the same `next`, which also keeps the line number in errors right.
std::optional<RunRecord> RunRecord::FromText(const std::string& text, const std::string& name,
                                             std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = name + ": line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  auto next = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    ++number;
    return true;
  };
  if (!next() || line != kMagic) return fail("not a recorded run (expected \"" + std::string(kMagic) + "\")");
  RunRecord r;
  bool ended = false;
  while (!ended && next()) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    auto bad = [&](const char* what) { return fail(key + ": " + what); };
    if (key == "version") { if (!(w >> r.version)) return bad("expected a version"); }
    else if (key == "content") { w >> r.content; }
    else if (key == "scene") { if (!(w >> r.scene)) return bad("expected a scene name"); }
    else if (key == "level") { if (!(w >> r.level) || r.level < 0) return bad("expected a level number"); }
    else if (key == "vehicle") { if (!(w >> r.vehicle) || r.vehicle < 0) return bad("expected a vehicle number"); }
    else if (key == "seed") { if (!(w >> r.seed)) return bad("expected a seed"); }
    else if (key == "result") {
      std::string v;
      w >> v;
      if (v == "complete") r.result = Result::Complete;
      else if (v == "fail") r.result = Result::Fail;
      else if (v == "timeover") r.result = Result::TimeOver;
      else if (v == "none") r.result = Result::None;
      else return bad("expected complete, fail, timeover or none");
    }
    else if (key == "seconds") { if (!(w >> r.seconds)) return bad("expected seconds"); }
    else if (key == "stars") { if (!(w >> r.stars) || r.stars < 0 || r.stars > 3) return bad("expected 0 to 3"); }
    else if (key == "offset") { if (!(w >> r.offset)) return bad("expected metres"); }
    else if (key == "angle") { if (!(w >> r.angle)) return bad("expected degrees"); }
    else if (key == "touched") { int t = 0; if (!(w >> t)) return bad("expected 0 or 1"); r.touched = t != 0; }
    else if (key == "touch") {
      if (!(w >> r.touchSeconds >> r.touchPoint.x >> r.touchPoint.y >> r.touchPoint.z))
        return bad("expected seconds, a point and a text");
      // Skips the space after the point, then keeps the rest of the line with its inner spaces.
      std::getline(w >> std::ws, r.touchText);
    }
    else if (key == "checkpoints") {
      size_t n = 0;
      if (!(w >> n) || n > 10000) return bad("expected a count");
      r.checkpoints.resize(n);
      for (auto& c : r.checkpoints)
        if (!(w >> c)) return bad("fewer times than the count");
    }
    else if (key == "track") {
      size_t n = 0;
      // The limit is checked before the resize, so a damaged count cannot ask for a huge amount of
      // memory.
      if (!(w >> n) || n > 1000000) return bad("expected a count");
      r.track.resize(n);
      for (auto& p : r.track) {
        if (!next()) return fail("track: the file ends inside the track");
        std::istringstream v(line);
        if (!(v >> p.position.x >> p.position.y >> p.position.z >> p.rotation.x >> p.rotation.y >>
              p.rotation.z >> p.rotation.w))
          return fail("track: expected seven numbers");
      }
    }
    else if (key == "tape") {
      size_t n = 0;
      if (!(w >> n) || n > 10000000) return bad("expected a count");
      for (size_t i = 0; i < n; ++i) {
        if (!next()) return fail("tape: the file ends inside the tape");
        std::istringstream v(line);
        uint32_t steps = 0;
        DriveInput d;
        // A run of zero steps is turned down as well as a line with a missing number.
        if (!(v >> steps >> d.throttle >> d.steer >> d.brake) || steps == 0)
          return fail("tape: expected steps, throttle, steer and brake");
        r.tape.AppendRun(d, steps);
      }
    }
    else if (key == "end") ended = true;
    else return fail("unknown entry \"" + key + "\"");
  }
  // The closing line proves that the file is whole. Without it, a file cut off after a complete
  // entry would pass for a shorter run.
  if (!ended) return fail("the file ends before \"end\"");
  // Only these two entries are required by name; another that is absent leaves its default, such
  // as 0 stars.
  if (r.version.empty() || r.scene.empty()) return fail("the run names no version or scene");
  return r;
}

bool RunRecord::Save(const std::string& path, std::string& error) const {
  // Written next to its place and renamed over it, so a crash never leaves half a file.
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ToText();
    out.flush();
    // The flush comes first so that an error still waiting in the buffer shows up here. The block
    // then closes the file before it is renamed.
    if (!out) {
      error = path + ": could not be written";
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": could not be written";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

std::optional<RunRecord> RunRecord::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return FromText(s.str(), path, error);
}

}  // namespace bp
