// Data-range rows and automatic ranges of a colour plane.
#include "viewer/colour_panel/range_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "markup/ni_element.h"
#include "runtime/number_text.h"
#include "runtime/pliv_env.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_lookups.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"

namespace {

// Node count of the dataset's domain surface, -1 when it is not loaded.
int domain_node_count(PLIV_DSET *dset) {
  // MeshParent_idcode has precedence; domain_parent_idcode is read just when the first attribute
  // is absent.
  const char *id = dset->ngr ? NI_get_attribute(dset->ngr, "MeshParent_idcode") : nullptr;
  if (id == nullptr && dset->ngr) id = NI_get_attribute(dset->ngr, "domain_parent_idcode");
  if (id == nullptr) return -1;
  auto *SO = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv));
  return SO ? SO->N_Node : -1;
}

std::string node_text(PLIV_DSET *dset, int row, int N) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", PLIV_GetNodeIndex_FromNodeRow_s(dset, row, N));
  return buf;
}

// Decides an undecided automatic setting from the environment.
void decide(int *flag, const char *env) {
  // A flag of 0 or more is already settled. A negative one becomes 0 or 1 here, so the environment
  // is asked once per flag.
  if (*flag >= 0) return;
  const char *v = std::getenv(env);
  *flag = (v != nullptr && *v != '\0' && PLIV_isEnv(env, "YES")) ? 1 : 0;
}

// The comparison is exact and comes before the write, so setting (0, 5) over (0, 5) reports no
// change.
bool set_range(double r[2], double lo, double hi) {
  if (r[0] == lo && r[1] == hi) return false;
  r[0] = lo;
  r[1] = hi;
  return true;
}

}  // namespace

PLIV_DataRangeRow PLIV_DsetColumnRangeRow(PLIV_DSET *dset, int col) {
  PLIV_DataRangeRow R;
  int loc[2] = {-1, -1};
  // loc receives the rows of the minimum and the maximum, which node_text below turns into node
  // indices.
  if (dset == nullptr || !PLIV_GetDsetColRange(dset, col, R.range, loc)) {
    R.min = R.min_node = R.max = R.max_node = "???";
    return R;
  }
  R.ok = true;
  const int N = domain_node_count(dset);
  // The texts are made from values narrowed to float, while R.range keeps the full doubles.
  R.min = format_float_compact_width(7, static_cast<float>(R.range[0]));
  R.max = format_float_compact_width(7, static_cast<float>(R.range[1]));
  R.min_node = node_text(dset, loc[0], N);
  R.max_node = node_text(dset, loc[1], N);
  return R;
}

// A range of (-2, 5) has m = 5 and becomes (-5, 5); a second call finds it in place and returns
// false.
bool PLIV_SymmetriseIntRange(PLIV_HUEMARK_OPT *opt) {
  if (opt == nullptr) return false;
  const double m = std::fmax(std::fabs(opt->IntRange[0]), std::fabs(opt->IntRange[1]));
  return set_range(opt->IntRange, -m, m);
}

bool PLIV_ApplyAutoIntRange(PLIV_OVERLAYS *plane, const double *drange) {
  if (plane == nullptr || plane->OptScl == nullptr) return false;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  bool changed = false;
  if (O->AutoIntRange != 0) {
    // The target range (forced, else the data's, made symmetric when asked)
    // is formed first, so that a call with nothing new changes nothing.
    double r[2] = {O->IntRange[0], O->IntRange[1]};
    // One end other than 0 is enough to force the range: (0, 3) is taken as forced, and drange is
    // then ignored.
    if (plane->ForceIntRange[0] != 0.0 || plane->ForceIntRange[1] != 0.0)
      r[0] = plane->ForceIntRange[0], r[1] = plane->ForceIntRange[1];
    else if (drange)
      r[0] = drange[0], r[1] = drange[1];
    if (plane->SymIrange) {
      const double m = std::fmax(std::fabs(r[0]), std::fabs(r[1]));
      r[0] = -m, r[1] = m;
    }
    changed = set_range(O->IntRange, r[0], r[1]);
    // The decision comes after the range is set, so an undecided plane gets the automatic range
    // this once, even when the environment then makes it manual.
    decide(&O->AutoIntRange, "PLIV_Auto_I_Range");
  } else if (plane->SymIrange) {
    changed = PLIV_SymmetriseIntRange(O);
  }
  return changed;
}

bool PLIV_ApplyAutoBrtRange(PLIV_OVERLAYS *plane, const double *drange) {
  if (plane == nullptr || plane->OptScl == nullptr) return false;
  PLIV_HUEMARK_OPT *O = plane->OptScl;
  if (O->AutoBrtRange == 0) return false;
  // Without drange the range stays, but an undecided flag is still settled below.
  const bool changed = drange ? set_range(O->BrightRange, drange[0], drange[1]) : false;
  decide(&O->AutoBrtRange, "PLIV_Auto_B_Range");
  return changed;
}
