/*
 * Passes each message to stderr if echo is on, to the log file if one is open, and then to the
 * listeners in the order they were added.
 */
#include "platform/Log.hpp"

#include <algorithm>

namespace bp {

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
  if (file_) {
    std::fprintf(file_, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
    // Flushed per line so that the text written so far survives a crash.
    std::fflush(file_);
  }
  // Copy so that a listener may remove itself while being called.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(level, text);
}

bool Log::OpenFile(const std::string& path) {
  if (file_) std::fclose(file_);
  // Appends to an existing file; if opening fails, file_ is null and Write skips it.
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

int Log::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Log::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

Log::~Log() {
  if (file_) std::fclose(file_);
}

}  // namespace bp
