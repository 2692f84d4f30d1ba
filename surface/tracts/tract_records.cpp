/*
 * Builds, frees, prints, measures and indexes a tree of tracts: a network owns its bundles, a
 * bundle owns its tracts, and a tract owns one flat x, y, z array. Appending tracts to a bundle
 * copies them, whereas adding a bundle to a network moves it. Point and tract totals are worked
 * out on demand and cached, and the append functions reset the caches of the object they change.
 * The index functions turn (point, tract, bundle) triples into network-wide numbers and back by
 * summing these counts, so code that edits tracts directly must ask for a recount before using
 * them.
 */
#include "surface/tracts/tract_records.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/records.h"
#include "dataset/template_spaces.h"
#include "markup/ni_rowtype.h"
#include "runtime/messages.h"

namespace {

// -1 means not yet defined. NI_tract_type stores the code here once and reuses it for the rest of
// the run.
int tract_rowtype = -1;
int tract_verb = 0;
int no_grid_warnings = 0;

// Grows a malloc'ed array to n entries of T; false (array unchanged) when
// memory runs out.
template <typename T>
bool grow(T *&arr, int n) {
  void *p = std::realloc(arr, sizeof(T) * static_cast<size_t>(n));
  if (p == nullptr) return false;
  arr = static_cast<T *>(p);
  return true;
}

int tract_points(const VANDREL_TRACT &t) { return t.N_coords / 3; }

// Index of tract t's first point within its bundle.
int first_point_in_bundle(const VANDREL_BUNDLE *b, int t) {
  // The table kept by AppCreateBundle answers at once. Without it the earlier tracts are summed:
  // after tracts of 4 and 7 points, tract 2 starts at 11.
  if (b->tract_first_point) return b->tract_first_point[t];
  int s = 0;
  for (int k = 0; k < t; ++k) s += tract_points(b->tracts[k]);
  return s;
}

}  // namespace

// A failed definition returns -2 but leaves the stored code at -1, so the next call tries again.
// In the type string, the float array takes its length from the second int, which is the number of
// floats rather than of points.
int NI_tract_type(void) {
  if (tract_rowtype == -1) {
    tract_rowtype = NI_rowtype_define("VANDREL_TRACT_DATUM", "int,int,float[#2]");
    if (tract_rowtype == -1) {
      ERROR_message("Failed to define ZARL tract type");
      return -2;
    }
  }
  return tract_rowtype;
}

int get_tract_verb(void) { return tract_verb; }
void set_tract_verb(int v) { tract_verb = v; }

// Copies rows N0 to N1 of pts, both ends included: 2 to 5 gives 4 points and 12 floats, while N1
// below N0 gives an empty tract. The grid only supplies the shift and is not kept. Free the result
// with Free_Tract and a count of 1.
VANDREL_TRACT *Create_Tract(int N0, int N1, float **pts, int id, THD_3DIM_DATASET *grid) {
  const THD_DATAXES *ax = grid ? grid->daxes : nullptr;
  if (grid) {
    // The shift below adds origins axis by axis without reordering, so any other axis orientation
    // is refused before memory is taken.
    if (ax == nullptr || ax->xxorient != 0 || ax->yyorient != 3 || ax->zzorient != 4) {
      ERROR_message("Only expecting RAI grids");
      return nullptr;
    }
  } else if (no_grid_warnings++ == 0) {
    WARNING_message("No grid, coordinates in UHU\nFurther messages muted\n");
  }
  const int np = N1 >= N0 ? N1 - N0 + 1 : 0;
  auto *tt = static_cast<VANDREL_TRACT *>(std::calloc(1, sizeof(VANDREL_TRACT)));
  if (tt == nullptr) {
    ERROR_message("Failed to allocate tract");
    return nullptr;
  }
  tt->id = id;
  tt->N_coords = np * 3;
  // The extra float keeps the request above zero bytes for an empty tract, so a null result can
  // only mean failure. Zeroed memory also gives a defined (0, 0, 0) to points whose row is null.
  tt->pts = static_cast<float *>(std::calloc(static_cast<size_t>(tt->N_coords) + 1, sizeof(float)));
  if (tt->pts == nullptr) {
    ERROR_message("Failed to allocate pts vector");
    std::free(tt);
    return nullptr;
  }
  if (pts == nullptr) return tt;
  for (int j = 0; j < np; ++j) {
    const float *p = pts[N0 + j];
    if (p == nullptr) continue;
    float *q = tt->pts + 3 * j;
    if (ax) {
      // Adds the grid origin and goes back half a voxel; the absolute value makes the sign of the
      // step irrelevant. With x = 10, origin -90 and step 2, the result is -80 - 1 = -81.
      q[0] = float(double(p[0] + ax->xxorg) - std::fabs(ax->xxdel) / 2.0);
      q[1] = float(double(p[1] + ax->yyorg) - std::fabs(ax->yydel) / 2.0);
      q[2] = float(double(p[2] + ax->zzorg) - std::fabs(ax->zzdel) / 2.0);
    } else {
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
  return tt;
}

// Appends deep copies, so the caller still owns tracts and may free them afterwards. The new
// tracts must not be taken from the bundle's own array, because growing it can move that array. A
// null bundle starts a new one, even with nothing to add.
VANDREL_BUNDLE *AppCreateBundle(VANDREL_BUNDLE *bundle, int n, const VANDREL_TRACT *tracts) {
  if (bundle == nullptr) {
    bundle = static_cast<VANDREL_BUNDLE *>(std::calloc(1, sizeof(VANDREL_BUNDLE)));
    if (bundle == nullptr) {
      ERROR_message("Failed to allocate bundle");
      return nullptr;
    }
  }
  bundle->N_points_cache = -1;
  if (n <= 0 || tracts == nullptr) return bundle;
  // Room grows in steps of 1000 until all n tracts fit: with 990 of 1000 slots used, adding 12
  // raises the capacity to 2000. The two arrays grow together because they share the tract index.
  if (bundle->N_alloc - bundle->N_tracts < n) {
    int na = bundle->N_alloc;
    while (na - bundle->N_tracts < n) na += 1000;
    if (!grow(bundle->tracts, na) || !grow(bundle->tract_first_point, na)) {
      ERROR_message("Failed to allocate room for %d tracts", na);
      return nullptr;
    }
    // Recorded only once both arrays have grown. If the second one fails, the old capacity still
    // holds for both.
    bundle->N_alloc = na;
  }
  for (int i = 0; i < n; ++i) {
    const int k = bundle->N_tracts;
    VANDREL_TRACT &dst = bundle->tracts[k];
    // A tract without a point array is stored as empty whatever its N_coords says, so later loops
    // never follow a count with no data behind it.
    const int nc = tracts[i].pts ? tracts[i].N_coords : 0;
    dst.id = tracts[i].id;
    dst.N_coords = nc;
    dst.pts = static_cast<float *>(std::malloc(sizeof(float) * (static_cast<size_t>(nc > 0 ? nc : 0) + 1)));
    if (dst.pts == nullptr) {
      ERROR_message("Failed to allocate points of tract %d", i);
      return nullptr;
    }
    if (nc > 0) std::memcpy(dst.pts, tracts[i].pts, sizeof(float) * static_cast<size_t>(nc));
    // Running sum of points: three tracts of 7 points start at 0, 7 and 14.
    bundle->tract_first_point[k] = k == 0 ? 0 : bundle->tract_first_point[k - 1] + bundle->tracts[k - 1].N_coords / 3;
    if (tract_verb >= 2 && i <= 2)
      std::fprintf(stderr, "AppCreateBundle %d , id %d, N_pts %d, pts %p\n", i, tracts[i].id, tracts[i].N_coords / 3,
                   static_cast<const void *>(tracts[i].pts));
    // Counted only when the slot is complete, so after a failed allocation the bundle holds whole
    // tracts and Free_Bundle never meets a half-filled one.
    bundle->N_tracts = k + 1;
  }
  return bundle;
}

// On success the network owns the bundle and the caller's pointer is set to null, which guards
// against a double free. On failure the pointer stays and the bundle is still the caller's.
VANDREL_NETWORK *AppAddBundleToNetwork(VANDREL_NETWORK *net, VANDREL_BUNDLE **bundle, int tag, int alt_tag,
                                       THD_3DIM_DATASET *grid, const char *ends) {
  if (bundle == nullptr || *bundle == nullptr) return nullptr;
  bool made = false;
  if (net) {
    // every total changes with the new bundle: the tract and length caches
    // are dropped too, or they would go on giving the old totals
    net->N_points_cache = -1;
    net->N_tracts_cache = -1;
    net->longest_tract_points = -1;
  } else {
    net = static_cast<VANDREL_NETWORK *>(std::calloc(1, sizeof(VANDREL_NETWORK)));
    if (net == nullptr) {
      ERROR_message("Failed to allocate network");
      return nullptr;
    }
    made = true;
    net->N_alloc = -1;
    net->N_points_cache = -1;
    net->N_tracts_cache = -1;
    net->longest_tract_points = -1;
    // The space name is taken only when the network is created; the grid passed with later bundles
    // is not looked at. It is cut to fit its field, and a grid without a space gives an empty
    // name.
    const char *space = grid ? THD_get_space(grid) : nullptr;
    std::snprintf(net->atlas_space, sizeof net->atlas_space, "%s", grid ? (space ? space : "") : "UNKNOWN");
  }
  if (net->N_alloc <= 0 || net->N_bundles >= net->N_alloc) {
    // A new network starts at -1, so the first block has 99 slots and the 100th bundle brings 199.
    // The bundles and their two tag arrays must keep the same length.
    const int na = net->N_alloc + 100;
    if (!grow(net->bundles, na) || !grow(net->bundle_tags, na) || !grow(net->bundle_alt_tags, na)) {
      ERROR_message("Failed to allocate room for %d bundles", na);
      // Only a network made in this call is freed. It has no bundles yet, so the caller's bundle
      // is not touched.
      if (made) Free_Network(net);
      return nullptr;
    }
    net->N_alloc = na;
  }
  VANDREL_BUNDLE *b = *bundle;
  if (ends) {
    char *e = static_cast<char *>(std::malloc(std::strlen(ends) + 1));
    // The old text is released only after the copy is made, so a failed allocation keeps it, and
    // ends may even be the bundle's own string.
    if (e) {
      std::strcpy(e, ends);
      std::free(b->ends);
      b->ends = e;
    }
  }
  net->bundles[net->N_bundles] = b;
  net->bundle_tags[net->N_bundles] = tag;
  net->bundle_alt_tags[net->N_bundles] = alt_tag;
  ++net->N_bundles;
  *bundle = nullptr;
  return net;
}

// Frees the array itself as well as the points, so tracts must be the start of an allocated array,
// not an element within a bundle.
void Free_Tract(VANDREL_TRACT *tracts, int n) {
  if (tracts == nullptr) return;
  for (int i = 0; i < n; ++i) std::free(tracts[i].pts);
  std::free(tracts);
}

void Free_Bundle(VANDREL_BUNDLE *bundle) {
  if (bundle == nullptr) return;
  // Goes by N_tracts, not N_alloc: the slots beyond it come from realloc and hold no valid
  // pointers.
  Free_Tract(bundle->tracts, bundle->N_tracts);
  std::free(bundle->tract_first_point);
  std::free(bundle->ends);
  std::free(bundle);
}

// The two datasets go with the network, as do all its bundles, so pointers to either are dead
// afterwards.
void Free_Network(VANDREL_NETWORK *net) {
  if (net == nullptr) return;
  THD_free_dataset(net->grid);  // no file is removed
  THD_free_dataset(net->FA);
  for (int i = 0; i < net->N_bundles && net->bundles; ++i) Free_Bundle(net->bundles[i]);
  std::free(net->bundles);
  std::free(net->bundle_tags);
  std::free(net->bundle_alt_tags);
  std::free(net);
}

void Show_Vandrel_Tract(const VANDREL_TRACT *tract, FILE *out, int detail) {
  if (out == nullptr) out = stderr;
  if (tract == nullptr) {
    std::fprintf(out, "NULL tt");
    return;
  }
  const int np = tract->N_coords / 3;
  std::fprintf(out, "  track id %d, Npts=%d\n", tract->id, np);
  int show = np;
  // Detail 0 shows at most five points, a positive detail at most that many, and a negative one
  // the whole tract. The limit is on floats, so 15 or more means at least five points.
  if (detail == 0)
    show = tract->N_coords > 14 ? 5 : np;
  else if (detail > 0)
    show = detail < np ? detail : np;
  if (tract->pts == nullptr) show = 0;
  for (int j = 0; j < show; ++j)
    std::fprintf(out, "   %f %f %f\n", tract->pts[3 * j], tract->pts[3 * j + 1], tract->pts[3 * j + 2]);
}

void Show_Vandrel_Bundle(const VANDREL_BUNDLE *bundle, FILE *out, int detail) {
  if (out == nullptr) out = stderr;
  if (bundle == nullptr) {
    std::fprintf(out, "NULL tb");
    return;
  }
  std::fprintf(out, "  Bundle has %d tracts, Ends %s\n", bundle->N_tracts, bundle->ends ? bundle->ends : "NULL");
  int show = bundle->N_tracts;
  if (detail == 0)
    show = show < 5 ? show : 5;
  else if (detail > 0 && detail < show)
    show = detail;
  // The same detail value limits both the number of tracts and the points of each.
  for (int k = 0; k < show; ++k) Show_Vandrel_Tract(bundle->tracts + k, out, detail);
}

void Show_Vandrel_Network(const VANDREL_NETWORK *net, FILE *out, int bundle_detail, int tract_detail) {
  if (out == nullptr) out = stderr;
  if (net == nullptr) {
    std::fprintf(out, "NULL net");
    return;
  }
  std::fprintf(out, "  Network has %d bundles\n", net->N_bundles);
  int show = net->N_bundles;
  if (bundle_detail == 0)
    show = show < 5 ? show : 5;
  else if (bundle_detail > 0 && bundle_detail < show)
    show = bundle_detail;
  for (int b = 0; b < show; ++b) Show_Vandrel_Bundle(net->bundles[b], out, tract_detail);
}

// Sums the straight distances between neighbouring points: (0,0,0), (3,4,0), (3,4,12) gives 5 + 12
// = 17. A single point has length 0, while a null tract gives -1.
float Tract_Length(const VANDREL_TRACT *tract) {
  if (tract == nullptr) return -1.0f;
  if (tract->N_coords < 6 || tract->pts == nullptr) return 0.0f;
  float len = 0.0f;
  const float *p = tract->pts;
  for (int j = 1; j < tract->N_coords / 3; ++j) {
    const float dx = p[3 * j] - p[3 * j - 3], dy = p[3 * j + 1] - p[3 * j - 2], dz = p[3 * j + 2] - p[3 * j - 1];
    const float d2 = dx * dx + dy * dy + dz * dz;
    len = float(double(len) + std::sqrt(double(d2)));
  }
  return len;
}

int Bundle_N_points(VANDREL_BUNDLE *bundle, bool recount) {
  if (bundle == nullptr) return -1;
  // Only a positive cache is used, so an empty bundle is counted anew each time, at little cost.
  if (!recount && bundle->N_points_cache > 0) return bundle->N_points_cache;
  // The sum is of floats, three times the points, and could pass the int range before the
  // division.
  long long nc = 0;
  for (int k = 0; k < bundle->N_tracts; ++k) nc += bundle->tracts[k].N_coords;
  bundle->N_points_cache = int(nc / 3);
  return bundle->N_points_cache;
}

int Network_N_points(VANDREL_NETWORK *net, bool recount) {
  if (net == nullptr) return -1;
  if (!recount && net->N_points_cache > 0) return net->N_points_cache;
  long long nc = 0;
  for (int b = 0; b < net->N_bundles; ++b) {
    VANDREL_BUNDLE *bb = net->bundles[b];
    if (bb == nullptr) continue;
    // Recounting each bundle here also refreshes its own cache, which the index functions rely on.
    Bundle_N_points(bb, true);
    for (int k = 0; k < bb->N_tracts; ++k) nc += bb->tracts[k].N_coords;
  }
  net->N_points_cache = int(nc / 3);
  return net->N_points_cache;
}

int Network_N_tracts(VANDREL_NETWORK *net, bool recount) {
  if (net == nullptr) return -1;
  if (!recount && net->N_tracts_cache > 0) return net->N_tracts_cache;
  int n = 0;
  for (int b = 0; b < net->N_bundles; ++b)
    if (net->bundles[b]) n += net->bundles[b]->N_tracts;
  net->N_tracts_cache = n;
  return n;
}

int Network_N_bundles(const VANDREL_NETWORK *net) { return net ? net->N_bundles : -1; }

// Finds the tract with the most points, not the greatest distance. The strict comparison keeps the
// first of equals, and the position is cached with the size. With no tracts the result is 0 and
// the position fields are not updated.
int Network_Max_tract_length(VANDREL_NETWORK *net, bool recount, int *tract, int *bundle) {
  if (net == nullptr) return -1;
  if (recount || net->longest_tract_points <= 0) {
    int best = -1;
    for (int b = 0; b < net->N_bundles; ++b) {
      const VANDREL_BUNDLE *bb = net->bundles[b];
      if (bb == nullptr) continue;
      for (int k = 0; k < bb->N_tracts; ++k)
        if (bb->tracts[k].N_coords > best) {
          best = bb->tracts[k].N_coords;
          net->longest_tract_index = k;
          net->longest_tract_bundle = b;
        }
    }
    net->longest_tract_points = best > 0 ? best / 3 : 0;
  }
  if (tract) *tract = net->longest_tract_index;
  if (bundle) *bundle = net->longest_tract_bundle;
  return net->longest_tract_points;
}

// Adds the points of all earlier bundles, those of earlier tracts in the bundle, and p. With 12
// tracts of 7 points in bundle 0 and 2 tracts of 3 in bundle 1, point 1 of tract 1 of bundle 1 is
// 84 + 3 + 1 = 88.
int Network_PTB_to_1P(VANDREL_NETWORK *net, int p, int t, int b) {
  if (net == nullptr || p < 0 || t < 0 || b < 0 || b >= net->N_bundles) return -1;
  VANDREL_BUNDLE *bb = net->bundles[b];
  // Widening to long long keeps 3 * p from overflowing for a large p.
  if (bb == nullptr || t >= bb->N_tracts || 3LL * p >= bb->tracts[t].N_coords) return -1;
  long long s = 0;
  for (int i = 0; i < b; ++i) s += Bundle_N_points(net->bundles[i], false);
  return int(s + first_point_in_bundle(bb, t) + p);
}

int Network_TB_to_1T(const VANDREL_NETWORK *net, int t, int b) {
  if (net == nullptr || t < 0 || b < 0 || b >= net->N_bundles) return -1;
  if (net->bundles[b] == nullptr || t >= net->bundles[b]->N_tracts) return -1;
  int s = 0;
  for (int i = 0; i < b; ++i)
    if (net->bundles[i]) s += net->bundles[i]->N_tracts;
  return s + t;
}

// Takes whole bundles off T until it falls inside one. With bundles of 12 and 2 tracts, T = 13
// gives tract 1 of bundle 1. last_point is filled only when first_point is asked for too, and a
// number past the end returns -1 with the outputs untouched.
int Network_1T_to_TB(VANDREL_NETWORK *net, int T, int *t, int *b, int *first_point, int *last_point) {
  if (net == nullptr || T < 0) return -1;
  for (int i = 0; i < net->N_bundles; ++i) {
    const VANDREL_BUNDLE *bb = net->bundles[i];
    const int nt = bb ? bb->N_tracts : 0;
    if (T >= nt) {
      T -= nt;
      continue;
    }
    if (t) *t = T;
    if (b) *b = i;
    if (first_point) {
      *first_point = Network_PTB_to_1P(net, 0, T, i);
      if (last_point) *last_point = *first_point + bb->tracts[T].N_coords / 3 - 1;
    }
    return 1;
  }
  return -1;
}

int Network_1B_to_1P(VANDREL_NETWORK *net, int b, int *last_point) {
  if (net == nullptr || b < 0 || b >= net->N_bundles) return -1;
  int s = 0;
  for (int i = 0; i < b; ++i) s += Bundle_N_points(net->bundles[i], false);
  // The last point is included in the range: a bundle of 6 points starting at 84 ends at 89. An
  // empty bundle ends one before its start.
  if (last_point) *last_point = s + Bundle_N_points(net->bundles[b], false) - 1;
  return s;
}

// Undoes Network_PTB_to_1P: 88 less the 84 points of bundle 0 leaves 4, less the 3 of tract 0
// leaves point 1 of tract 1, and T becomes 12 + 1 = 13. p, t and b must not be null, while T may
// be. Failure is 0 here, not -1.
int Network_1P_to_PTB(VANDREL_NETWORK *net, int P, int *p, int *t, int *b, int *T) {
  if (net == nullptr || P < 0) return 0;
  int ntr = 0;
  for (int i = 0; i < net->N_bundles; ++i) {
    VANDREL_BUNDLE *bb = net->bundles[i];
    if (bb == nullptr) continue;
    const int np = Bundle_N_points(bb, false);
    if (P >= np) {
      P -= np;
      ntr += bb->N_tracts;
      continue;
    }
    for (int k = 0; k < bb->N_tracts; ++k) {
      const int tp = bb->tracts[k].N_coords / 3;
      if (P >= tp) {
        P -= tp;
        continue;
      }
      *p = P;
      *t = k;
      *b = i;
      if (T) *T = ntr + k;
      return 1;
    }
    // Reached when the bundle's cached total exceeds the points its tracts now hold, as after a
    // direct edit without a recount.
    return 0;
  }
  return 0;
}
