/*
 * Reads, checks and writes the JSON settings file. Tables tie the names in the file to struct
 * members, so the same rows drive both parsing and writing. LoadSettings reads the file into text
 * and hands it to ParseSettings, which lays the accepted values over whatever the caller passed in
 * and gathers the complaints into one line; a missing file can instead be created from the
 * caller's values. Writers fill a temporary file beside the target and then link or rename it into
 * place, so the real name never shows a half-written file.
 */
#include "engine/Settings.hpp"

#include "engine/XdgPaths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.hpp"

namespace bp {

namespace {

using nlohmann::ordered_json;

// One number field: its place in the settings and its accepted range.
struct IntField {
  const char* name;
  // A pointer to member, so that one loop can serve all the rows: s.*(f.member) picks the field
  // out of a given settings object.
  int FrontendSettings::*member;
  // Both ends are accepted values.
  int lo, hi;
};
struct FloatField {
  const char* name;
  float FrontendSettings::*member;
  float lo, hi;
};
struct BoolField {
  const char* name;
  bool FrontendSettings::*member;
};

// A new row here or in the tables below also needs its name in kFileOrder: without it the setting
// is read but SettingsJson leaves it out.
const IntField kInts[] = {
    {"width", &FrontendSettings::width, 320, 16384},
    {"height", &FrontendSettings::height, 200, 16384},
    {"x", &FrontendSettings::x, -1, 65535},
    {"y", &FrontendSettings::y, -1, 65535},
    {"frameCap", &FrontendSettings::frameCap, 0, 1000},
    {"shadowMapSize", &FrontendSettings::shadowMapSize, -1, 8192},  // -1: the front end picks
    {"msaa", &FrontendSettings::msaa, -1, 16},                      // -1: the front end picks
};
const BoolField kBools[] = {
    {"fullscreen", &FrontendSettings::fullscreen},
    {"vsync", &FrontendSettings::vsync},
};
const FloatField kFloats[] = {
    {"uiScale", &FrontendSettings::uiScale, 0.75f, 1.5f},
    {"steeringSensitivity", &FrontendSettings::steeringSensitivity, 0.2f, 3.0f},
    {"renderScale", &FrontendSettings::renderScale, 0.5f, 1.0f},
};
// The order of the file a first run writes.
const char* const kFileOrder[] = {"width",      "height",      "x",
                                  "y",          "fullscreen",  "vsync",
                                  "frameCap",   "uiScale",     "steeringSensitivity",
                                  "renderScale", "shadowMapSize", "msaa",
                                  "ads"};
// Text settings and the words each may be.
struct ChoiceField {
  const char* name;
  std::string FrontendSettings::*member;
  // Compared exactly, so case matters; the list is also quoted in the warning.
  std::vector<std::string> words;
};
const ChoiceField kChoices[] = {
    {"ads", &FrontendSettings::ads, {"house", "test"}},
};
// Has no range of its own, as ParseLevels holds all volumes to 0 to 1.
struct LevelField {
  const char* name;
  float SoundLevels::*member;
};
const LevelField kLevels[] = {
    {"master", &SoundLevels::master},     {"engine", &SoundLevels::engine},
    {"effects", &SoundLevels::effects},   {"ambience", &SoundLevels::ambience},
    {"ui", &SoundLevels::ui},
};

// A number as the file shows it: 0.4, not the float's 0.4000000059604645.
double Tidy(float v) {
  // Keeps six decimals: 0.4f times 1e6 is about 400000.006, rounds to 400000 and comes back as the
  // double 0.4, which prints short.
  return std::round(double(v) * 1e6) / 1e6;
}

// A name from the file as the warning shows it: on one line, and not too long.
std::string Shown(const std::string& name) {
  // Works on bytes, so a two-byte UTF-8 letter shows as two question marks. A name of 40 bytes is
  // shown whole; one of 41 loses its last byte and gains the dots.
  std::string out;
  for (char c : name.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return name.size() > 40 ? out + "..." : out;
}

std::string Range(double lo, double hi) {
  // A stream drops trailing zeros, giving "0.75 to 1.5" where std::to_string would give 0.750000.
  std::ostringstream s;
  s << lo << " to " << hi;
  return s.str();
}

// "keys" and "pad": an object of action names, each one name or a list of names.
void ParseBindings(const char* group, const ordered_json& keys, ControlBindings& out,
                   std::vector<std::string>& problems) {
  std::string g = group;
  if (!keys.is_object()) {
    problems.push_back(g + ": expected an object of key lists");
    return;
  }
  for (auto& [name, value] : keys.items()) {
    const ControlAction* action = FindControlAction(name);
    if (!action) {
      problems.push_back(g + "." + Shown(name) + ": not a setting");
      continue;
    }
    // A single name is wrapped into a list of one, so that the checks below see one form.
    ordered_json list = value.is_string() ? ordered_json::array({value}) : value;
    bool ok = list.is_array();
    std::vector<std::string> names;
    for (auto& k : list) {
      if (!k.is_string() || k.get<std::string>().empty())
        ok = false;
      else
        names.push_back(k.get<std::string>());
    }
    // One bad entry rejects the whole list, and the action keeps the names it had. An empty list
    // is accepted and leaves the action without any.
    if (!ok)
      problems.push_back(g + "." + name + ": expected a key name or a list of key names");
    else
      out.*(action->names) = names;
  }
}

// One action a line.
std::string BindingsJson(const ControlBindings& b) {
  std::string text = "{\n";
  auto actions = ControlActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    std::string list;
    for (auto& name : b.*(actions[i].names))
      list += (list.empty() ? "" : ", ") + ordered_json(name).dump();
    // JSON allows no comma after the last item, hence the test on the index.
    text += "    \"" + std::string(actions[i].name) + "\": [" + list + "]" +
            (i + 1 < actions.size() ? ",\n" : "\n");
  }
  return text + "  }";
}

void ParseLevels(const ordered_json& sound, SoundLevels& out, std::vector<std::string>& problems) {
  if (!sound.is_object()) {
    problems.push_back("sound: expected an object of volumes");
    return;
  }
  for (auto& [name, value] : sound.items()) {
    // Each volume is judged by itself: a bad one is reported and keeps its earlier value, while
    // the others still go in.
    const LevelField* field = nullptr;
    for (auto& f : kLevels)
      if (name == f.name) field = &f;
    if (!field)
      problems.push_back("sound." + Shown(name) + ": not a setting");
    else if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 1)
      problems.push_back("sound." + name + ": expected a number from 0 to 1");
    else
      out.*(field->member) = value.get<float>();
  }
}

ordered_json LevelsJson(const SoundLevels& levels) {
  ordered_json j = ordered_json::object();
  // ordered_json keeps the order of insertion, so the volumes are written in table order.
  for (auto& f : kLevels) j[f.name] = Tidy(levels.*(f.member));
  return j;
}

}  // namespace

// A negative setting means automatic: 4 samples on a hardware GL, none on a software one. The
// result is capped at maxSamples, and anything below 2 becomes 0: automatic with a maximum of 2
// gives 2, a setting of 1 gives 0.
int PickMsaaSamples(int setting, bool softwareGl, int maxSamples) {
  int samples = setting < 0 ? (softwareGl ? 0 : 4) : setting;
  samples = std::min(samples, maxSamples);
  return samples >= 2 ? samples : 0;
}

std::string DefaultSettingsPath() {
  return XdgFile("XDG_CONFIG_HOME", ".config", "settings.json");
}

// The values in `out` on entry are the defaults: a setting that is absent or rejected keeps them.
// Returns parsed = false, with `out` untouched, only when the text as a whole is unusable; bad
// single settings leave parsed true and fill `problems`.
SettingsRead ParseSettings(const std::string& text, FrontendSettings& out) {
  ordered_json j;
  // parse_error derives from json::exception, so its handler has to come first; the second one
  // takes the errors that carry no position.
  try {
    j = ordered_json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> "line 3, ..."
    std::string what = e.what();
    auto at = what.find(" at ");
    return {false, at == std::string::npos ? what : what.substr(at + 4)};
  } catch (const nlohmann::json::exception& e) {
    // A number too large for any field ("1e400"): "number overflow parsing '1e400'".
    std::string what = e.what();
    auto close = what.find("] ");
    return {false, close == std::string::npos ? what : what.substr(close + 2)};
  }
  if (!j.is_object()) return {false, "expected an object of settings"};
  // Filled as a copy and handed over at the end, so `out` changes in one step.
  FrontendSettings in = out;
  std::vector<std::string> problems;
  for (auto& [name, value] : j.items()) {
    bool known = false;
    for (auto& f : kInts) {
      if (name != f.name) continue;
      known = true;
      // A whole number past int64 (18446744073709551615) is unsigned: never read it as signed.
      bool fits = false;
      // The parser stores whole numbers without a minus sign as unsigned and negative ones as
      // signed, so -1 goes to the second branch. Read as int64, 18446744073709551615 would turn
      // into -1, which x and y accept. The test on f.lo keeps a lower end of -1 from being cast to
      // a huge unsigned number. A value such as 800.0 is a float to the parser, takes neither
      // branch and is refused.
      if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        fits = v <= uint64_t(f.hi) && (f.lo <= 0 || v >= uint64_t(f.lo));
      } else if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        fits = v >= f.lo && v <= f.hi;
      }
      if (fits)
        in.*(f.member) = int(value.get<int64_t>());
      else
        problems.push_back(name + ": expected a whole number from " + Range(f.lo, f.hi));
    }
    for (auto& f : kFloats) {
      if (name != f.name) continue;
      known = true;
      // Whole numbers count as numbers here, so a uiScale of 1 is fine. The type test has to come
      // first, because get<double>() throws on a string.
      if (value.is_number() && value.get<double>() >= f.lo && value.get<double>() <= f.hi)
        in.*(f.member) = value.get<float>();
      else
        problems.push_back(name + ": expected a number from " + Range(f.lo, f.hi));
    }
    for (auto& f : kBools) {
      if (name != f.name) continue;
      known = true;
      if (value.is_boolean())
        in.*(f.member) = value.get<bool>();
      else
        problems.push_back(name + ": expected true or false");
    }
    for (auto& f : kChoices) {
      if (name != f.name) continue;
      known = true;
      // The type is tested before get<std::string>(), which throws on anything but a string.
      bool ok = value.is_string() && std::find(f.words.begin(), f.words.end(),
                                               value.get<std::string>()) != f.words.end();
      std::string words;
      for (auto& w : f.words) words += (words.empty() ? "\"" : " or \"") + w + "\"";
      if (ok)
        in.*(f.member) = value.get<std::string>();
      else
        problems.push_back(name + ": expected " + words);
    }
    if (name == "keys") {
      known = true;
      ParseBindings("keys", value, in.keys, problems);
    }
    if (name == "pad") {
      known = true;
      ParseBindings("pad", value, in.pad, problems);
    }
    if (name == "sound") {
      known = true;
      ParseLevels(value, in.sound, problems);
    }
    // An unknown name is reported but does not stop the rest from being read.
    if (!known) problems.push_back(Shown(name) + ": not a setting");
  }
  out = in;
  SettingsRead read{true, ""};
  // Joined with semicolons, so that the caller can log them all as one warning.
  for (auto& p : problems) read.problems += (read.problems.empty() ? "" : "; ") + p;
  return read;
}

// One setting a line and each key list on its line, so that the file is easy to edit.
std::string SettingsJson(const FrontendSettings& s) {
  // The tables fill the map in any order, and kFileOrder then sets the order of the lines. at()
  // throws if kFileOrder holds a name that none of the tables has.
  std::map<std::string, ordered_json> values;
  for (auto& f : kInts) values[f.name] = s.*(f.member);
  for (auto& f : kBools) values[f.name] = s.*(f.member);
  for (auto& f : kFloats) values[f.name] = Tidy(s.*(f.member));
  for (auto& f : kChoices) values[f.name] = s.*(f.member);
  std::string text = "{\n";
  for (const char* name : kFileOrder)
    text += "  \"" + std::string(name) + "\": " + values.at(name).dump() + ",\n";
  text += "  \"keys\": " + BindingsJson(s.keys) + ",\n";
  text += "  \"pad\": " + BindingsJson(s.pad) + ",\n";
  // The sound group closes the object, so it is the one entry without a comma after it.
  return text + "  \"sound\": " + LevelsJson(s.sound).dump() + "\n}\n";
}

namespace {

// Writes the file only if nothing is there yet: the text goes to a temporary file first, which
// is then linked into place, so neither a crash nor a second game half-writes or replaces it.
bool WriteNew(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create " + fs::path(path).parent_path().string() + ": " + ec.message();
    return false;
  }
  // In the same folder as the target, because a hard link cannot cross file systems. The process
  // id keeps two running games from writing to the same temporary file.
  std::string tmp = path + ".new" + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    // Closed before the test: buffered text may reach the disk only now, and a full disk would
    // otherwise go unnoticed.
    f.close();
    if (!f) {
      fs::remove(tmp, ec);
      error = "cannot write " + tmp;
      return false;
    }
  }
  // link() fails with EEXIST when the name is taken, where rename() would replace the file there.
  bool linked = ::link(tmp.c_str(), path.c_str()) == 0;
  // Saved at once, since removing the temporary file may change errno.
  int err = errno;
  fs::remove(tmp, ec);
  // EEXIST counts as success: a file is in place, and it is left alone.
  if (!linked && err != EEXIST) {
    error = "cannot write " + path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Reads a settings file of at most kMaxSettingsBytes. Only a regular file is opened at all: a
// FIFO would block, /dev/zero never ends, a folder reads nothing.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// Appends to `text` and needs `problem` empty on entry, as the result is read from it. After a
// failure `text` may hold part of the file.
bool ReadSmallFile(const std::string& path, std::string& text, std::string& problem) {
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, so that the
  // type check below is reached.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::string("cannot read the file (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the one that is read. If
  // fstat fails, st is still all zero and the message is "not a regular file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = S_ISDIR(st.st_mode)    ? "a folder, not a settings file"
              : S_ISFIFO(st.st_mode) ? "a FIFO, not a settings file"
                                     : "not a regular file";
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("cannot read the file (") + std::strerror(errno) + ")";
      break;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
    // Checked after each block, so `text` outgrows the limit by at most one buffer of 64 KiB. A
    // file of exactly 1048576 bytes still passes.
    if (off_t(text.size()) > kMaxSettingsBytes) {
      problem = "larger than 1 MiB, too large for a settings file";
      break;
    }
  }
  ::close(fd);
  return problem.empty();
}

}  // namespace

// `out` must already hold the defaults: they are what a missing file is written from, and what
// stays for settings the file does not give.
bool LoadSettings(const std::string& path, FrontendSettings& out, Log& log, bool writeDefaults) {
  namespace fs = std::filesystem;
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  // ENOENT and ENOTDIR mean that no file is there. Another error, such as a folder without access,
  // may hide an existing file, so nothing is written then.
  if (!exists && errno != ENOENT && errno != ENOTDIR) {
    log.Warning("settings: " + path + ": " + std::strerror(errno) + "; using the defaults");
    return false;
  }
  if (!exists && !writeDefaults) {
    log.Warning("settings: " + path + ": no such file; using the defaults");
    return false;
  }
  if (!exists) {
    std::string error;
    if (WriteNew(path, SettingsJson(out), error))
      log.Info("settings: wrote the defaults to " + path);
    else
      log.Warning("settings: " + error + "; using the defaults");
    return true;
  }
  std::string text, problem;
  if (!ReadSmallFile(path, text, problem)) {
    log.Warning("settings: " + path + ": " + problem + "; using the defaults, the file is left as it is");
    return false;
  }
  SettingsRead read = ParseSettings(text, out);
  // An empty list of problems also means that the text parsed, because each failed parse returns a
  // message.
  if (read.problems.empty()) {
    log.Info("settings from " + path);
    return true;
  }
  // A file that does not parse gives nothing; one with bad fields keeps its good ones.
  log.Warning("settings: " + path + ": " + read.problems +
              (read.parsed ? "; these take their defaults" : "; using the defaults") +
              ", the file is left as it is");
  return false;
}

// Changes the volumes and the steering sensitivity and leaves the rest of the file's values alone.
// The sensitivity is tested with isfinite before the clamp, because clamp would pass a NaN
// through: NaN and infinity become 1, while 5 becomes 3.
bool SavePanelSettings(const std::string& path, const PanelSettings& values, Log& log) {
  namespace fs = std::filesystem;
  // Whatever a script left there, the file only ever gets a value it can read back.
  float sensitivity = std::isfinite(values.steeringSensitivity)
                          ? std::clamp(values.steeringSensitivity, 0.2f, 3.0f)
                          : 1.0f;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    // With no file yet, a full one is written, with the built-in defaults for all the panel does
    // not set.
    FrontendSettings defaults;
    defaults.sound = values.sound;
    defaults.steeringSensitivity = sensitivity;
    std::string error;
    if (WriteNew(path, SettingsJson(defaults), error)) return true;
    log.Warning("settings: " + error + "; the settings panel's changes are not kept");
    return false;
  }
  std::string text, problem;
  bool read = ReadSmallFile(path, text, problem);
  // With false as the last argument parse() does not throw; bad text gives a discarded value,
  // tested below.
  ordered_json j = read ? ordered_json::parse(text, nullptr, false) : ordered_json();
  if (!read || j.is_discarded() || !j.is_object()) {
    log.Warning("settings: " + path + ": not a settings file; the settings panel's changes are " +
                "not kept, the file is left as it is");
    return false;
  }
  // Assigning to an existing key keeps its place in ordered_json. Other entries, unknown names
  // included, are written back with their values.
  j["sound"] = LevelsJson(values.sound);
  j["steeringSensitivity"] = Tidy(sensitivity);
  // A whole new file, then renamed over the old one: a crash leaves one or the other.
  std::string tmp = path + ".new" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << "\n";
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      log.Warning("settings: cannot write " + tmp + "; the settings panel's changes are not kept");
      return false;
    }
  }
  // Within one folder rename swaps the file in a single step, so no moment passes without a
  // settings file.
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    log.Warning("settings: cannot replace " + path + "; the settings panel's changes are not kept");
    return false;
  }
  return true;
}

// Writes the file from `settings` alone, without reading the old one: names it does not know and
// any hand-made layout are lost, unlike in SavePanelSettings.
bool SaveSettings(const std::string& path, const FrontendSettings& settings, Log& log) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The result is not tested here; if the folder is still missing, opening the temporary file
  // fails and is reported below.
  fs::create_directories(fs::path(path).parent_path(), ec);
  // A whole new file renamed over the old one: a crash leaves the old file or the new one.
  std::string tmp = path + ".new" + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << SettingsJson(settings);
    f.close();
    if (!f) {
      fs::remove(tmp, ec);
      log.Warning("settings: cannot write " + tmp + "; the change is not saved");
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    log.Warning("settings: cannot replace " + path + ": " + ec.message() + "; the change is not saved");
    return false;
  }
  return true;
}

}  // namespace bp
