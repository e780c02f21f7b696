// Opening web links: only http and https, handed to xdg-open as one argument (no shell).
// Headless runs only log them.
#pragma once

#include <string>
#include <vector>

namespace bp {

class Log;

class Links {
 public:
  Links(Log& log, bool launch) : log_(log), launch_(launch) {}
  ~Links();
  bool Open(const std::string& url);            // false (and a warning) for any other scheme
  const std::vector<std::string>& opened() const { return opened_; }
  static bool IsWebLink(const std::string& url);

 private:
  Log& log_;
  bool launch_;
  std::vector<std::string> opened_;
  std::vector<int> children_;  // xdg-open processes not yet reaped
};

}  // namespace bp
