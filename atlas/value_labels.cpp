#include "atlas/value_labels.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/atlas_catalog.h"
#include "atlas/atlas_labels.h"
#include "atlas/atlas_points.h"
#include "atlas/atlas_zarl.h"
#include "dataset/dataset.h"
#include "markup/zarl.h"
#include "numeric/typed_lists.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The dataset's value-label table, built from its attribute and cached.
Dtable* value_table(THD_3DIM_DATASET* dset) { return THD_get_value_label_table(dset); }

// The key of a label in the value-label table; false when not there.
bool value_table_key(THD_3DIM_DATASET* dset, const char* str, long* key) {
  Dtable* dt = value_table(dset);
  if (!dt) return false;
  const char* k = Dtable_find_backward(str, dt);
  if (!k) return false;
  *key = std::strtol(k, nullptr, 10);
  return true;
}

}  // namespace

int ORNU_get_dset_val_label(THD_3DIM_DATASET* dset, double val, char* str) {
  ENTRY("ORNU_get_dset_val_label");
  if (!str) RETURN(1);
  str[0] = '\0';
  if (!dset) RETURN(1);
  // A value no int holds (NaN, infinite, beyond the int range) names no label;
  // converting it would be undefined.
  if (!(val > -2147483649.0 && val < 2147483648.0)) RETURN(0);
  int ival = (int)val;  // truncated toward zero
  char key[32];
  std::snprintf(key, sizeof key, "%d", ival);
  std::string vlab;
  bool have_v = false;
  if (Dtable* dt = value_table(dset)) {
    const char* f = Dtable_find_forward(key, dt);
    if (f) {
      vlab = f;
      have_v = true;
    }
  }
  std::string alab;
  bool have_a = false;
  ATLAS_LIST* al = get_global_atlas_list();
  ATLAS* atlas = (al && is_Dset_Atlasy(dset, al)) ? get_Atlas_ByDsetID(dset->idcode.str, al) : nullptr;
  if (atlas && ival != 0) {
    ATLAS_POINT_LIST* apl = atlas->adh ? atlas->adh->apl2 : nullptr;
    if (apl && apl->n_points > 0) {
      for (int i = 0; i < apl->n_points; ++i)
        if (apl->points[i].val == ival) {
          alab = Atlas_Point_Label(apl->points + i);
          have_a = true;
          break;
        }
    }
  }
  auto put = [&](const std::string& s, size_t lim) { std::snprintf(str, lim, "%s", s.c_str()); };
  if (!have_v && !have_a) RETURN(0);
  if (have_v && !have_a) {
    put(vlab, 128);
    RETURN(0);
  }
  if (!have_v && have_a) {
    put(alab, 128);
    RETURN(0);
  }
  if (vlab == alab) {
    put(vlab, 128);
    RETURN(0);
  }
  const char* pr = std::getenv("ORNU_LABEL_PRIORITY");
  if (!pr)
    put(alab, 128);
  else if (!strcasecmp(pr, "BOTH"))
    put(vlab + "|" + alab, 128);
  else if (!strcasecmp(pr, "LABEL"))
    put(vlab, 64);
  else if (!strcasecmp(pr, "ATLAS"))
    put(alab, 112);
  RETURN(0);
}

int ORNU_get_dset_val_label_noCR(THD_3DIM_DATASET* dset, double val, char* str) {
  ENTRY("ORNU_get_dset_val_label_noCR");
  if (!str) RETURN(0);
  ORNU_get_dset_val_label(dset, val, str);
  for (char* p = str; *p; ++p)
    if (*p == '\n') *p = ' ';
  RETURN(0);
}

int ORNU_get_dset_label_val(THD_3DIM_DATASET* dset, double* val, char* str) {
  ENTRY("ORNU_get_dset_label_val");
  if (!str || !val) RETURN(1);
  *val = 0.0;
  if (!dset) RETURN(1);
  bool found = false;
  long key = 0;
  if (value_table_key(dset, str, &key)) {
    *val = (double)key;
    found = true;
  }
  int afound = 0;
  int k = dset_atlas_label_lookup(dset, str, &afound);
  if (afound && k != 0) *val = k;
  if (afound) found = true;
  // 1 for a label no table knows (0 when found): a selector then refuses
  // the label instead of silently selecting the value 0.
  RETURN(found ? 0 : 1);
}

int ORNU_get_dset_label_ival(THD_3DIM_DATASET* dset, int* val, char* str) {
  ENTRY("ORNU_get_dset_label_ival");
  if (!dset || !val || !str) {
    ERROR_message("AGDLIv: missing params, have %p, %p, %p\n", (void*)dset, (void*)val, (void*)str);
    RETURN(-1);
  }
  *val = 0;
  long key = 0;
  if (value_table_key(dset, str, &key)) {
    *val = (int)key;
    RETURN(1);
  }
  int afound = 0;
  *val = dset_atlas_label_lookup(dset, str, &afound);
  // 0 for a label no table knows, so that it cannot pass for the key 0.
  RETURN(afound ? 1 : 0);
}

int thd_LT_label_to_int_list(THD_3DIM_DATASET* dset, int_list* ilist, char* str) {
  ENTRY("thd_LT_label_to_int_list");
  if (!dset || !ilist || !str) {
    ERROR_message("TLLTIL: missing params, have %p, %p, %p\n", (void*)dset, (void*)ilist, (void*)str);
    RETURN(-1);
  }
  ilist->num = 0;
  int key = 0;
  int r = ORNU_get_dset_label_ival(dset, &key, str);
  if (r < 0) RETURN(-1);
  // A label no table knows gives 0 and an empty list, not [0] and 1: the
  // label selectors refuse it instead of selecting the value 0.
  if (r == 0) RETURN(0);
  if (add_to_int_list(ilist, key, 16) < 0) {
    ERROR_message("TLLTIL: failed to add 1 val to int list, n=%d\n", ilist->num);
    RETURN(-1);
  }
  RETURN(1);
}

int known_atlas_label_to_int_list(int_list* ilist, char* str) {
  ENTRY("known_atlas_label_to_int_list");
  if (!ilist || !str) {
    ERROR_message("KALTIL: missing params, have %p, %p\n", (void*)ilist, (void*)str);
    RETURN(-1);
  }
  ilist->num = 0;
  RETURN(0);
}
