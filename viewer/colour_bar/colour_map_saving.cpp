/*
 * Derives a plain file name from a map's name and writes the map there as 1D text, reporting the
 * outcome under the plane's label.
 */
#include "viewer/colour_bar/colour_map_saving.h"

#include <cctype>

#include "surface/colour/colour_map_files.h"
#include "surface/log/printed_reports.h"

// "../my map" gives "_my_map.1D.cmap": both leading dots are dropped, the slash and the space
// become '_'. The limit of 100 is on the part before the ending.
std::string PLIV_CmapFileName(const char *map_name) {
  std::string s;
  for (const char *p = map_name != nullptr ? map_name : ""; *p != '\0' && s.size() < 100; ++p) {
    // std::isalnum is undefined for negative values, which a plain char above 127 can have.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (s.empty() && c == '.') continue;
    s += (std::isalnum(c) || c == '_' || c == '-' || c == '.') ? static_cast<char>(c) : '_';
  }
  if (s.empty()) s = "colormap";
  return s + ".1D.cmap";
}

bool PLIV_WriteCmapOfPlane(const PLIV_COLOR_MAP *CM, const char *plane_label, const char *dir) {
  static const char FuncName[] = {"PLIV_cmap_wid_input"};
  const char *label = plane_label != nullptr ? plane_label : "(null)";
  if (CM == nullptr) {
    PLIV_S_Err("Failed to write colmap %s\n", label);
    return false;
  }
  std::string path = PLIV_CmapFileName(CM->Name);
  if (dir != nullptr && *dir != '\0') path = std::string(dir) + "/" + path;
  if (!PLIV_Write_Color_Map_1D(CM, path.c_str())) {
    PLIV_S_Err("Failed to write colmap %s\n", label);
    return false;
  }
  PLIV_S_Note("Wrote colormap %s to file.\n", label);
  return true;
}
