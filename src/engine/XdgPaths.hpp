// Where the game keeps its files, after the XDG base directory rules: the folder named by the
// variable when it holds an absolute path, else the fallback under the home folder.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bp {

// e.g. XdgFile("XDG_DATA_HOME", ".local/share", "progress.db")
//   -> $XDG_DATA_HOME/busparking/progress.db or ~/.local/share/busparking/progress.db
inline std::string XdgFile(const char* variable, const char* homeFallback, const char* file) {
  const char* xdg = std::getenv(variable);
  std::string dir;
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    dir = std::string(home && *home ? home : ".") + "/" + homeFallback;
  }
  return dir + "/busparking/" + file;
}

}  // namespace bp
