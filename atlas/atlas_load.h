// Loading the dataset of an atlas on first use, the holder that keeps it
// with its label list and key range, and purging a loaded atlas.
#pragma once

#include "atlas/atlas_points.h"
#include "atlas/space_registry.h"

struct ATLAS_DSET_HOLDER {
  THD_3DIM_DATASET* dset;    // the loaded dataset (owned); null for web atlases
  int label_len_max;         // 112
  int probkey;               // -2 unknown, -1 not probabilistic, 0 probabilistic
  THD_3DIM_DATASET* lr_mask; // left/right mask dataset; never set here
  int max_key;               // key range of the label list
  int min_key;
  ATLAS_POINT_LIST* apl2;    // the label list (owned)
  unsigned char lr_shared_keys;  // left and right regions share keys
  int filled;                // 1 once apl2, the keys and probkey are set
};

// The ready atlas of that name (dataset loaded once, holder filled), or
// null; a failed load is remembered and not retried.  A null list means the
// global list.  The second argument has no effect.
ATLAS* Atlas_With_Trimming(const char* atname, int LoadLRMask, ATLAS_LIST* atlas_list);
THD_3DIM_DATASET* atlas_dset_by_size(const char* atname, int szflag);
int is_TT_Daemon_small(ATLAS* atlas);
int is_TT_Daemon_big(ATLAS* atlas);
int genx_load_atlas_dset(ATLAS* atlas);
int New_Atlas_Dset_Holder(ATLAS* atlas);
// Atlas datasets open only from files on disk (never as an ROI string or
// any other pseudo-name).
THD_3DIM_DATASET* load_atlas_dset(const char* dsetname);
THD_3DIM_DATASET* get_atlas(const char* epath, const char* aname);
const char* atlas_search_path(void);
const char* find_TT_atlas_dir(void);
int set_adh_old_way(ATLAS_DSET_HOLDER* adh, const char* aname);
ATLAS_POINT_LIST* atlas_point_list_from_array(ATLAS_POINT* apa, int n);
ATLAS_DSET_HOLDER* free_atlas_dset_holder(ATLAS_DSET_HOLDER* adh);
int purge_atlas(const char* atname);
int atlas_key_in_range(ATLAS* atlas, int key);
int atlas_has_point_list(ATLAS* atlas);
void print_atlas(ATLAS* xa, int atlas_dset);
