/*
 * Asks fontconfig for a regular and a bold face using one configuration loaded for the purpose and
 * destroyed afterwards. Match walks the candidates from best to worst and takes the first that
 * Usable accepts. Results are copied into strings before the patterns that own them are freed.
 */
#include "frontend/SystemFonts.hpp"

#include <fontconfig/fontconfig.h>

#include <cstring>

namespace bp {

namespace {

// A face ImGui's rasteriser reads that draws the letters of the game's texts.
bool Usable(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
       std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0))
    return false;
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  // 0xE9 is e with an acute accent; it stands for the accented letters, which a face with plain
  // ASCII alone would lack.
  for (FcChar32 c : {FcChar32('A'), FcChar32('z'), FcChar32('0'), FcChar32(0xE9)})
    if (!FcCharSetHasChar(chars, c)) return false;
  return true;
}

// The best match for a family and weight; fontconfig falls back through its own aliases
// (sans-serif) when the family is not installed.
std::string Match(FcConfig* config, const char* family, int weight, std::string* picked) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
  // Both substitutions must precede the sort, which expects a pattern with the configuration's
  // rules and the defaults filled in.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  std::string file;
  FcResult result = FcResultNoMatch;
  // FcFalse keeps candidates that add no new characters, so a usable face is not trimmed away
  // behind an unusable one.
  if (FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
    for (int i = 0; i < fonts->nfont && file.empty(); ++i) {
      // The prepared pattern is a new one owned here, so it is destroyed on every turn, whether
      // accepted or not.
      FcPattern* font = FcFontRenderPrepare(config, pattern, fonts->fonts[i]);
      FcChar8* path = nullptr;
      if (font && Usable(font) && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        FcChar8* name = nullptr;
        if (picked && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
          *picked = reinterpret_cast<const char*>(name);
      }
      if (font) FcPatternDestroy(font);
    }
    FcFontSetDestroy(fonts);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

UiFontFiles FindUiFonts() {
  UiFontFiles out;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return out;
  out.regular = Match(config, "DejaVu Sans", FC_WEIGHT_REGULAR, &out.family);
  out.bold = Match(config, "DejaVu Sans", FC_WEIGHT_BOLD, nullptr);
  // Bold text then still has a face; bold ends up empty only when regular is empty too.
  if (out.bold.empty()) out.bold = out.regular;
  FcConfigDestroy(config);
  return out;
}

}  // namespace bp
