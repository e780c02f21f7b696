// A log for tests: echo off, every line kept with its level.
//   LogCapture capture(log)         listens from now until it goes
//   LogCapture errors(log, Error)   only lines at that level or above (warnings up, errors)
//   lines, texts                    what came, in order, with and without the level
//   Count(text), Has(fragment)      how often a whole line came; whether one holds a fragment
#pragma once

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.hpp"

namespace bp::test {

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const LogLine& l) {
    return os << Log::LevelName(l.level) << ": " << l.text;
  }
};

class LogCapture {
 public:
  explicit LogCapture(Log& log, LogLevel atLeast = LogLevel::Info) : log_(log) {
    log_.SetEcho(false);
    listener_ = log_.AddListener([this, atLeast](LogLevel level, std::string_view text) {
      if (level < atLeast) return;
      lines.push_back({level, std::string(text)});
      texts.emplace_back(text);
    });
  }
  ~LogCapture() { log_.RemoveListener(listener_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int Count(std::string_view text) const {
    return int(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.text == text; }));
  }
  bool Has(std::string_view fragment) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](auto& l) { return l.text.find(fragment) != std::string::npos; });
  }

  std::vector<LogLine> lines;
  std::vector<std::string> texts;

 private:
  Log& log_;
  int listener_ = 0;
};

}  // namespace bp::test
