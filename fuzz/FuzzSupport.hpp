// Shared by the fuzz targets: a private scratch folder, a quiet log, one host for every input,
// a scratch scene per input, and a failure that libFuzzer reports with the input that caused it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Host.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace bp::fuzz {

// A folder of this process's own under the temp folder, removed however the process ends (a
// finding's abort, a timeout, a kill included): a watcher process holds the read end of a pipe
// whose write end only this process holds, and removes the folder when the pipe closes.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    // In memory where the system offers it: the scene targets write every input to a file.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "bpfuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::perror("pipe");
      std::abort();
    }
    pid_t watcher = fork();
    if (watcher == 0) {
      // Only async-signal-safe calls here: the fuzzer may have threads.
      close(fds[1]);
      setpgid(0, 0);  // a Ctrl-C to the fuzzer's group must not end the watcher first
      char byte;
      while (read(fds[0], &byte, 1) < 0 && errno == EINTR) {
      }
      execl("/bin/rm", "rm", "-rf", tmpl.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);  // fds[1] stays open, unused, until this process ends
    return std::filesystem::path(tmpl);
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// A log that prints nothing and keeps the error lines of one input.
struct QuietLog {
  Log log;
  std::vector<std::string> errors;
  QuietLog() {
    log.SetEcho(false);
    log.AddListener([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors.emplace_back(text);
    });
  }
  bool Logged(std::string_view part) const {
    for (auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
};

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

// One host for every input (a new one costs milliseconds), on the given assets, without ads.
inline Host& SharedHost(const std::filesystem::path& assets, Log& log) {
  static Host host(
      [&] {
        HostSettings settings;
        settings.assetsDir = assets.string();
        settings.ads = false;
        return settings;
      }(),
      log);
  return host;
}

// An empty scene for one input; the objects the input built go again with it.
struct ScratchScene {
  Host& host;
  Scene scene;
  explicit ScratchScene(Host& h) : host(h) {
    static int nextId = 1000;
    scene.id = ++nextId;
    scene.name = "Fuzz";
  }
  ~ScratchScene() {
    std::vector<SceneObject*> built;
    host.objects().ForEach([&](SceneObject& o) {
      if (o.sceneId() == scene.id) built.push_back(&o);
    });
    host.DiscardObjects(built);
    host.objects().CompactOrder();
  }
};

}  // namespace bp::fuzz
