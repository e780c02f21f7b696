// The UI's font files, found through fontconfig wherever the system keeps its fonts: DejaVu
// Sans if it is there, else any sans-serif face with Latin letters in a format ImGui reads.
#pragma once

#include <string>

namespace bp {

struct UiFontFiles {
  std::string regular, bold;  // empty when no suitable font was found
  std::string family;         // what fontconfig picked, for the log
};

UiFontFiles FindUiFonts();

}  // namespace bp
