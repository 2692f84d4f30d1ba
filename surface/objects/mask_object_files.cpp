/*
 * Turns a short shape text or a numeric table file into a filled mask of boxes or balls. Both
 * routes settle the type first, then allocate the mask, add its auxiliary record, fill geometry
 * and colours, copy the geometry as the initial one and take an automatic variable name.
 * PLIV_SymMaskDO doubles as the type test: with test set it fills only the type buffer, which is
 * how the two query functions use it. A failure after allocation frees the half-built mask, so the
 * caller gets a finished mask or null.
 */
#include "surface/objects/mask_object_files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "runtime/number_strings.h"
#include "runtime/parsed_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/object_upcalls.h"

namespace {

// The numbers of a text as the mask texts count them: every character
// that cannot be part of a number separates, a lone sign or point is none.
std::vector<float> numbers_of(const char *text) {
  // A writable copy with its terminator, because the cleaning call edits the text in place.
  std::vector<char> copy(text, text + strlen(text) + 1);
  (void)PLIV_CleanNumString(copy.data(), 6);
  std::vector<float> out;
  const char *p = copy.data();
  while (*p != '\0') {
    char *end = nullptr;
    const double v = strtod(p, &end);
    // strtod consumed nothing, so one character is skipped by hand; without this step the loop
    // would never end on trailing blanks.
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(static_cast<float>(v));
    p = end;
  }
  return out;
}

const char *base_name(const char *name) {
  const char *slash = strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

// Call this once cen and hdim are final: PLIV_MDO_New_Params measures every later move of the
// centre from init_cen, so stale initial values would shift the shapes.
void copy_initial_geometry(PLIV_MaskDO *mdo) {
  memcpy(mdo->init_cen, mdo->cen, sizeof(float) * 3 * mdo->N_obj);
  memcpy(mdo->init_hdim, mdo->hdim, sizeof(float) * 3 * mdo->N_obj);
}

}  // namespace

PLIV_MaskDO *PLIV_SymMaskDO(const char *text, char *mtype_out, const char *label, int test) {
  static const char FuncName[] = "PLIV_SymMaskDO";
  if (text == nullptr) {
    PLIV_SL_Warn("Query with null file name");
    return nullptr;
  }
  // Cleared before the word tests so that an empty buffer means "no type", which is what both
  // query functions look at.
  mtype_out[0] = '\0';
  if (PLIV_iswordin_ci(text, "box") == 1)
    strcpy(mtype_out, "cube");
  else if (PLIV_iswordin_ci(text, "sph") == 1)
    strcpy(mtype_out, "ball");
  else
    return nullptr;

  // The number count alone selects the meaning. "sphere(1, 2, 3; 5)" yields four numbers: centre
  // (1, 2, 3) and half-dimensions (5, 5, 5).
  const std::vector<float> v = numbers_of(text);
  float cen[3] = {0.0f, 0.0f, 0.0f}, hdim[3] = {20.0f, 20.0f, 20.0f};
  switch (v.size()) {
    case 6:
      for (int k = 0; k < 3; ++k) cen[k] = v[k], hdim[k] = v[3 + k];
      break;
    case 4:
      for (int k = 0; k < 3; ++k) cen[k] = v[k], hdim[k] = v[3];
      break;
    case 3:
      for (int k = 0; k < 3; ++k) hdim[k] = v[k];
      break;
    case 1:
      for (int k = 0; k < 3; ++k) hdim[k] = v[0];
      break;
    default: break;
  }
  // A type query leaves before the size check, so a text with a negative size still reports its
  // type and prints nothing.
  if (test) return nullptr;
  // Written as a negated comparison so that a NaN is refused along with negative sizes; zero
  // passes.
  for (float h : hdim)
    if (!(h >= 0.0f)) {
      PLIV_SL_Err("Negative or bad size in mask text %s", text);
      return nullptr;
    }

  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(1, label, label, nullptr, 1);
  if (mdo == nullptr) return nullptr;
  (void)PLIV_Set_MaskDO_Type(mdo, mtype_out);
  if (!PLIV_AddMaskSaux(mdo)) {
    PLR_Err("Failed to add Mask Saux");
    PLIV_free_MaskDO(mdo);
    return nullptr;
  }
  // Replaces the 0.5 set by the allocator, so the drawn colour below equals the undimmed white.
  mdo->dim = 1.0f;
  for (int k = 0; k < 3; ++k) mdo->cen[k] = cen[k], mdo->hdim[k] = hdim[k];
  for (int k = 0; k < 4; ++k) mdo->init_col[k] = 1.0f;
  for (int k = 0; k < 3; ++k) mdo->dcolv[k] = mdo->dim;
  mdo->dcolv[3] = 1.0f;
  copy_initial_geometry(mdo);
  (void)PLIV_MDO_SetVarName(mdo, nullptr);
  return mdo;
}

// The result is read from the type buffer, since PLIV_SymMaskDO returns null whenever its test
// argument is set.
bool PLIV_isSymMaskDO(const char *text, char *mtype_out) {
  char own[8];
  if (text == nullptr) return false;
  char *buf = mtype_out != nullptr ? mtype_out : own;
  (void)PLIV_SymMaskDO(text, buf, nullptr, 1);
  return buf[0] != '\0';
}

bool PLIV_Guess_Str_MaskDO_Type(const char *name, char *mtype_out) {
  static const char FuncName[] = "PLIV_Guess_Str_MaskDO_Type";
  if (name == nullptr || mtype_out == nullptr) {
    PLIV_SL_Warn("Query with null file name");
    return false;
  }
  // Only the file's own name speaks for its type: a search of the whole
  // path would read a box file in a directory named Sphinx as balls.
  mtype_out[0] = '\0';
  (void)PLIV_SymMaskDO(base_name(name), mtype_out, nullptr, 1);
  // A telling name settles the type without opening the file, so its keyword comment is not
  // consulted and a missing file goes unnoticed here.
  if (mtype_out[0] != '\0') return true;

  FILE *fp = fopen(name, "r");
  if (fp == nullptr) {
    PLIV_SLP_Err("Could not open file %s for reading.\ncwd is set to: %s\n", name,
                 PLIV_object_upcalls().working_directory());
    return false;
  }
  // One byte more than is read, for the terminator that strstr needs; a shorter file ends at n
  // instead. The keywords are matched in lower case only.
  char head[101];
  const size_t n = fread(head, 1, 100, fp);
  head[n] = '\0';
  fclose(fp);
  if (strstr(head, "#mask-box") != nullptr)
    strcpy(mtype_out, "cube");
  else if (strstr(head, "#mask-sphere") != nullptr)
    strcpy(mtype_out, "ball");
  else
    PLR_Err("Don't know of %s", head);
  return mtype_out[0] != '\0';
}

PLIV_MaskDO *PLIV_ReadMaskDO(const char *fname, const char *parent_idcode) {
  static const char FuncName[] = "PLIV_ReadMaskDO";
  if (fname == nullptr) {
    PLIV_SLP_Err("NULL s");
    return nullptr;
  }
  char mtype[PLIV_MASK_TYPE_LENGTH] = "";
  if (!PLIV_Guess_Str_MaskDO_Type(fname, mtype)) {
    PLR_Err("Failed to guess MDO type");
    return nullptr;
  }
  MRI_IMAGE *im = mri_read_1D(fname);
  if (im == nullptr) {
    PLIV_SLP_Err("Failed to read 1D file");
    return nullptr;
  }
  const int nrow = im->nx, ncol = im->ny;
  const float *far = MRI_FLOAT_PTR(im);
  // The table is stored column after column: with 5 rows, row 2 of column 3 is element 2 + 3 * 5 =
  // 17.
  auto at = [&](int r, int c) { return far[r + c * nrow]; };
  // Shared exit for failures while the table is still held. It frees the table and the mask, which
  // may be null, so it must not be called after the table has been released.
  auto refuse = [&](PLIV_MaskDO *mdo) -> PLIV_MaskDO * {
    mri_free(im);
    PLIV_free_MaskDO(mdo);
    return nullptr;
  };
  if (nrow < 1 || far == nullptr) {
    PLIV_SLP_Err("Empty file");
    return refuse(nullptr);
  }
  // This check also bounds the index into layouts, which has entries for these four counts only.
  if (ncol != 4 && ncol != 6 && ncol != 7 && ncol != 9) {
    PLIV_SLP_Err("File must have\n4,6,7 or 9 columns.");
    return refuse(nullptr);
  }
  // After three centre columns come one or three sizes, then perhaps three colours. Seven columns
  // put the colours at 4 to 6, nine columns at 6 to 8.
  const bool one_size = ncol == 4 || ncol == 7;
  const int nsize = one_size ? 1 : 3;
  const bool coloured = ncol == 7 || ncol == 9;
  for (int r = 0; r < nrow; ++r) {
    for (int c = 0; c < ncol; ++c)
      if (!std::isfinite(at(r, c))) {
        PLIV_SLP_Err("Value in row %d, column %d of %s is not a finite number", r, c, fname);
        return refuse(nullptr);
      }
    for (int c = 3; c < 3 + nsize; ++c)
      if (at(r, c) < 0.0f) {
        PLIV_SLP_Err("Negative size %f in row %d of %s", at(r, c), r, fname);
        return refuse(nullptr);
      }
  }
  static const char *const layouts[10] = {nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          "xc yc zc sz",
                                          nullptr,
                                          "Xc Yc Zc Xsz Ysz Zsz",
                                          "xc yc zc sz R G B",
                                          nullptr,
                                          "Xc Yc Zc Xsz Ysz Zsz R G B"};
  fprintf(stderr, "%s: %s file %s's format:\n%s\n", FuncName, mtype, fname, layouts[ncol]);

  // Allocated without colour arrays; they are added only when the table has colour columns. In a
  // mask left without them PLIV_Set_MaskDO_Color and PLIV_Set_MaskDO_Alpha return false.
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(nrow, fname, nullptr, parent_idcode, 0);
  if (mdo == nullptr) {
    fprintf(stderr, "Error %s: Failed in PLIV_Allocate_MaskDO.\n", FuncName);
    return refuse(nullptr);
  }
  (void)PLIV_Set_MaskDO_Type(mdo, mtype);
  if (!PLIV_AddMaskSaux(mdo)) {
    PLR_Err("Failed to add Mask Saux");
    return refuse(mdo);
  }
  for (int r = 0; r < nrow; ++r)
    for (int k = 0; k < 3; ++k) {
      mdo->cen[3 * r + k] = at(r, k);
      // Full edge lengths become half-dimensions: a size of 20 is stored as 10. Shape texts
      // differ, as their sizes are stored unhalved.
      mdo->hdim[3 * r + k] = at(r, one_size ? 3 : 3 + k) / 2.0f;
    }
  if (coloured) {
    mdo->init_col = static_cast<float *>(calloc(4 * static_cast<size_t>(nrow), sizeof(float)));
    mdo->dcolv = static_cast<float *>(calloc(4 * static_cast<size_t>(nrow), sizeof(float)));
    if (mdo->init_col == nullptr || mdo->dcolv == nullptr) {
      PLIV_SL_Crit("Failed in to allocate for colv.");
      return refuse(mdo);
    }
    for (int r = 0; r < nrow; ++r) {
      for (int k = 0; k < 3; ++k) {
        mdo->init_col[4 * r + k] = at(r, 3 + nsize + k);
        // The mask still has the allocator's dim of 0.5, so a red of 0.8 is kept in init_col and
        // drawn as 0.4. Alpha is set to 1 in both arrays and is not dimmed.
        mdo->dcolv[4 * r + k] = mdo->init_col[4 * r + k] * mdo->dim;
      }
      mdo->init_col[4 * r + 3] = mdo->dcolv[4 * r + 3] = 1.0f;
    }
  }
  mri_free(im);
  copy_initial_geometry(mdo);
  (void)PLIV_MDO_SetVarName(mdo, nullptr);
  return mdo;
}
