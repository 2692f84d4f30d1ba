/*
 * Builds the ball of offsets and the focus voxel that a region search starts from, gathers the
 * codes met, and turns them into labelled zones of an atlas query. A search walks the offsets
 * nearest first, asks has() before add() so that a code is listed once, sorts the finds, then
 * takes each code through wami_code_label and wami_add_label. The two vectors of WAMI_FINDS run in
 * parallel and must be changed together.
 */
#include "atlas/where_am_i_search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/atlas_labels.h"
#include "atlas/atlas_load.h"
#include "atlas/web_queries.h"
#include "dataset/editing/clusters.h"
#include "dataset/coordinates.h"
#include "dataset/dataset.h"
#include "runtime/messages.h"

KDX_CLUSTER* wami_build_search_mask(float rad) {
  KDX_CLUSTER* cl = KDX_build_mask(1.0f, 1.0f, 1.0f, rad);
  if (!cl) return nullptr;
  for (int n = 0; n < cl->num_points; ++n) {
    float d2 = (float)(cl->i[n] * cl->i[n] + cl->j[n] * cl->j[n] + cl->k[n] * cl->k[n]);
    // Distances become whole numbers because the search uses them as zone levels: offset (1,1,0)
    // has root 1.41 and counts as 1, while (1,1,1) has 1.73 and counts as 2.
    cl->mag[n] = std::round(std::sqrt(d2));
  }
  KDX_sort_cluster(cl);
  return cl;
}

int wami_focus_voxel(THD_3DIM_DATASET* dset, float x, float y, float z, int* i, int* j, int* k) {
  THD_fvec3 dv = {{x, y, z}};
  THD_fvec3 mv = THD_dicomm_to_3dmm(dset, dv);
  THD_ivec3 iv = THD_3dmm_to_3dind(dset, mv);
  int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = dset->daxes->nzz;
  int ii = iv.ijk[0], jj = iv.ijk[1], kk = iv.ijk[2];
  // A point outside the grid takes the nearest edge voxel, so the index returned below can be read
  // without a further check; with nx 100, an ii of 120 becomes 99.
  ii = ii < 0 ? 0 : (ii >= nx ? nx - 1 : ii);
  jj = jj < 0 ? 0 : (jj >= ny ? ny - 1 : jj);
  kk = kk < 0 ? 0 : (kk >= nz ? nz - 1 : kk);
  *i = ii;
  *j = jj;
  *k = kk;
  // x runs fastest: in a 10 by 10 by 10 grid, voxel (2,3,4) has index 2 + 30 + 400 = 432.
  return ii + jj * nx + kk * nx * ny;
}

bool WAMI_FINDS::has(int v) const {
  for (int c : code)
    if (c == v) return true;
  return false;
}

void WAMI_FINDS::add(int v, int d) {
  code.push_back(v);
  dist.push_back(d);
  if (atlas_debug_level() >= 2)
    std::fprintf(stderr, "Adding b_find[%d]=%d rr_find[%d]=%d\n", (int)code.size() - 1, v, (int)code.size() - 1, d);
}

void WAMI_FINDS::sort_by_distance() {
  if (code.size() < 2) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t n = 0; n + 1 < code.size(); ++n) {
      if (dist[n] > dist[n + 1]) {
        std::swap(dist[n], dist[n + 1]);
        // The code moves with its distance, or entry n would pair one region with another's
        // distance.
        std::swap(code[n], code[n + 1]);
        swapped = true;
      }
    }
  }
}

char* wami_code_label(ATLAS* atlas, int c, float x) {
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  if (!adh || !adh->apl2) return nullptr;
  for (int n = 0; n < adh->apl2->n_points; ++n) {
    ATLAS_POINT* pt = adh->apl2->points + n;
    if (pt->val != c) continue;
    if (adh->lr_shared_keys) {
      char side = (x < 0.0f) ? 'R' : 'L';
      return AddLeftRight(NoLeftRight(pt->name), side);
    }
    return Atlas_Point_Label(pt);
  }
  return nullptr;
}

ATLAS_QUERY* wami_add_label(ATLAS_QUERY* wami, ATLAS* atlas, int level, const char* label, int code, float prob,
                            float within, bool with_pages, bool tell_added) {
  if (!wami) wami = Add_To_Atlas_Query(nullptr, nullptr);
  if (!wami) return nullptr;
  ATLAS_ZONE* zn = Get_Atlas_Zone(wami, level);
  if (!zn) return wami;
  bool in_query = false;
  // Get_Atlas_Zone may hand back a zone the query already holds; comparing pointers before the
  // append tells who owns it if the append fails.
  for (int i = 0; i < wami->N_zone; ++i) in_query = in_query || wami->zone[i] == zn;
  if (!label) {
    // an empty zone of that level (the older method does this for codes
    // outside the key range)
    return Add_To_Atlas_Query(wami, zn);
  }
  std::string lab = label;  // the label may live in a static buffer
  char* web = with_pages ? atlas_label_webpage(atlas, lab.c_str()) : nullptr;
  char* conn = with_pages ? atlas_label_connpage(atlas, lab.c_str()) : nullptr;
  ATLAS_ZONE* r = Atlas_Zone(zn, zn->level, lab.c_str(), code, prob, within, Atlas_Name(atlas), web, conn);
  std::free(web);
  std::free(conn);
  if (!r) {
    // Only a zone outside the query is released here; freeing one it holds would leave a dangling
    // pointer in its zone list.
    if (!in_query) Free_Atlas_Zone(zn);
    return wami;
  }
  if (tell_added && atlas_debug_level() >= 2) INFO_message("Adding zone on %s to wami\n", Atlas_Name(atlas));
  return Add_To_Atlas_Query(wami, r);
}

void wami_more_regions_note(int max_find) {
  INFO_message(
      "Potentially more regions could be found than the %d reported.\nSet the environment variable "
      "ORNU_WHEREAMI_MAX_FIND to higher\nthan %d if you desire a larger report.\nIt behooves you to also "
      "checkout ORNU_WHEREAMI_MAX_SEARCH_RAD\nand ORNU_WHEREAMI_NO_WARN. See whereami_ornu -help for detail.\n",
      max_find, max_find);
}
