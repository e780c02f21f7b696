#include "engine/Log.hpp"

#include "engine/XdgPaths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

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
  if (echo_ && level >= echoLevel_) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
  if (file_) {
    // The file is read after the fact, so its lines carry the local time.
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " [" + LevelName(level) + "] ";
    line.append(text);
    line += '\n';
    // Rotate before a line that would take the file past its bound.
    if (maxBytes_ > 0 && size_ > 0 && size_ + long(line.size()) > maxBytes_) Rotate();
    if (file_) {
      size_ += long(std::fwrite(line.data(), 1, line.size(), file_));
      std::fflush(file_);
    }
  }
  // Copy so that a listener may remove itself while being called.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(level, text);
}

bool Log::OpenFile(const std::string& path) { return OpenRotatingFile(path, 0, 0); }

bool Log::OpenRotatingFile(const std::string& path, long maxBytes, int keep) {
  path_ = path;
  maxBytes_ = maxBytes;
  keep_ = std::max(keep, 0);
  if (!Reopen()) return false;
  if (maxBytes_ > 0 && size_ >= maxBytes_) Rotate();  // left over from an earlier run
  return file_ != nullptr;
}

bool Log::Reopen() {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) return false;
  std::fseek(file_, 0, SEEK_END);
  size_ = std::ftell(file_);
  if (size_ < 0) size_ = 0;
  return true;
}

// FILE.(keep-1) -> FILE.keep ... FILE -> FILE.1; the oldest falls off. With keep 0 the
// file simply starts again.
void Log::Rotate() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (keep_ == 0) {
    fs::remove(path_, ec);
  } else {
    fs::remove(path_ + "." + std::to_string(keep_), ec);
    for (int i = keep_ - 1; i >= 1; --i)
      fs::rename(path_ + "." + std::to_string(i), path_ + "." + std::to_string(i + 1), ec);
    fs::rename(path_, path_ + ".1", ec);
  }
  // A file that could not be moved aside starts again, so that it stays bounded.
  if (Reopen() && size_ > 0) {
    std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "w");
    size_ = 0;
  }
}

std::string Log::DefaultPath() {
  return XdgFile("XDG_STATE_HOME", ".local/state", "busparking.log");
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
