/*
 * Checks a link, records it, then starts xdg-open if launching is enabled. Started processes are
 * kept by pid so that later calls can collect them.
 */
#include "engine/Links.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "engine/Log.hpp"

extern char** environ;

namespace bp {

bool Links::IsWebLink(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("https://") && !starts("http://")) return false;
  for (unsigned char c : url)
    if (std::iscntrl(c) || c == ' ') return false;
  return url.size() > 8;
}

bool Links::Open(const std::string& url) {
  if (!IsWebLink(url)) {
    log_.Warning("link not opened (only http and https links are): " + url);
    return false;
  }
  // Recorded before the launch check, so headless runs fill opened() too.
  opened_.push_back(url);
  log_.Info("open link " + url);
  if (!launch_) return true;
  // The URL is a single argument of xdg-open; no shell ever sees it.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log_.Warning("could not start xdg-open for " + url);
    return false;
  }
  children_.push_back(pid);
  // Reap finished launchers without blocking the frame.
  std::erase_if(children_, [](int p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  return true;
}

Links::~Links() {
  // WNOHANG keeps destruction from waiting on a launcher that is still running.
  for (int p : children_) waitpid(p, nullptr, WNOHANG);
}

}  // namespace bp
