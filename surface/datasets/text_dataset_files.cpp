/*
 * Builds surface datasets from numeric arrays and hands out the bare matrices of 1-D text files. A
 * dataset load resolves the file name, reads an image and passes its values through
 * PLIV_far2dset_eng to array_to_dset, which the int converters share. The bare loaders go through
 * load_1D_matrix, which takes the value array out of the image. Failures are pushed on the work
 * message log, and some entry points also flush it. The count of shape warnings is the one state
 * kept here between calls.
 */
#include "surface/datasets/text_dataset_files.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "image/files/mri_read_1D.h"
#include "image/files/typed_tables.h"
#include "image/mri_image.h"
#include "image/mri_transpose.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_extensions.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/dataset_load_parent.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/work_log.h"

namespace {

// Doubles as the "already warned" flag: once it is not 0, PLIV_far2dset_eng skips the warning and
// builds the dataset.
int transpose_warnings = 0;

// Keep this text under 998 characters, the length at which a log entry cuts its message.
const char kTransposeWarning[] =
    "Unusual 1D file dimensions.\nNumber of rows (nodes) much less\nthan number of columns (sub-bricks).\n"
    "This warning is put up in case\nyou have the dataset incorrectly \ntransposed for some reason. Should\n"
    "you need to transpose it again, use \nthe program morvund .\n1D files where the number of columns\n"
    "is much larger than the number of \nrows will take a long time to load \nand a longer time, much longer "
    "a times,\nto have the X interface initialized.\nThe read operation was cancelled this\n"
    "time, read the file again if you think\nthe file you are reading is properly \nformatted. "
    "This warning will\nno be shown again in this session.\nSet the environment variable \n"
    "PLIV_1D_Transpose_Warn = NO\nin .plivrc if you do not want to see\nthis warning ever again.\n";

// Shared by the float and int converters. ctp must be the column type that matches T, since the
// values are handed on as an untyped column. nullp and nullarr let each caller name its own
// argument in the log. Zero lengths pass the checks; with vec_num 0 the loop adds no column.
template <typename T>
PLIV_DSET *array_to_dset(const char *FuncName, const char *FullName, const char *dset_id, const char *dom_id, T **arp,
                         int vec_len, int vec_num, int ptr_cpy, int ctp, const char *nullp, const char *nullarr) {
  if (!FullName) {
    PLIV_PushWorkErrLog("SL_Err", "Need a FullName", FuncName);
    return nullptr;
  }
  if (!arp) {
    PLIV_PushWorkErrLog("SL_Err", nullp, FuncName);
    return nullptr;
  }
  if (!*arp) {
    PLIV_PushWorkErrLog("SL_Err", nullarr, FuncName);
    return nullptr;
  }
  if (vec_len < 0 || vec_num < 0) {
    PLIV_PushWorkErrLog("SL_Err", "Negative vec_len or vec_num", FuncName);
    return nullptr;
  }
  if (ptr_cpy) {
    PLIV_PushWorkErrLog("SL_Err", "Pointer copy not supported yet", FuncName);
    return nullptr;
  }
  PLIV_DSET *dset = PLIV_CreateDsetPointer(FullName, PLIV_NODE_BUCKET, dset_id, dom_id, vec_len);
  if (!dset) {
    PLIV_PushWorkErrLog("SL_Crit", "Failed to create dset", FuncName);
    return nullptr;
  }
  for (int k = 0; k < vec_num; ++k) {
    // Vector k starts at k * vec_len, so with 4 rows column 2 starts at value 8. The cast makes
    // the product size_t, because a large matrix such as 50000 by 50000 would overflow int.
    if (!PLIV_AddDsetNelCol(dset, "numeric", ctp, *arp + static_cast<size_t>(k) * vec_len, nullptr, 1)) {
      PLIV_PushWorkErrLog("SL_Crit", "Failed in PLIV_AddDsetNelCol", FuncName);
      // A dataset with only some of its columns is freed rather than returned.
      PLIV_FreeDset(dset);
      return nullptr;
    }
  }
  return dset;
}

}  // namespace

int PLIV_1D_transpose_warnings(void) { return transpose_warnings; }

PLIV_DSET *PLIV_far2dset_eng(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                             int vec_num, int ptr_cpy) {
  static const char FuncName[] = {"PLIV_far2dset_eng"};
  // The shape is judged only for valid arguments, so a bad call gets its own error from
  // array_to_dset and does not use up the single warning. With 5 rows, 1000 columns pass and 1001
  // trigger it, as 5 * 200 < 1001. The 64-bit product cannot overflow.
  if (FullName && farp && *farp && vec_len >= 0 && vec_num >= 0 && !ptr_cpy &&
      (static_cast<int64_t>(vec_len) * 200 < vec_num || vec_num > 50000)) {
    const char *e = std::getenv("PLIV_1D_Transpose_Warn");
    // Only the exact text "NO" turns the warning off; an unset variable or "no" leaves it on.
    if (!(e && std::strcmp(e, "NO") == 0) && transpose_warnings == 0) {
      PLIV_PushWorkErrLog("SLP_Warn", kTransposeWarning, FuncName);
      ++transpose_warnings;
      return nullptr;  // cancelled this once; the next load goes through
    }
  }
  return array_to_dset(FuncName, FullName, dset_id, dom_id, farp, vec_len, vec_num, ptr_cpy, PLIV_NODE_FLOAT,
                       "NULL farp", "NULL *farp");
}

PLIV_DSET *PLIV_far2dset(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                         int vec_num, int ptr_cpy) {
  PLIV_DSET *d = PLIV_far2dset_eng(FullName, dset_id, dom_id, farp, vec_len, vec_num, ptr_cpy);
  WorkErrLog_ns();
  return d;
}

PLIV_DSET *PLIV_iar2dset_eng(const char *FullName, const char *dset_id, const char *dom_id, int **iarp, int vec_len,
                             int vec_num, int ptr_cpy) {
  static const char FuncName[] = {"PLIV_iar2dset_eng"};
  return array_to_dset(FuncName, FullName, dset_id, dom_id, iarp, vec_len, vec_num, ptr_cpy, PLIV_NODE_INT, "NULL iarp",
                       "NULL *iarp");
}

PLIV_DSET *PLIV_iar2dset_ns(const char *FullName, const char *dset_id, const char *dom_id, int **iarp, int vec_len,
                            int vec_num, int ptr_cpy) {
  PLIV_DSET *d = PLIV_iar2dset_eng(FullName, dset_id, dom_id, iarp, vec_len, vec_num, ptr_cpy);
  WorkErrLog_ns();
  return d;
}

// verb silences only the missing-file and failed-read messages; a null name and a failed
// conversion are logged in either case.
PLIV_DSET *PLIV_Load1DDset_eng(const char *name, int verb) {
  static const char FuncName[] = {"PLIV_Load1DDset_eng"};
  if (!name) {
    PLIV_PushWorkErrLog("SL_Err", "Null Name", FuncName);
    return nullptr;
  }
  // Cut at "{" too: cut at "[" only, a name with a row selector alone (data.1D{0..3}) fails the existence test.
  std::string given = name;
  // Splits off the selectors, since only the bare name can be tested on disk. For "data[2]" with
  // just data.1D.dset present, base is "data", full becomes "data.1D.dset" and the name read is
  // "data.1D.dset[2]".
  size_t cut = given.find_first_of("[{");
  std::string base = given.substr(0, cut);
  std::string selectors = cut == std::string::npos ? "" : given.substr(cut);
  std::string full = base;
  if (!PLIV_filexists(base.c_str())) {
    char *alt = PLIV_Extension(base.c_str(), ".1D.dset", 0);
    bool found = alt && PLIV_filexists(alt);
    if (found) full = alt;
    std::free(alt);
    if (!found) {
      if (verb) PLIV_PushWorkErrLog("SL_Err", ("Failed to find dset file " + base + ".").c_str(), FuncName);
      return nullptr;
    }
  }
  // The found file with the caller's selectors: the name as given fails the read of a file found by adding ".1D.dset".
  std::string readname = full + selectors;
  MRI_IMAGE *im = mri_read_1D(readname.c_str());
  if (!im) {
    if (verb) PLIV_PushWorkErrLog("SLP_Err", ("Failed to read file " + full).c_str(), FuncName);
    return nullptr;
  }
  const char *parent = PLIV_get_dset_load_parent();
  // The hashed text leaves out the selectors, so loads of different columns of one file under the
  // same parent get the same id.
  std::string src = parent ? std::string(parent) + full : full;
  char *id = UNIQ_hashcode(src.c_str());
  char fresh[50] = {0};
  // Without a hash the dataset still needs an id, so a fresh unique one is made.
  if (!id) UNIQ_idcode_fill(fresh);
  float *far = mri_float_ptr(im);
  // nx counts the rows and ny the columns of the image, and each column lies contiguous in its
  // data, which is the layout the converter expects.
  PLIV_DSET *dset = PLIV_far2dset_eng(full.c_str(), id ? id : fresh, nullptr, &far, im->nx, im->ny, 0);
  std::free(id);
  // Prints a shape warning right away, along with anything the caller had already logged. The
  // failure entry pushed below comes after this flush and stays on the log for the caller.
  WorkErrLog_ns();
  // The dataset holds copies of the values, so the image can go whether or not the conversion
  // worked.
  mri_free(im);
  if (!dset) {
    PLIV_PushWorkErrLog("SLP_Err", "Failed in PLIV_far2dset\n", FuncName);
    return nullptr;
  }
  return dset;
}

namespace {

// The values of the matrix the reader gives for a 1-D file, taken over from
// the image, with its shape as read in *ncol and *nrow.
void *load_1D_matrix(MRI_IMAGE *(*reader)(const char *), const char *name, int *ncol, int *nrow, int transpose,
                     int verb, const char *FuncName) {
  if (!name) {
    PLIV_PushWorkErrLog("SL_Err", "Null Name", FuncName);
    return nullptr;
  }
  MRI_IMAGE *im = reader(name);
  if (!im) {
    if (verb) PLIV_PushWorkErrLog("SLP_Err", (std::string("Failed to read file ") + name).c_str(), FuncName);
    return nullptr;
  }
  // Stored before any transposing, so the caller gets the shape of the file in both cases. For 3
  // rows and 2 columns, row 1 of column 1 is at 1 + 1 * 3 = 4 as read and at 1 + 1 * 2 = 3 after
  // transposing.
  if (ncol) *ncol = im->ny;
  if (nrow) *nrow = im->nx;
  if (transpose) {
    MRI_IMAGE *t = mri_transpose(im);
    mri_free(im);
    im = t;
    if (!im) {
      PLIV_PushWorkErrLog("SL_Crit", "Failed to transpose", FuncName);
      return nullptr;
    }
  }
  void *vals = mri_data_pointer(im);
  // Detaches the values from the image; otherwise mri_free would release the array that is about
  // to be returned.
  mri_set_data_pointer(nullptr, im);
  mri_free(im);
  return vals;
}

}  // namespace

// The cast here and in the two loaders below must match the element type its reader produces, as
// load_1D_matrix returns an untyped pointer.
float *PLIV_Load1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb) {
  return static_cast<float *>(load_1D_matrix(mri_read_1D, name, ncol, nrow, transpose, verb, "PLIV_Load1D_eng"));
}

double *PLIV_LoadDouble1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb) {
  return static_cast<double *>(
      load_1D_matrix(mri_read_double_1D, name, ncol, nrow, transpose, verb, "PLIV_LoadDouble1D_eng"));
}

complex *PLIV_LoadComplex1D_eng(const char *name, int *ncol, int *nrow, int transpose, int verb) {
  return static_cast<complex *>(
      load_1D_matrix(mri_read_complex_1D, name, ncol, nrow, transpose, verb, "PLIV_LoadComplex1D_eng"));
}

float *PLIV_Load1D_ns(const char *name, int *ncol, int *nrow, int transpose, int verb) {
  float *f = PLIV_Load1D_eng(name, ncol, nrow, transpose, verb);
  WorkErrLog_ns();
  return f;
}

int64_t PLIV_DsetDataBytes(const PLIV_DSET *dset) {
  if (!dset || !dset->dnel) return -1;
  int64_t sum = 0;
  const NI_element *nel = dset->dnel;
  for (int i = 0; i < nel->vec_num; ++i) {
    // A column whose type code has no rowtype adds nothing to the sum. Two float columns of 100
    // rows give 800.
    const NI_rowtype *rt = NI_rowtype_by_code(nel->vec_type[i]);
    if (rt) sum += NI_rows_byte_size(rt, nel->vec_len, nel->vec[i]);
  }
  return sum;
}
