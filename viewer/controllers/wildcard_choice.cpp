/*
 * Chooses a default pattern and a left and right variable name from the file kind, then lets the
 * variable for the surface's own side replace the default.
 */
#include "viewer/controllers/wildcard_choice.h"

#include <cstdio>
#include <cstdlib>

bool PLIV_WildcardChoice(int kind, const PLIV_SurfaceObject *SO, char filter[64]) {
  if (SO == nullptr || filter == nullptr) return false;
  const char *def = "*", *left = "PLIV_LEFT_FILE_OTHER_IDENTIFIER", *right = "PLIV_RIGHT_FILE_OTHER_IDENTIFIER";
  if (kind == PLIV_WILDCARD_DSET) {
    def = "*.dset";
    left = "PLIV_LEFT_FILE_DSET_IDENTIFIER";
    right = "PLIV_RIGHT_FILE_DSET_IDENTIFIER";
  } else if (kind == PLIV_WILDCARD_ROI) {
    def = "*.roi";
    left = "PLIV_LEFT_FILE_ROI_IDENTIFIER";
    right = "PLIV_RIGHT_FILE_ROI_IDENTIFIER";
  }
  const char *value = def;
  const char *l = std::getenv(left), *r = std::getenv(right);
  // Sides other than left and right match neither test and keep the default, whatever the
  // environment holds.
  if (SO->Side == PLIV_LEFT && l != nullptr) value = l;
  if (SO->Side == PLIV_RIGHT && r != nullptr) value = r;
  std::snprintf(filter, 64, "%s", value);
  return true;
}
