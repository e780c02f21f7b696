/*
 * Splits scenario text into numbered command lines, looks each one up in a command table and runs
 * them in order against a host until one returns an error text. Split resolves the whole text
 * first, so an unknown command stops the run before anything has executed; commands therefore have
 * to be registered before Parse or Run. Run starts the game through `boot` just ahead of the first
 * line that is not a pre-boot command, then passes each line to Execute. Commands act through the
 * runner they are handed: they advance time with RunFrames, find objects with FindFieldObject and
 * read the log lines gathered since the runner was made.
 */
#include "tools/ScenarioRunner.hpp"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Behaviour.hpp"
#include "engine/Host.hpp"
#include "engine/Numbers.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

namespace {

using Args = std::vector<std::string>;
using Result = std::optional<std::string>;

// Numbers exactly as written, within the range of what they are stored in (ParseInteger).
bool ParseInt(const std::string& s, long long& out) {
  // The output is written only on success. Callers pass uninitialised locals, so they must test
  // the result before reading the number, as the `!ParseInt(...) || n < 0` conditions do.
  auto v = ParseInteger<long long>(s);
  if (v) out = *v;
  return v.has_value();
}
bool ParseInt32(const std::string& s, int32_t& out) {
  auto v = ParseInteger<int32_t>(s);
  if (v) out = *v;
  return v.has_value();
}
bool ParseDouble(const std::string& s, double& out) {
  auto v = ParseFinite(s);
  if (v) out = *v;
  return v.has_value();
}
bool ParseBool(const std::string& s, bool& out) {
  // The comma expression stores the value and then returns true: the return value says that the
  // word was readable, not what it said, so "false" also returns true.
  if (s == "true") return out = true, true;
  if (s == "false") return out = false, true;
  return false;
}
std::string Fmt(double v) {
  char b[64];
  // %g keeps six significant digits and drops trailing zeros: 2.0 becomes "2", 0.5 stays "0.5" and
  // 1234567 becomes "1.23457e+06". Button arguments of type float are compared in this form.
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// The pressable buttons of the active scene bound to a handler with an optional argument.
std::vector<SceneObject*> MatchingButtons(Host& host, const std::string& handler,
                                          const std::optional<std::string>& arg) {
  std::vector<SceneObject*> out;
  for (SceneObject* o : host.PressableButtons()) {
    for (auto& cb : o->Get<Button>()->onClick) {
      if (cb.handler != handler) continue;
      // The bound argument is turned into text so that it can be compared with the word from the
      // scenario. `press H 3` thus matches an int 3, a string "3" and a float 3.0, while `press H
      // 3.0` does not match the float, which reads "3".
      std::string a = cb.arg == ClickBinding::Arg::Int      ? std::to_string(cb.intArg)
                      : cb.arg == ClickBinding::Arg::String ? cb.stringArg
                      : cb.arg == ClickBinding::Arg::Float  ? Fmt(cb.floatArg)
                                                            : "";
      // Without an argument in the scenario, a binding of the handler matches whatever it passes.
      // With one, a binding that passes nothing is ruled out explicitly, because its text is ""
      // and would otherwise equal a quoted empty argument.
      if (!arg || (cb.arg != ClickBinding::Arg::None && a == *arg)) {
        out.push_back(o);
        // One entry per button, even when several of its bindings match; a second entry would make
        // `press` report the button as ambiguous with itself.
        break;
      }
    }
  }
  // A switch (toggle) is pressed like a button: it flips and calls its handlers.
  if (Scene* scene = host.activeScene(); scene && !arg)
    host.objects().ForEach([&](SceneObject& o) {
      auto* t = o.Get<Toggle>();
      // ForEach is not limited to the active scene here, so the scene, the active state and the
      // toggle's own enabled and interactable states are tested by hand.
      if (o.sceneId() != scene->id || !o.activeInHierarchy() || !t || !t->enabled || !t->interactable)
        return;
      for (auto& cb : t->onChange)
        if (cb.handler == handler) {
          out.push_back(&o);
          break;
        }
    });
  return out;
}

// Returns the usage text as the error when the count is wrong, so a command can write `if (auto e
// = NeedArgs(...)) return e;`.
Result NeedArgs(const Args& a, size_t n, const char* usage) {
  if (a.size() != n) return std::string("usage: ") + usage;
  return std::nullopt;
}

}  // namespace

// Called from the constructor, so a later AddCommand with one of these names replaces the core
// command. A key with a blank in it is a two-word command, which Split tries before the one-word
// ones.
void ScenarioRunner::AddCoreCommands() {
  auto& c = commands_;
  // Takes the raw rest of the line instead of the words, so a scene name with blanks is written
  // without quotes; quotes would count as part of the name.
  c["scene"] = [](ScenarioRunner& r, const Args&, const std::string& rest) -> Result {
    if (rest.empty()) return "usage: scene NAME";
    if (r.host().scenes().PositionOf(rest) < 0) return "no scene \"" + rest + "\" in the build list";
    r.host().scenes().LoadScene(rest);
    return std::nullopt;
  };
  c["frames"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    long long n;
    // The order of the tests matters: a[0] exists only once the count is right, and n has a value
    // only once ParseInt has succeeded.
    if (a.size() != 1 || !ParseInt(a[0], n) || n < 0) return "usage: frames N";
    r.RunFrames(int(n));
    return std::nullopt;
  };
  c["wait"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double s;
    if (a.size() != 1 || !ParseDouble(a[0], s) || s < 0) return "usage: wait SECONDS";
    r.RunSeconds(s);
    return std::nullopt;
  };
  // A saved key named in a scenario must be one of the game's keys, of the line's type, so a
  // typo fails the line rather than setting or reading a key nothing uses. A host given no
  // key rules (a bare test host) takes any name.
  auto savedKey = [](ScenarioRunner& r, const std::string& name, ProgressType type,
                     const char* line) -> Result {
    // The key is looked up by name first and its type is compared after that, so a key of the
    // other type gets its own message instead of being called unknown.
    const auto& rules = r.host().settings().progressRules;
    if (rules.empty()) return std::nullopt;
    for (auto& rule : rules)
      if (rule.name == name) {
        if (rule.type == type) return std::nullopt;
        return std::string(line) + ": " + name + " is " +
               (rule.type == ProgressType::Int ? "an int" : "a float") + " key";
      }
    return std::string(line) + ": the game saves no key called \"" + name + "\"";
  };
  c["set int"] = [savedKey](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    int32_t v;
    if (a.size() != 2) return "usage: set int KEY VALUE";
    // The key is checked before the value, so a line with both wrong reports the key.
    if (auto e = savedKey(r, a[0], ProgressType::Int, "set int")) return e;
    if (!ParseInt32(a[1], v)) return "set int: \"" + a[1] + "\" is not a whole number from -2147483648 to 2147483647";
    r.host().progress().SetInt(a[0], v);
    return std::nullopt;
  };
  c["set float"] = [savedKey](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double v;
    if (a.size() != 2 || !ParseDouble(a[1], v)) return "usage: set float KEY VALUE";
    if (auto e = savedKey(r, a[0], ProgressType::Float, "set float")) return e;
    // A finite double can still lie beyond the range of float, where the conversion below has no
    // defined result. FLT_MAX is about 3.4e38, so 1e39 is refused here.
    if (std::fabs(v) > FLT_MAX) return "set float: " + a[1] + " is too large for a float";
    r.host().progress().SetFloat(a[0], float(v));
    return std::nullopt;
  };
  c["expect int"] = [savedKey](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    int32_t v;
    if (a.size() != 2) return "usage: expect int KEY VALUE";
    if (auto e = savedKey(r, a[0], ProgressType::Int, "expect int")) return e;
    if (!ParseInt32(a[1], v)) return "expect int: \"" + a[1] + "\" is not a whole number from -2147483648 to 2147483647";
    int32_t got = r.host().progress().GetInt(a[0]);
    if (got != v) return a[0] + " reads " + std::to_string(got);
    return std::nullopt;
  };
  c["expect float"] = [savedKey](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double v;
    if (a.size() != 2 || !ParseDouble(a[1], v)) return "usage: expect float KEY VALUE";
    if (auto e = savedKey(r, a[0], ProgressType::Float, "expect float")) return e;
    float got = r.host().progress().GetFloat(a[0]);
    // The stored float is compared with a double, so equality would fail on rounding alone: 0.1 as
    // a float is off by about 1.5e-9, well inside the tolerance.
    if (std::fabs(got - v) > 1e-6) return a[0] + " reads " + Fmt(got);
    return std::nullopt;
  };
  c["expect nokey"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (auto e = NeedArgs(a, 1, "expect nokey KEY")) return e;
    if (r.host().progress().HasKey(a[0])) return a[0] + " was written";
    return std::nullopt;
  };
  // Leaves `arg` unset when the word is absent, which MatchingButtons reads as "whatever the
  // binding passes". A written "" does set it, to the empty string.
  auto pressArgs = [](const Args& a, size_t from, std::optional<std::string>& arg) {
    if (a.size() > from) arg = a[from];
  };
  c["press"] = [pressArgs](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (a.empty() || a.size() > 2) return "usage: press HANDLER [ARG]";
    std::optional<std::string> arg;
    pressArgs(a, 1, arg);
    // Tested before the search, so that a covered game is reported as such and the click is never
    // sent.
    if (r.host().Covered()) return "a full-screen ad covers the game";
    auto buttons = MatchingButtons(r.host(), a[0], arg);
    if (buttons.empty()) return "no active, interactable button for it";
    // Several matches fail the line and list the object paths, so that the author can add ARG to
    // tell them apart; picking the first would depend on the scene's object order.
    if (buttons.size() > 1) {
      std::string names;
      for (auto* b : buttons) names += " " + b->Path();
      return std::to_string(buttons.size()) + " buttons match:" + names;
    }
    r.host().ClickButton(buttons[0]->handle());
    return std::nullopt;
  };
  // Presses it when it is there (a tutorial that only a first run shows), else goes on.
  c["press-if"] = [pressArgs](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (a.empty() || a.size() > 2) return "usage: press-if HANDLER [ARG]";
    std::optional<std::string> arg;
    pressArgs(a, 1, arg);
    auto buttons = MatchingButtons(r.host(), a[0], arg);
    // Clicks only on exactly one match. No match and several matches both leave the line passing
    // without a click.
    if (buttons.size() == 1) r.host().ClickButton(buttons[0]->handle());
    return std::nullopt;
  };
  c["expect pressable"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    bool want;
    // The flag is always the last word, with the optional ARG between it and the handler: `expect
    // pressable H 3 true` has three words. The count is tested first because back() needs a
    // non-empty list.
    if (a.size() < 2 || a.size() > 3 || !ParseBool(a.back(), want))
      return "usage: expect pressable HANDLER [ARG] true|false";
    std::optional<std::string> arg;
    if (a.size() == 3) arg = a[1];
    bool got = !MatchingButtons(r.host(), a[0], arg).empty();
    if (got != want) return std::string(got ? "a button is pressable" : "no button is pressable");
    return std::nullopt;
  };
  // Builds both commands from one body. `want` is captured by value because the returned lambda
  // lives on in the command table after this function has returned.
  auto activeCmd = [](bool want) {
    return [want](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
      if (a.size() != 1) return std::string("usage: expect ") + (want ? "active" : "inactive") +
                                " CLASS.FIELD[INDEX]";
      SceneObject* o = nullptr;
      if (auto e = r.FindFieldObject(a[0], o)) return e;
      // FindFieldObject can succeed and still leave the object null, when the field exists but
      // what it refers to cannot be found. Each caller has to check for that separately.
      if (!o) return std::string("the field refers to no object");
      if (o->activeInHierarchy() != want)
        return o->Path() + (o->activeInHierarchy() ? " is active" : " is inactive");
      return std::nullopt;
    };
  };
  c["expect active"] = activeCmd(true);
  c["expect inactive"] = activeCmd(false);
  c["expect text"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (a.size() != 2) return "usage: expect text CLASS.FIELD \"TEXT\"";
    SceneObject* o = nullptr;
    if (auto e = r.FindFieldObject(a[0], o)) return e;
    auto* label = o ? o->Get<TextLabel>() : nullptr;
    if (!label) return "the field refers to no text label";
    // The match is exact, including case and blanks. A text with blanks has to be quoted to arrive
    // as a single word, or the count test above fails.
    if (label->text != a[1]) return "the text is \"" + label->text + "\"";
    return std::nullopt;
  };
  c["expect value"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double v;
    if (a.size() != 2 || !ParseDouble(a[1], v)) return "usage: expect value CLASS.FIELD V";
    SceneObject* o = nullptr;
    if (auto e = r.FindFieldObject(a[0], o)) return e;
    auto* s = o ? o->Get<Slider>() : nullptr;
    if (!s) return "the field refers to no slider";
    if (std::fabs(s->value - v) > 1e-6) return "the value is " + Fmt(s->value);
    return std::nullopt;
  };
  // Drags a slider to V as the player would (an inactive or locked one does not move).
  c["slide"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double v;
    if (a.size() != 2 || !ParseDouble(a[1], v)) return "usage: slide CLASS.FIELD V";
    SceneObject* o = nullptr;
    if (auto e = r.FindFieldObject(a[0], o)) return e;
    if (!o || !o->Get<Slider>()) return "the field refers to no slider";
    // The line passes whether or not the slider moved; follow it with `expect value` to check the
    // outcome.
    r.host().SetWidgetValue(o->handle(), float(v));
    return std::nullopt;
  };
  c["expect interactable"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    bool want;
    if (a.size() != 2 || !ParseBool(a[1], want))
      return "usage: expect interactable CLASS.FIELD[INDEX] true|false";
    SceneObject* o = nullptr;
    if (auto e = r.FindFieldObject(a[0], o)) return e;
    if (!o) return "the field refers to no object";
    bool got;
    // The first widget found decides, in the order button, slider, toggle. Each branch either sets
    // `got` or returns, so it is never read unset.
    if (auto* b = o->Get<Button>()) got = b->interactable;
    else if (auto* s = o->Get<Slider>()) got = s->interactable;
    else if (auto* t = o->Get<Toggle>()) got = t->interactable;
    else return o->Path() + " has no button";
    if (got != want) return o->Path() + (got ? " is interactable" : " is not interactable");
    return std::nullopt;
  };
  c["expect flag"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    bool want;
    if (a.size() != 2 || !ParseBool(a[1], want)) return "usage: expect flag CLASS.FLAG true|false";
    size_t dot = a[0].find('.');
    if (dot == std::string::npos) return "usage: expect flag CLASS.FLAG true|false";
    // The flag is static and is read through the script registry, so no instance of the class has
    // to be in the scene, unlike the commands that go through FindFieldObject.
    const ScriptInfo* info = ScriptRegistry::Find(a[0].substr(0, dot));
    if (!info) return "no script class " + a[0].substr(0, dot);
    auto* f = info->FindField(a[0].substr(dot + 1));
    if (!f || !f->staticFlag) return "no static flag " + a[0];
    if (*f->staticFlag != want) return a[0] + (*f->staticFlag ? " is true" : " is false");
    (void)r;
    return std::nullopt;
  };
  c["expect scene"] = [](ScenarioRunner& r, const Args&, const std::string& rest) -> Result {
    const std::string& got = r.host().scenes().ActiveSceneName();
    if (got != rest) return "the scene is \"" + got + "\"";
    return std::nullopt;
  };
  c["expect timescale"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double v;
    if (a.size() != 1 || !ParseDouble(a[0], v)) return "usage: expect timescale V";
    if (std::fabs(r.host().clock().timeScale - v) > 1e-6)
      return "the time scale is " + Fmt(r.host().clock().timeScale);
    return std::nullopt;
  };
  auto logCmd = [](bool want) {
    return [want](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
      if (a.size() != 1) return std::string("usage: expect log|nolog \"TEXT\"");
      bool got = false;
      // Looks for the text anywhere within a line, over everything logged since the runner was
      // made, not just since the previous command. `expect nolog` therefore fails on an old match
      // too.
      for (auto& l : r.logLines())
        if (l.find(a[0]) != std::string::npos) got = true;
      if (got != want) return std::string(got ? "it was logged" : "it was not logged");
      return std::nullopt;
    };
  };
  c["expect log"] = logCmd(true);
  c["expect nolog"] = logCmd(false);
  c["expect link"] = [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (auto e = NeedArgs(a, 1, "expect link \"URL\"")) return e;
    // The whole address has to match, not a part of it. On failure the message lists the links
    // that were opened, in order.
    for (auto& l : r.host().links().opened())
      if (l == a[0]) return std::nullopt;
    std::string seen;
    for (auto& l : r.host().links().opened()) seen += " " + l;
    return "links opened:" + (seen.empty() ? std::string(" none") : seen);
  };
}

// A quote is special only at the start of a word: `a "b c" d` gives a, b c and d, while `x"b c"`
// gives x"b and c". A quoted "" yields an empty word, which still counts as an argument.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace((unsigned char)text[i])) ++i;
    if (i >= text.size()) break;
    std::string w;
    if (text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') w += text[i++];
      // Steps over the closing quote. With an unclosed quote the word runs to the end of the text
      // and i ends one past its size, which the loop conditions, all `i < size`, tolerate.
      ++i;
    } else {
      while (i < text.size() && !std::isspace((unsigned char)text[i])) w += text[i++];
    }
    out.push_back(w);
  }
  return out;
}

// The name is compared with the resolved command, so a two-word command has to be given in full,
// as "set int".
void ScenarioRunner::RunBeforeBoot(const std::string& name) { beforeBoot_.insert(name); }

void ScenarioRunner::AddCommand(const std::string& name, Command command) {
  commands_[name] = std::move(command);
}

ScenarioRunner::ScenarioRunner(Host& host) : host_(host) {
  AddCoreCommands();
  // The listener holds `this`, so the destructor has to remove it, and the host has to outlive the
  // runner. The text is copied into a string because a string_view does not own its characters.
  listener_ = host_.log().AddListener(
      [this](LogLevel, std::string_view text) { logLines_.emplace_back(text); });
}

ScenarioRunner::~ScenarioRunner() { host_.log().RemoveListener(listener_); }

void ScenarioRunner::RunFrames(int n) { RunFrames(n, FrameInput{}); }

void ScenarioRunner::RunFrames(int n, const FrameInput& input) {
  // Both stop conditions are tested before each frame, so a quit or a stop cuts the remaining
  // frames short and later calls run none.
  for (int i = 0; i < n && !host_.quitRequested() && !stopped_; ++i) {
    host_.Frame(1.0f / 60, input);
    // Nothing clears this flag again: once the callback has returned false, Execute fails each
    // later line, also in a later Run on the same runner.
    if (afterFrame && !afterFrame()) stopped_ = true;
  }
}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s (0.6) is 1 and 0.005 s (0.3) is none.
void ScenarioRunner::RunSeconds(double s) { RunFrames(int(std::lround(s * 60))); }

bool ScenarioRunner::Split(const std::string& text, std::vector<Line>& out,
                           std::string& error) const {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, so the number in a FAIL message is the line's place
    // in the text.
    ++number;
    // getline strips only the '\n', so text with Windows line endings leaves a '\r' at the end.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string t = raw;
    size_t b = t.find_first_not_of(" \t");
    // '#' starts a comment only as the first non-blank character. Further along it belongs to the
    // line, as CLASS#N.FIELD needs.
    if (b == std::string::npos || t[b] == '#') continue;
    t = t.substr(b);
    while (!t.empty() && std::isspace((unsigned char)t.back())) t.pop_back();
    auto words = SplitWords(t);
    if (words.empty()) continue;  // only blanks that are not spaces or tabs ("\r\r", "\v")
    Line line{number, t, "", {}, ""};
    // Two-word commands first ("expect int"), then one-word ones.
    std::string two = words.size() >= 2 ? words[0] + " " + words[1] : "";
    size_t used;
    // `expect int coins 5` becomes the command "expect int" with the arguments coins and 5. If the
    // first two words are no command, the first is tried alone, so `frames 10` falls through to
    // "frames".
    if (!two.empty() && commands_.count(two)) {
      line.command = two;
      used = 2;
    } else if (commands_.count(words[0])) {
      line.command = words[0];
      used = 1;
    } else {
      error = "FAIL line " + std::to_string(number) + ": " + t + ": unknown command";
      return false;
    }
    line.args.assign(words.begin() + long(used), words.end());
    // The raw rest: after the command words, blanks inside kept.
    size_t pos = 0;
    // Walks past the command words in the trimmed line itself, since joining the split words again
    // would lose quotes and repeated blanks. For `scene  Main Menu`, pos stops at 5 and the rest
    // becomes "Main Menu" once its leading blanks are cut.
    for (size_t w = 0; w < used; ++w) {
      pos = t.find(words[w], pos) + words[w].size();
    }
    std::string rest = t.substr(pos);
    size_t rb = rest.find_first_not_of(" \t");
    line.rest = rb == std::string::npos ? "" : rest.substr(rb);
    out.push_back(std::move(line));
  }
  return true;
}

// Checks only that each line begins with a registered command; arguments are judged by the
// commands themselves when they run.
bool ScenarioRunner::Parse(const std::string& text, std::string& error) {
  std::vector<Line> lines;
  return Split(text, lines, error);
}

std::optional<std::string> ScenarioRunner::Execute(const Line& line) {
  // Only a quit with a non-zero exit code fails the line. After a quit with code 0, later lines
  // still execute and can check the final state, though RunFrames no longer advances.
  if (host_.quitRequested() && host_.exitCode() != 0) return "the game stopped";
  if (stopped_) return "the run was stopped";
  // at() finds an entry because Split accepted only names that are in the table.
  return commands_.at(line.command)(*this, line.args, line.rest);
}

int ScenarioRunner::Run(const std::string& text) {
  std::vector<Line> lines;
  std::string error;
  if (!Split(text, lines, error)) {
    lastOutput = error;
    std::puts(error.c_str());
    return 1;
  }
  for (auto& l : lines) {
    // Only the leading pre-boot lines run before the game starts. The same command further down,
    // after the boot, runs like any other.
    if (boot && !beforeBoot_.count(l.command)) {
      // Taken out and cleared before the call, so that the game is started once. The explicit
      // nullptr is needed because a moved-from std::function is left in an unspecified state.
      auto start = std::move(boot);
      boot = nullptr;
      if (!start()) {
        lastOutput = "FAIL line " + std::to_string(l.number) + ": " + l.text + ": the game did not start";
        std::puts(lastOutput.c_str());
        return 1;
      }
    }
    if (auto e = Execute(l)) {
      lastOutput = "FAIL line " + std::to_string(l.number) + ": " + l.text + ": " + *e;
      std::puts(lastOutput.c_str());
      return 1;
    }
  }
  // Reached with `boot` still set only when there were no lines or each was a pre-boot command;
  // the game is then started here, after them.
  if (boot) {
    auto start = std::move(boot);
    boot = nullptr;
    start();
  }
  // Counts the commands, not blank lines or comments. The text is stored even when `quiet`
  // suppresses the printing.
  lastOutput = "PASS " + std::to_string(lines.size()) + " lines";
  if (!quiet) std::puts(lastOutput.c_str());
  return 0;
}

int ScenarioRunner::RunFile(const std::string& path) {
  std::error_code ec;
  // On some platforms a folder opens as a stream and reads as empty, which would pass with 0
  // lines. The error_code overload does not throw: a missing path gives false and is reported by
  // the open below.
  if (std::filesystem::is_directory(path, ec)) {
    std::printf("FAIL line 0: %s: a folder, not a scenario file\n", path.c_str());
    return 2;
  }
  std::ifstream in(path);
  if (!in) {
    std::printf("FAIL line 0: %s: cannot read the scenario\n", path.c_str());
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Run(ss.str());
}

std::optional<std::string> ScenarioRunner::FindScript(const std::string& name, Behaviour*& script,
                                                      std::string& field) const {
  size_t dot = name.find('.');
  if (dot == std::string::npos) return "expected CLASS.FIELD";
  std::string cls = name.substr(0, dot);
  field = name.substr(dot + 1);
  // -1 means that no #N was given, which is different from #0: the first demands a single script
  // of the class, the second picks the first of several.
  int nth = -1;
  // Car#1.speed gives the class Car, the index 1 and the field speed; the count starts at 0.
  if (size_t hash = cls.find('#'); hash != std::string::npos) {
    long long n;
    if (!ParseInt(cls.substr(hash + 1), n) || n < 0) return "expected CLASS#N.FIELD";
    nth = int(n);
    cls = cls.substr(0, hash);
  }
  std::vector<Behaviour*> found = host_.ScriptsOf(cls);
  if (found.empty()) return "no " + cls + " in the scene";
  // Without #N a second script of the class is an error, so that a scenario does not depend
  // silently on which one is found first.
  if (nth < 0 && found.size() > 1)
    return "ambiguous: " + std::to_string(found.size()) + " scripts " + cls + ", use " + cls + "#N";
  if (nth >= int(found.size())) return "only " + std::to_string(found.size()) + " scripts " + cls;
  script = found[size_t(nth < 0 ? 0 : nth)];
  return std::nullopt;
}

std::optional<std::string> ScenarioRunner::FindFieldObject(const std::string& name,
                                                           SceneObject*& object) const {
  std::string s = name;
  size_t index = 0;
  if (size_t lb = s.find('['); lb != std::string::npos) {
    long long n;
    // The length leaves out both brackets: in Menu.stars[2], lb is 10 and the size 13, so one
    // character from position 11 is read, "2". The number must run right up to the closing bracket
    // at the end of the name.
    if (s.back() != ']' || !ParseInt(s.substr(lb + 1, s.size() - lb - 2), n) || n < 0)
      return "expected CLASS.FIELD[INDEX]";
    index = size_t(n);
    // The index is cut off before FindScript, which would otherwise take it as part of the field
    // name. A name without brackets keeps index 0.
    s = s.substr(0, lb);
  }
  Behaviour* b = nullptr;
  std::string field;
  if (auto e = FindScript(s, b, field)) return e;
  auto* f = b->info().FindField(field);
  if (!f) return "no field " + field + " in " + b->info().name;
  if (!f->objectAt) return field + " is not an object field";
  // An empty result means that the field has no entry at this index, which fails the line. An
  // entry whose object is not found is no error here and gives a null `object`.
  auto h = f->objectAt(*b, index);
  if (!h) return field + " has no entry " + std::to_string(index);
  object = host_.objects().Get(*h);
  return std::nullopt;
}

}  // namespace bp
