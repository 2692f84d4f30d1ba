/*
 * Keeps the process-wide search limits and fills, names and carries coordinates. A limit starts
 * negative, is read from the environment when first needed, and is then held until a setter
 * changes it. A coordinate carries its space name and orientation with it, and later searches
 * refuse it when these do not fit. transform_atlas_coords moves one point into several spaces
 * through transform chains, which the report uses to list the focus point.
 */
#include "atlas/where_am_i_coords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/space_chain.h"
#include "atlas/xform_apply.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int wami_max_find = -1;
float wami_max_search_rad = -1.0f;
float wami_prob_min = -1.0f;
int wami_no_regions_quiet = 0;

}  // namespace

int wami_env_max_find(void) {
  const char* v = std::getenv("ORNU_WHEREAMI_MAX_FIND");
  return v ? (int)std::strtol(v, nullptr, 10) : 9;
}

// Zero or a negative n brings back the environment's value, or 9 when the variable is unset.
void set_wami_max_find(int n) { wami_max_find = n > 0 ? n : wami_env_max_find(); }

int get_wami_max_find(void) {
  if (wami_max_find < 0) set_wami_max_find(0);
  return wami_max_find;
}

float wami_env_max_search_rad(void) {
  const char* v = std::getenv("ORNU_WHEREAMI_MAX_SEARCH_RAD");
  if (!v) return 7.5f;
  float r = (float)std::strtod(v, nullptr);
  if (r > 9.5f) {
    WARNING_message(
        "Maximum search radius cannot exceed 9.5. \nComplain to authors if you really need this "
        "changed.\nClipping search radius to 9.5\n");
    return 9.5f;
  }
  return r;
}

void set_wami_max_search_rad(float r) {
  if (r > 9.5f) {
    WARNING_message("Maximum search radius cannot exceed 9.5");
    wami_max_search_rad = 9.5f;
  } else if (r > 0.0f) {
    wami_max_search_rad = r;
  } else {
    wami_max_search_rad = wami_env_max_search_rad();
  }
}

float get_wami_max_search_rad(void) {
  if (wami_max_search_rad < 0.0f) set_wami_max_search_rad(0.0f);
  return wami_max_search_rad;
}

float get_wami_prob_min(void) {
  if (wami_prob_min > 0.0f) return wami_prob_min;
  float p = (float)ORNU_numenv_def("ORNU_WHEREAMI_PROB_MIN", 1e-10);
  // The negated comparison also replaces a NaN. The minimum has to stay above 0, because 0 or less
  // means unset to this getter.
  if (!(p > 0.0f)) p = 1e-10f;
  wami_prob_min = p;
  return p;
}

// Zero, a negative value or one above 1 is ignored without a message, and the old minimum stays.
void set_wami_prob_min(float p) {
  if (p > 0.0f && p <= 1.0f) wami_prob_min = p;
}

float wami_prob_scale(void) { return 250.0f; }

int is_probabilistic_atlas(ATLAS* atlas) {
  if (!atlas || !atlas->adh) return 0;
  if (atlas_debug_level())
    WARNING_message("Checking for probabilistic atlas probkey and apl2 pointer (%f, %p)", (double)atlas->adh->probkey,
                    (void*)atlas->adh->apl2);
  return atlas->adh->probkey == 0 ? 1 : 0;
}

// Takes the text between the first two double quotes of the variable, the rest after a lone quote
// mark, or the whole value when it has none: 1 "Some Atlas" 5 gives Some Atlas.
const char* wami_default_atlas_name(void) {
  static std::string held;
  const char* v = std::getenv("ORNU_ATLAS_COLORS");
  if (!v) return "Julich_MNI2009c_v3.1";
  const char* q1 = std::strchr(v, '"');
  if (!q1) return v;
  const char* q2 = std::strchr(q1 + 1, '"');
  if (!q2) return q1 + 1;
  // kept here: a new text would be the caller's only for a quoted name, so a caller that releases the result
  // would free the literal or the environment's value, and one that does not would leak a text each call
  held.assign(q1 + 1, (size_t)(q2 - q1 - 1));
  return held.c_str();
}

namespace {

bool store_space_name(ATLAS_COORD* ac, const char* nm) {
  if (!nm) {
    ERROR_message("Bad space name of >>%s<<", "NULL");
    return false;
  }
  // 63 characters is the longest name accepted, which leaves room for the closing zero in the 64
  // bytes copied. A refused name leaves the old one in place.
  if (std::strlen(nm) >= 64) {
    ERROR_message("Bad space name of >>%s<<", nm);
    return false;
  }
  std::memset(ac->space_name, 0, sizeof ac->space_name);
  std::strncpy(ac->space_name, nm, 64);
  return true;
}

}  // namespace

int XYZ_to_AtlasCoord(const char* orcode, const char* spacename, ATLAS_COORD* ac, float x, float y, float z) {
  if (!ac) return 0;
  ac->x = x;
  ac->y = y;
  ac->z = z;
  if (orcode) {
    std::snprintf(ac->orcode, sizeof ac->orcode, "%.3s", orcode);
  } else {
    std::snprintf(ac->orcode, sizeof ac->orcode, "RAI");
  }
  const char* nm = (spacename && *spacename) ? spacename : wami_default_atlas_name();
  store_space_name(ac, nm);
  return 1;
}

// Unlike XYZ_to_AtlasCoord this has no default name: null fails and returns 0.
int set_coord_space_name(ATLAS_COORD* ac, const char* spacename) {
  if (!ac) return 0;
  return store_space_name(ac, spacename) ? 1 : 0;
}

int is_coord_space_named(const char* name, ATLAS_COORD ac) {
  if (!ac.space_name[0] || !name) return 0;
  return std::strcmp(ac.space_name, name) == 0 ? 1 : 0;
}

// acl needs room for N_out_spaces entries; entry i belongs to out_spaces[i].
int transform_atlas_coords(ATLAS_COORD ac, char** out_spaces, int N_out_spaces, ATLAS_COORD* acl,
                           const char* orcode) {
  ENTRY("transform_atlas_coords");
  if (!out_spaces || !acl) RETURN(0);
  if (std::strncmp(ac.orcode, "RAI", 3)) {
    ERROR_message("AC orientation (%s) not RAI\nNeed a function to turn ac to RAI ", ac.orcode);
    RETURN(0);
  }
  if (!orcode || std::strncmp(orcode, "RAI", 3)) {
    ERROR_message("Output orientation (%s) not RAI\nNeed a function to go from RAI to desired output orientation ",
                  orcode ? orcode : "NULL");
    RETURN(0);
  }
  for (int i = 0; i < N_out_spaces; ++i) {
    ATLAS_XFORM_LIST* xfl = space_transform_chain(ac.space_name, out_spaces[i], 0);
    if (xfl) {
      ATLAS_XFORM_LIST* cxfl = compact_transform_chain(xfl);
      float x = 0, y = 0, z = 0;
      chain_xform_point(cxfl, &x, &y, &z, ac.x, ac.y, ac.z);
      XYZ_to_AtlasCoord("RAI", out_spaces[i], acl + i, x, y, z);
      free_xform_list(xfl);
      free_xform_list(cxfl);
    } else {
      if (atlas_debug_level()) INFO_message("no route from %s to %s", ac.space_name, out_spaces[i]);
      // A space without a route still fills its entry, which keeps the indexes aligned; the
      // report's focus point block drops the name Unknown.
      XYZ_to_AtlasCoord("RAI", "Unknown", acl + i, 0, 0, 0);
    }
  }
  RETURN(1);
}

void set_wami_no_regions_quiet(int v) { wami_no_regions_quiet = v; }
int get_wami_no_regions_quiet(void) { return wami_no_regions_quiet; }
