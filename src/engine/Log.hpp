// The host's log: info, warning and error lines to stderr, an optional file, and any
// number of listeners (tests and scenarios capture lines through one). The file may be
// rotated: past a size it becomes FILE.1 (FILE.1 becomes FILE.2 ...), keeping a few.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  void Info(std::string_view text) { Write(LogLevel::Info, text); }       // an ordinary event
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); } // something odd, handled
  void Error(std::string_view text) { Write(LogLevel::Error, text); }     // something failed
  void Write(LogLevel level, std::string_view text);

  void SetEcho(bool toStderr) { echo_ = toStderr; }  // print lines to stderr (default on)
  // Print only lines of this level and above to stderr; the file and listeners get all.
  void SetEchoLevel(LogLevel lowest) { echoLevel_ = lowest; }
  bool OpenFile(const std::string& path);            // also append lines to this file
  // As OpenFile, and rotate the file whenever it reaches maxBytes, keeping `keep` old ones.
  bool OpenRotatingFile(const std::string& path, long maxBytes, int keep);
  int AddListener(Listener listener);                // returns an id for RemoveListener
  void RemoveListener(int id);

  static const char* LevelName(LogLevel level);
  // $XDG_STATE_HOME/busparking/busparking.log, else ~/.local/state/busparking/busparking.log.
  static std::string DefaultPath();

 private:
  bool echo_ = true;
  LogLevel echoLevel_ = LogLevel::Info;
  std::FILE* file_ = nullptr;
  std::string path_;
  long maxBytes_ = 0;  // 0: the file grows without rotation
  int keep_ = 0;
  long size_ = 0;      // bytes in the open file
  bool Reopen();
  void Rotate();
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;

 public:
  Log() = default;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  ~Log();
};

}  // namespace bp
