/*
 * Applies a mesh-to-mesh mapping to numbers. PLIV_M2M_interpolate works on a plain block of floats
 * and knows nothing of datasets, and PLIV_morphDsetToStd drives it one column at a time. Each
 * dataset column is first spread into an array indexed by mesh-2 node, because the mapping's
 * neighbour lists name nodes and not dataset rows. The mapped values then go into a new dataset
 * that the caller owns. The mapping itself is only read.
 */
#include "surface/mapping/mesh_to_mesh_data.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attribute_copy.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_column_writes.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_sorted_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

float *PLIV_M2M_interpolate(const PLIV_M2M_STRUCT *M, const float *far_data, int ncol, int nrow, int dtord,
                            int useClosest) {
  static const char FuncName[] = {"PLIV_M2M_interpolate"};
  if (!M || !far_data) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  if (dtord != 1 && dtord != 2) {
    PLIV_SL_Err("Bad order option");
    return nullptr;
  }
  if (ncol < 1 || M->M1Nn < 0) {
    PLIV_SL_Err("Bad column count %d or entry count %d", ncol, M->M1Nn);
    return nullptr;
  }
  // Order 1 ignores nrow, since its stride is ncol and its row count comes from the mapping.
  const int rows = dtord == 2 ? nrow : M->M2_N_Nodes;
  // All neighbour indices are checked before anything is allocated, so the loops below can index
  // freely and this error path has nothing to free. Entries with a count of 0 are skipped, which
  // is why their lists may be null.
  for (int j = 0; j < M->M1Nn; ++j)
    for (int k = 0; k < M->M2Nne_M1n[j]; ++k)
      if (!M->M2ne_M1n[j] || !M->M2we_M1n[j] || M->M2ne_M1n[j][k] < 0 || M->M2ne_M1n[j][k] >= rows) {
        PLIV_SL_Err("Entry %d names mesh-2 node %d outside the %d rows of the input", j,
                    M->M2ne_M1n[j] ? M->M2ne_M1n[j][k] : -1, rows);
        return nullptr;
      }
  // The extra element keeps the request above zero bytes, so a mapping without entries still
  // returns a block and null keeps meaning failure.
  const size_t n = static_cast<size_t>(ncol) * static_cast<size_t>(M->M1Nn);
  auto *out = static_cast<float *>(calloc(n + 1, sizeof(float)));
  if (!out) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  for (int j = 0; j < M->M1Nn; ++j) {
    const int nn = M->M2Nne_M1n[j];
    for (int c = 0; c < ncol; ++c) {
      // Reads column c at mesh-2 node k. With ncol 2, nrow 10, k 4 and c 1, order 1 reads element
      // 4*2+1 = 9 and order 2 reads 1*10+4 = 14.
      auto in = [&](int k) {
        return dtord == 1 ? far_data[static_cast<size_t>(k) * ncol + c] : far_data[static_cast<size_t>(c) * nrow + k];
      };
      float v = 0.0f;
      if (nn > 0) {
        if (useClosest) {
          // The first listed node counts as the closest, so whoever builds a mapping must put it
          // there. Its weight is not applied.
          v = in(M->M2ne_M1n[j][0]);
        } else {
          // The weights are used as they stand, without dividing by their sum. Values 8 and 4 with
          // weights 0.25 and 0.75 give 2 + 3 = 5.
          for (int k = 0; k < nn; ++k) v = static_cast<float>(in(M->M2ne_M1n[j][k]) * M->M2we_M1n[j][k] + v);
        }
      }
      if (dtord == 1)
        out[static_cast<size_t>(j) * ncol + c] = v;
      else
        out[static_cast<size_t>(c) * M->M1Nn + j] = v;
    }
  }
  return out;
}

PLIV_DSET *PLIV_morphDsetToStd(PLIV_DSET *dset, const PLIV_M2M_STRUCT *M, int useClosest) {
  static const char FuncName[] = {"PLIV_morphDsetToStd"};
  if (!dset || !M || !dset->ngr || !dset->dnel) {
    PLIV_S_Err("NULL or bad input");
    return nullptr;
  }
  int vtype = 0;
  if (!PLIV_is_AllConsistentNumeric_dset(dset, &vtype)) {
    const char *lbl = NI_get_attribute(dset->ngr, "label");
    PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
    fprintf(stderr, "Columns in %s not all numeric and of the same type\n", lbl ? lbl : "(null)");
    return nullptr;
  }
  const char *fn = NI_get_attribute(dset->ngr, "filename");
  const std::string name = std::string("copy.") + (fn ? fn : "");
  const char *tp = NI_get_attribute(dset->ngr, "dset_type");
  PLIV_DSET *out = PLIV_CreateDsetPointer(name.c_str(), PLIV_Dset_Type(tp ? tp : ""), nullptr, PLIV_sdset_idmdom(dset),
                                          M->M1_N_Nodes);
  if (!out) {
    PLIV_S_Err("Failed to create output dataset");
    return nullptr;
  }
  if (!PLIV_AddDsetNelCol(out, "Node Index", PLIV_NODE_INDEX, M->M1n, nullptr, 1)) {
    PLIV_S_Err("Failed to add node index column");
    PLIV_FreeDset(out);
    return nullptr;
  }
  static char tr[] = "TR", lt[] = "ORNU_labeltable", ss[] = "COLMS_STATSYM", fdr[] = "FDRCURVE";
  // Both name lists end in null. The first is copied for the dataset as a whole, the second column
  // by column once the columns exist.
  char *const wide[] = {tr, lt, nullptr};
  char *const percol[] = {ss, fdr, nullptr};
  if (!PLIV_CopyDsetAttributes(dset, out, wide, -1, -1)) PLIV_S_Err("Failed to copy dset attributes");
  const int ncols = dset->dnel->vec_num;
  // One mask serves all columns: it starts null, is handed by address to each extraction, and has
  // to be freed on every way out of the loop.
  unsigned char *mask = nullptr;
  for (int c = 0; c < ncols; ++c) {
    int n_in = 0;
    float *full = PLIV_DsetCol2FloatFullSortedColumn(dset, c, &mask, 0.0f, M->M2_N_Nodes, &n_in, c == 0);
    if (!full) {
      PLIV_S_Err("Failed to extract");
      free(mask);
      PLIV_FreeDset(out);
      return nullptr;
    }
    // With a single column in order 2 the block is simply indexed by node. The result is a
    // separate block, so the input can be freed at once.
    float *mapped = PLIV_M2M_interpolate(M, full, 1, M->M2_N_Nodes, 2, useClosest);
    free(full);
    if (!mapped) {
      PLIV_S_Err("Failed to map");
      free(mask);
      PLIV_FreeDset(out);
      return nullptr;
    }
    char *lbl = PLIV_DsetColLabelCopy(dset, c, 0);
    // The column is inserted without values, under its source label and type, and is filled by the
    // next call.
    const int ok = PLIV_InsertDsetNelCol(out, lbl, PLIV_TypeOfDsetColNumb(dset, c), nullptr, nullptr, 1, c);
    free(lbl);
    if (!ok) {
      PLIV_S_Err("Failed to insert col");
      free(mapped);
      free(mask);
      PLIV_FreeDset(out);
      return nullptr;
    }
    if (!PLIV_Vec2DsetCol(out, c, mapped, 3, 0, nullptr, M->M1Nn)) {
      PLIV_S_Err("Failed to store output");
      free(mapped);
      free(mask);
      PLIV_FreeDset(out);
      return nullptr;
    }
    free(mapped);
  }
  free(mask);
  // A wrong column count or a failed attribute copy is reported but does not discard the result;
  // the loop below stays within the smaller of the two counts.
  if (out->dnel->vec_num != ncols) PLIV_S_Err("Mismatch in number of columns");
  for (int j = 0; j < ncols && j < out->dnel->vec_num; ++j)
    if (!PLIV_CopyDsetAttributes(dset, out, percol, j, j)) PLIV_S_Err("Failed to copy dset attributes");
  return out;
}
