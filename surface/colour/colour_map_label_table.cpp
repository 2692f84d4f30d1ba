/*
 * Converts a colour map to a label-table group and back, using a temporary dataset record as the
 * tool for adding and finding columns. Going out, the record builds the group and is then emptied
 * and freed, so the bare group is left for the caller. Coming in, the record borrows the caller's
 * group, the columns are sorted out by type and checked, and their contents are copied into a new
 * map. In both directions the record's pointers must be cleared before it is freed, or the group
 * would go with it.
 */
#include "surface/colour/colour_map_label_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "markup/ni_rowtype.h"
#include "runtime/parsed_names.h"
#include "runtime/text_tools.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

// Copies the colours column by column, then the optional arrays, then the scalar fields as text
// attributes. Nothing is cut loose from the dataset record until every column has been added, so a
// failure on the way can be undone by freeing the record.
NI_group *PLIV_CmapToNICmap(PLIV_COLOR_MAP *CM) {
  static const char FuncName[] = "PLIV_CmapToNICmap";
  if (CM == nullptr || CM->Name == nullptr) {
    PLIV_S_Err("Null Name");
    return nullptr;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname(CM->Name, nullptr);
  // `fname` may point into `pn`, and FileName_NoExt is read again for the "Name" attribute, so
  // `pn` has to live until the end of the function.
  const char *fname = (pn && pn->FileName) ? pn->FileName : CM->Name;
  PLIV_DSET *dset = PLIV_CreateDsetPointer(fname, PLIV_LABEL_TABLE_OBJECT, nullptr, nullptr, CM->N_Col);
  if (dset == nullptr) {
    PLIV_Free_Parsed_Name(pn);
    return nullptr;
  }
  // Shared exit for a failed column. It relies on `dset` still holding the group, so it must not
  // be used once the pointers have been cleared below.
  auto fail = [&](const char *what) -> NI_group * {
    PLIV_S_Err("%s", what);
    PLIV_FreeDset(dset);
    PLIV_Free_Parsed_Name(pn);
    return nullptr;
  };
  const int n = CM->N_Col;
  // One scratch column serves each component in turn: M is stored by row, while a column wants its
  // N_Col values side by side. Refilling it for the next component assumes that adding a column
  // copies the values.
  std::vector<float> comp(static_cast<size_t>(n > 0 ? n : 0));
  static const char *const labels[] = {"R", "G", "B", "A"};
  static const int types[] = {R_col, G_col, B_col, A_col};
  static const char *const failures[] = {"Failed to add R", "Failed to add G", "Failed to add B", "Failed to add A"};
  const int ncomp = CM->N_Comp >= 4 ? 4 : 3;
  for (int c = 0; c < ncomp; ++c) {
    for (int i = 0; i < n; ++i) comp[static_cast<size_t>(i)] = CM->M[i][c];
    if (!PLIV_AddDsetNelCol(dset, labels[c], types[c], comp.data(), nullptr, 1)) return fail(failures[c]);
  }
  // The three optional columns appear only when the map has the array, and the reader takes their
  // absence as a null array.
  if (CM->idvec && !PLIV_AddDsetNelCol(dset, "key", Node_Index_Label, CM->idvec, nullptr, 1))
    return fail("Failed to add idvec");
  if (CM->cname && !PLIV_AddDsetNelCol(dset, "name", Node_String_Label, CM->cname, nullptr, 1))
    return fail("Failed to add cname");
  if (CM->frac && !PLIV_AddDsetNelCol(dset, "fraction", Generic_Float, CM->frac, nullptr, 1))
    return fail("Failed to add frac");

  NI_group *ngr = dset->ngr;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(CM->flipped));
  NI_set_attribute(ngr, "flipped", buf);
  std::snprintf(buf, sizeof buf, "%d", CM->Sgn);
  NI_set_attribute(ngr, "Sgn", buf);
  // "%f" keeps six decimals, so top_frac and M0 come back rounded (0.33333334 becomes 0.333333),
  // while the colour columns are passed on as floats.
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(CM->top_frac));
  NI_set_attribute(ngr, "top_frac", buf);
  std::string m0;
  // One value is written per component: a 3-component map gives three numbers, which matches the
  // `nc` values the reader asks for.
  for (int c = 0; c < CM->N_Comp && c < 4; ++c) {
    std::snprintf(buf, sizeof buf, " %f", static_cast<double>(CM->M0[c]));
    if (m0.size() + std::string(buf).size() > 349) {
      PLIV_S_Warn("Too long a vector, might get truncated");
      break;
    }
    m0 += buf;
  }
  NI_set_attribute(ngr, "M0", m0.c_str());
  NI_set_attribute(ngr, "Name", (pn && pn->FileName_NoExt) ? pn->FileName_NoExt : CM->Name);

  // The element in `inel` is not part of a label table. It is taken out of the group before being
  // freed, so that the group does not keep a pointer to it.
  if (dset->inel != nullptr) {
    NI_element *inel = dset->inel;
    NI_remove_from_group(ngr, inel);
    NI_free_element(inel);
  }
  // Hands the group over: with the three pointers null, PLIV_FreeDset releases the record and the
  // group lives on as the return value.
  dset->ngr = nullptr;
  dset->dnel = nullptr;
  dset->inel = nullptr;
  NI_rename_group(ngr, "ORNU_labeltable");
  PLIV_FreeDset(dset);
  PLIV_Free_Parsed_Name(pn);
  return ngr;
}

namespace {

// A missing attribute and text that is not a number both give 0, which reads as "not flipped" for
// `flipped` and "not set" for `Sgn`.
int int_attribute(NI_group *ngr, const char *name) {
  const char *s = NI_get_attribute(ngr, name);
  return s ? std::atoi(s) : 0;
}

}  // namespace

// Checks run from cheap to costly: dataset type, column types, row count, then values. The map is
// allocated only when the table's shape is known to be good. From there each failure goes through
// `done(nullptr)`, which discards the half-filled map.
PLIV_COLOR_MAP *PLIV_NICmapToCmap(NI_group *ngr) {
  static const char FuncName[] = "PLIV_NICmapToCmap";
  if (ngr == nullptr) return nullptr;
  const char *dtype = NI_get_attribute(ngr, "dset_type");
  const int tp = dtype ? PLIV_Dset_Type(dtype) : -1;
  if (tp != PLIV_LABEL_TABLE_OBJECT) {
    PLIV_S_Err("Not a colormap object (%d,%d)\n", tp, static_cast<int>(PLIV_LABEL_TABLE_OBJECT));
    return nullptr;
  }
  // Look at the group through a borrowing dataset record.
  PLIV_DSET *dset = PLIV_NewDsetPointer();
  if (dset == nullptr) return nullptr;
  dset->ngr = ngr;
  dset->dnel = PLIV_FindDsetDataElement(dset);
  PLIV_COLOR_MAP *cm = nullptr;
  // The one way out once the record exists. It detaches the borrowed group before freeing the
  // record, and on failure also frees `cm`, captured by reference so that it sees the map whether
  // or not it has been allocated yet.
  auto done = [&](PLIV_COLOR_MAP *result) {
    dset->ngr = nullptr;
    dset->dnel = nullptr;
    dset->inel = nullptr;
    PLIV_FreeDset(dset);
    if (result == nullptr) PLIV_Free_ColorMap(cm);
    return result;
  };
  NI_element *nel = dset->dnel;
  if (nel == nullptr) {
    PLIV_S_Err("Missing columns");
    return done(nullptr);
  }
  const int N = nel->vec_len;
  const float *col[4] = {nullptr, nullptr, nullptr, nullptr};
  const int *keys = nullptr;
  char **names = nullptr;
  const float *frac = nullptr;
  // Sorts the columns by type, so their order and labels do not matter. The pointers gathered here
  // still belong to the element and are valid only while the group lives. If a type occurs twice,
  // the later column wins.
  for (int i = 0; i < nel->vec_num; ++i) {
    const int ctp = PLIV_TypeOfDsetColNumb(dset, i);
    const int vt = nel->vec_type[i];
    const bool is_float = vt == NI_FLOAT;
    int slot = -1;
    switch (ctp) {
      case R_col: slot = 0; break;
      case G_col: slot = 1; break;
      case B_col: slot = 2; break;
      case A_col: slot = 3; break;
      default: break;
    }
    // The storage type must agree with the column type. An R column stored as integers fails this
    // test, matches no later branch and ends as a bad column, so the casts below are not applied
    // to the wrong kind of data.
    if (slot >= 0 && is_float) {
      col[slot] = static_cast<const float *>(nel->vec[i]);
    } else if (ctp == Node_Index_Label && vt == NI_INT) {
      keys = static_cast<const int *>(nel->vec[i]);
    } else if (ctp == Node_String_Label && vt == NI_STRING) {
      names = static_cast<char **>(nel->vec[i]);
    } else if (ctp == Generic_Float && is_float) {
      frac = static_cast<const float *>(nel->vec[i]);
    } else {
      PLIV_S_Err("Bad column (#%d) type %d for colormap\n", i, ctp);
      return done(nullptr);
    }
  }
  if (!col[0] || !col[1] || !col[2]) {
    PLIV_S_Err("Missing columns");
    return done(nullptr);
  }
  if (N < 1) {
    PLIV_SL_Err("NIC2CM 0: Invalid colormap dimensions");
    return done(nullptr);
  }
  // A table whose data ends before its declared rows is cut short: the
  // missing rows would be taken as black colours without a word.
  if (nel->vec_filled < N) {
    PLIV_S_Err("Label table holds %d of its %d declared rows", nel->vec_filled, N);
    return done(nullptr);
  }
  // Alpha decides the width of the map: without an A column it has 3 components, and `col[3]` is
  // not read.
  const int nc = col[3] ? 4 : 3;
  cm = PLIV_NewColorMap(N, nc, nullptr);
  if (cm == nullptr) {
    PLIV_S_Crit("Failed to allocate for the colour map.");
    return done(nullptr);
  }
  // Colours are copied from columns back into rows. A NaN or infinity stops the whole read, so no
  // such value reaches the map.
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < nc; ++c) {
      const float v = col[c][r];
      if (!std::isfinite(v)) {
        PLIV_S_Err("Colour value %f of row %d is not a number", static_cast<double>(v), r);
        return done(nullptr);
      }
      cm->M[r][c] = v;
    }
  // Colours as a text map reads them; the reference colour follows below.
  for (int r = 0; r < N; ++r) PLIV_ColourBelowZeroAsZero(cm->M[r]);
  if (names != nullptr) {
    // calloc makes each name null at first, so the map can be freed correctly if strdup fails
    // halfway. A row without a name keeps its null.
    cm->cname = static_cast<char **>(std::calloc(static_cast<size_t>(N), sizeof(char *)));
    if (cm->cname == nullptr) return done(nullptr);
    for (int r = 0; r < N; ++r)
      if (names[r] != nullptr && (cm->cname[r] = strdup(names[r])) == nullptr) return done(nullptr);
  }
  if (keys != nullptr) {
    // Duplicate keys are refused: a key lookup would reach only one of the rows.
    std::unordered_map<int, int> seen;
    for (int r = 0; r < N; ++r) {
      // emplace reports the row that already holds the key: keys {5, 9, 5} fail at r = 2 with
      // "Duplicate key 5 in rows 0 and 2".
      const auto ins = seen.emplace(keys[r], r);
      if (!ins.second) {
        PLIV_S_Err("Duplicate key %d in rows %d and %d of the label table", keys[r], ins.first->second, r);
        return done(nullptr);
      }
    }
    cm->idvec = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(N)));
    if (cm->idvec == nullptr) return done(nullptr);
    std::memcpy(cm->idvec, keys, sizeof(int) * static_cast<size_t>(N));
  }
  if (frac != nullptr) {
    cm->frac = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(N)));
    if (cm->frac == nullptr) return done(nullptr);
    std::memcpy(cm->frac, frac, sizeof(float) * static_cast<size_t>(N));
  }
  cm->flipped = int_attribute(ngr, "flipped") != 0;
  cm->Sgn = int_attribute(ngr, "Sgn");
  const char *tf = NI_get_attribute(ngr, "top_frac");
  cm->top_frac = tf ? std::strtof(tf, nullptr) : 0.0f;
  if (const char *m0 = NI_get_attribute(ngr, "M0")) {
    // Zeroed first, so that components beyond the `got` parsed values are 0: "0.2 0.4" with nc = 3
    // gives 0.2, 0.4, 0. Without an "M0" attribute the map keeps the reference colour it got from
    // PLIV_NewColorMap.
    for (int c = 0; c < nc; ++c) cm->M0[c] = 0.0f;
    int got = 0;
    auto *v = static_cast<float *>(PLIV_strtol_vec(m0, nc, &got, 3, nullptr));
    if (v == nullptr) {
      PLIV_S_Warn("NULL vec, filling with zeros");
    } else {
      if (got < nc) PLIV_S_Warn("Fewer values in field\nProceeding...");
      for (int c = 0; c < got; ++c) cm->M0[c] = v[c];
      std::free(v);
    }
    // The reference colour gets the same treatment as the rows, so the two stay comparable when a
    // rotated map is turned back to its start.
    PLIV_ColourBelowZeroAsZero(cm->M0);
  }
  if (const char *nm = NI_get_attribute(ngr, "Name")) {
    cm->Name = strdup(nm);
    if (cm->Name == nullptr) return done(nullptr);
  }
  return done(cm);
}
