/*
 * Computes the extent, centre and matrix transform of a graph dataset as drawn in a given variant.
 * For "G3D" the numbers come from the node list, whose columns are found by label and whose
 * per-column attributes hold one ";"-separated field each; for "GMATRIX" they come from a frame
 * surface built on first use and kept in the dataset's graph record. Means computed for the centre
 * are written back as an attribute, so a query can change the dataset. Range and centre return a
 * usable buffer even on failure, so a caller cannot tell failure from the result pointer.
 */
#include "viewer/objects/graph_geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/number_strings.h"
#include "runtime/string_arrays.h"
#include "runtime/sub_strings.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/graph_matrix.h"

namespace {

// The numbers of field i of the ";"-separated text cs, at most max of
// them stored in v; how many the field holds (0 when it is absent).
int field_numbers(const char *cs, int i, double *v, int max) {
  // The field arrives as an allocated copy, which is why it is freed here once its numbers are in
  // v.
  char *f = PLIV_Get_Sub_String(cs, ";", i);
  if (f == nullptr) return 0;
  const int n = PLIV_StringToNum(f, v, max, 2);
  std::free(f);
  return n;
}

// Each caller has its own slots and counter. The counter starts at -1, so the first call uses slot
// 0 and the eleventh overwrites it; a result must be copied if it has to outlive ten further
// calls. The static storage is not protected between threads.
template <int N>
float *next_slot(float (&slots)[10][N], int &next) {
  next = (next + 1) % 10;
  return slots[next];
}

// The shared variant dispatch of range and centre: true for "G3D" and
// "GMATRIX", after the messages for the others.
bool known_variant(const char *FuncName, PLIV_DSET *dset, const char *variant) {
  // Only the first nine characters are compared for "TheShadow", so longer names with that
  // beginning are also refused without a message.
  if (std::strcmp(variant, "G3D") == 0 || std::strcmp(variant, "GMATRIX") == 0) return true;
  if (std::strcmp(variant, "GRELIEF") == 0) {
    PLIV_S_Err("Not ready yet for GRELIEF");
  } else if (std::strncmp(variant, "TheShadow", 9) != 0) {
    PLIV_S_Err("Bad draw variant >%s< for %s\n", variant, PLIV_dset_label_for_messages(dset));
    PLIV_S_Note("Bad draw variant");
    DBG_print_stack(stderr);
  }
  return false;
}

}  // namespace

float *PLIV_GDSET_XYZ_Range(PLIV_DSET *dset, const char *variant, float *range) {
  static const char FuncName[] = "PLIV_GDSET_XYZ_Range";
  static float slots[10][6];
  static int next = -1;
  if (range == nullptr) range = next_slot(slots, next);
  // The default box of -10 to 10 is set before any check, so each early return hands back defined
  // numbers. A failure at a later axis leaves the earlier axes already replaced.
  for (int k = 0; k < 3; ++k) range[2 * k] = -10, range[2 * k + 1] = 10;
  if (dset == nullptr || variant == nullptr || !known_variant(FuncName, dset, variant)) return range;
  if (std::strcmp(variant, "GMATRIX") == 0) {
    // Without a frame surface the default box stands; PLIV_GDSET_FrameSO has then reported the
    // reason.
    if (PLIV_SurfaceObject *F = PLIV_GDSET_FrameSO(dset))
      for (int k = 0; k < 3; ++k) range[2 * k] = F->MinDims[k], range[2 * k + 1] = F->MaxDims[k];
    return range;
  }
  NI_element *nel = PLIV_FindGDsetNodeListElement(dset);
  if (nel == nullptr) {
    PLIV_S_Err("Failed to find Dset %s's NodeListElement\n", PLIV_dset_label_for_messages(dset));
    return range;
  }
  const char *labs = NI_get_attribute(nel, "COLMS_LABS");
  if (labs == nullptr) {
    PLIV_S_Err("What can I say?");
    return range;
  }
  const char *rng = NI_get_attribute(nel, "COLMS_RANGE");
  if (rng == nullptr) {
    PLIV_S_Err("Zut alors!");
    return range;
  }
  const char *names[3] = {"Gnode X", "Gnode Y", "Gnode Z"};
  for (int k = 0; k < 3; ++k) {
    const int i = PLIV_NI_find_in_cs_string(labs, ";", names[k]);
    if (i < 0) {
      PLIV_S_Err("Failed to find %c", "XYZ"[k]);
      return range;
    }
    // The field must yield four numbers, but only the first two are used, as the low and high end.
    // A field "-42.5 38 7 19" gives -42.5 and 38.
    double v[4] = {0, 0, 0, 0};
    if (field_numbers(rng, i, v, 4) != 4) {
      PLIV_SL_Err("Failed to read 6 nums from range.");
      return range;
    }
    range[2 * k] = static_cast<float>(v[0]);
    range[2 * k + 1] = static_cast<float>(v[1]);
  }
  return range;
}

float *PLIV_GDSET_XYZ_Center(PLIV_DSET *dset, const char *variant, float *c) {
  static const char FuncName[] = "PLIV_GDSET_XYZ_Center";
  static float slots[10][3];
  static int next = -1;
  if (c == nullptr) c = next_slot(slots, next);
  c[0] = c[1] = c[2] = 0;
  if (dset == nullptr || variant == nullptr || !known_variant(FuncName, dset, variant)) return c;
  if (std::strcmp(variant, "GMATRIX") == 0) {
    if (PLIV_SurfaceObject *F = PLIV_GDSET_FrameSO(dset))
      std::memcpy(c, F->Center, 3 * sizeof(float));
    else
      PLIV_S_Warn("No Frame SO for %s?\n", PLIV_dset_label_for_messages(dset));
    return c;
  }
  NI_element *nel = PLIV_FindGDsetNodeListElement(dset);
  if (nel == nullptr) {
    PLIV_S_Err("Failed to find Dset %s's NodeListElement\n", PLIV_dset_label_for_messages(dset));
    return c;
  }
  const char *labs = NI_get_attribute(nel, "COLMS_LABS");
  if (labs == nullptr) {
    PLIV_S_Err("What can I say?");
    return c;
  }
  const char *names[3] = {"Gnode X", "Gnode Y", "Gnode Z"};
  // Stored means win over the node columns and are not compared with them, so changed coordinates
  // show in the centre only after this attribute has been renewed or removed.
  if (const char *avg = NI_get_attribute(nel, "COLMS_AVG")) {
    for (int k = 0; k < 3; ++k) {
      const int i = PLIV_NI_find_in_cs_string(labs, ";", names[k]);
      if (i < 0) {
        PLIV_S_Err("Failed to find %c", "XYZ"[k]);
        return c;
      }
      double v[1] = {0};
      if (field_numbers(avg, i, v, 1) != 1) {
        PLIV_SL_Err("Failed to read 1 num from range.");
        return c;
      }
      c[k] = static_cast<float>(v[0]);
    }
    return c;
  }
  // The means, kept as "COLMS_AVG" (one field per column) for later calls.
  // Every column's field is placed at its own position, wherever the index
  // column stands: a list whose first column is not the index still gets
  // its centre and its means, not the origin.
  std::vector<std::string> out(static_cast<size_t>(std::max(PLIV_NI_get_num_strings(labs, ";"), 0)));
  // The column must exist in the labels and in the element, and must hold ints, because its data
  // is cast without further checks below. The same tests guard the float columns.
  const int ii = PLIV_NI_find_in_cs_string(labs, ";", "Gnode Index");
  if (ii < 0 || ii >= nel->vec_num || ii >= static_cast<int>(out.size()) || nel->vec_type[ii] != NI_INT) {
    PLIV_S_Err("Failed to find I");
    return c;
  }
  const int rows = nel->vec_len;
  char buf[64];
  double s = 0;
  for (int r = 0; r < rows; ++r) s += static_cast<const int *>(nel->vec[ii])[r];
  // Six decimals are kept, so a later call may return a slightly rounded centre: a mean of 1/3 is
  // read back as 0.333333. An empty list gives 0 and avoids a division by zero.
  std::snprintf(buf, sizeof buf, "%f", rows > 0 ? static_cast<float>(s / rows) : 0.0f);
  out[ii] = buf;
  for (int k = 0; k < 3; ++k) {
    const int i = PLIV_NI_find_in_cs_string(labs, ";", names[k]);
    if (i < 0 || i >= nel->vec_num || i >= static_cast<int>(out.size()) || nel->vec_type[i] != NI_FLOAT) {
      PLIV_S_Err("Failed to find %c", "XYZ"[k]);
      // Leaving here skips the attribute, so a partial set of means is never stored, though c may
      // already hold earlier axes.
      return c;
    }
    double t = 0;
    for (int r = 0; r < rows; ++r) t += static_cast<const float *>(nel->vec[i])[r];
    c[k] = rows > 0 ? static_cast<float>(t / rows) : 0.0f;
    std::snprintf(buf, sizeof buf, "%f", c[k]);
    out[i] = buf;
  }
  std::string joined;
  // Columns without a computed mean leave an empty field, which keeps the others at their label's
  // position. For labels "Gnode Index;Size;Gnode X;Gnode Y;Gnode Z" the second field stays empty
  // and the X mean is still the third.
  for (size_t i = 0; i < out.size(); ++i) joined += (i ? ";" : "") + out[i];
  NI_set_attribute(nel, "COLMS_AVG", joined.c_str());
  return c;
}

PLIV_SurfaceObject *PLIV_GDSET_FrameSO(PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_GDSET_FrameSO";
  PLIV_GRAPH_AUX *G = dset && PLIV_isGraphDset(dset) ? PLIV_ADO_GSaux(dset) : nullptr;
  if (G == nullptr) {
    PLIV_S_Err("Cannot create an SO this early, or dset is not graph");
    return nullptr;
  }
  // The matrix object must exist before the frame, which is made from it. Both are stored in the
  // graph record, so later calls return the same surface and the caller must not free it.
  if (G->nido == nullptr) G->nido = PLIV_GDSET_matrix_nido(dset);
  if (G->nido == nullptr) {
    PLIV_S_Err("No milk!");
    PLIV_S_Note("%s", FuncName);
    DBG_print_stack(stderr);
    return nullptr;
  }
  if (G->FrameSO == nullptr) G->FrameSO = PLIV_Surface_Of_NIDO_Matrix(G->nido);
  return G->FrameSO;
}

bool PLIV_GDSET_GMATRIX_Aff(PLIV_DSET *dset, double Aff[4][4], bool dir) {
  static const char FuncName[] = "PLIV_GDSET_GMATRIX_Aff";
  PLIV_GRAPH_AUX *G = dset && PLIV_isGraphDset(dset) ? PLIV_ADO_GSaux(dset) : nullptr;
  // Unlike PLIV_GDSET_FrameSO, this does not build the matrix object, so the result is false until
  // something else has. Aff is left untouched on each false return.
  if (G == nullptr || G->nido == nullptr || G->nido->ngr == nullptr) return false;
  const char *name = dir ? "ijk_to_dicom_real" : "dicom_real_to_ijk";
  const char *a = NI_get_attribute(G->nido->ngr, name);
  if (a == nullptr) {
    PLIV_S_Err("No %s", name);
    return false;
  }
  int nread = 0;
  auto *v = static_cast<double *>(PLIV_strtol_vec(a, 12, &nread, NI_DOUBLE, nullptr));
  if (v == nullptr) return false;
  // The attribute holds the top three rows one after the other, so row 1, column 3 is v[7]. The
  // fixed last row completes the 4x4 affine form.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col) Aff[r][col] = v[4 * r + col];
  std::free(v);
  Aff[3][0] = Aff[3][1] = Aff[3][2] = 0;
  Aff[3][3] = 1;
  return true;
}
