/*
 * Builds a dataset header, and on request its values, from an OpenDX grid, and returns the
 * matching command line. The public function settles the output prefix first, then parses the file
 * and leaves the rest to read_header, releasing the object array and prefix afterwards.
 * read_header finds the field's objects, checks them, reverses the axis order and derives
 * orientation, sizes and origin from the position steps. The command text and the dataset edit are
 * fed from these same values, so a change to one has to be carried to the other.
 */
#include "surface/formats/opendx_volume_headers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/orientation.h"
#include "runtime/file_system.h"
#include "surface/datasets/opendx_files.h"
#include "surface/datasets/raw_file_reads.h"
#include "surface/datasets/value_types.h"
#include "surface/datasets/volume_dataset_names.h"
#include "surface/formats/opendx_objects.h"
#include "surface/log/report.h"
#include "surface/objects/volume_parent_coordinates.h"

namespace {

// Everything after the object array is parsed; null after a logged error.
char *read_header(const char *FuncName, const char *fname, const char *prefix, THD_3DIM_DATASET *dset, int LoadData,
                  PLIV_OPENDX_STRUCT **dxv, int n) {
  int count = 0;
  PLIV_OPENDX_STRUCT *field = PLIV_Find_OpenDX_Object_Class(dxv, n, "field", &count);
  if (!field || count != 1) {
    PLIV_SL_Err("Failed to find one and only one field object");
    return nullptr;
  }
  PLIV_OPENDX_STRUCT *pos = nullptr, *con = nullptr, *dat = nullptr;
  // Ties each component word to the variable it fills and to its error text, so that one loop
  // serves all three look-ups.
  const struct {
    const char *word;
    PLIV_OPENDX_STRUCT **slot;
    const char *err;
  } parts[] = {{"positions", &pos, "Failed to find one and only one positions object"},
               {"connections", &con, "Failed to find one and only one connections object"},
               {"data", &dat, "Failed to find one and only one data object"}};
  // A failed lookup stops the walk; the read then fails, after the missing
  // positions or data object is reported.
  bool stopped = false;
  for (int i = 0; i < field->n_comp && !stopped; ++i) {
    if (!field->comp_name[i]) continue;
    // The break leaves just this inner loop; the stopped flag is what ends the walk over the
    // components.
    for (const auto &p : parts)
      if (std::strstr(field->comp_name[i], p.word) &&
          !(*p.slot = PLIV_OpenDX_Component_Object(dxv, n, field->comp_value[i]))) {
        PLIV_SL_Err("%s", p.err);
        stopped = true;
        break;
      }
  }
  (void)con;  // the grid's connections carry nothing the header needs
  if (!pos || !dat) {
    PLIV_SL_Err("Failed to find necessary objects");
    return nullptr;
  }
  // Reached when positions and data were found but some look-up failed, such as connections. A
  // field with no connections component at all does not set the flag and is accepted.
  if (stopped) return nullptr;
  if (dat->data_format == 0) return PLIV_SL_Err("Not a binary data file!"), nullptr;
  if (!dat->data) return PLIV_SL_Err("No data file!"), nullptr;
  if (pos->n_counts != 3) return PLIV_SL_Err("counts field must have 3 values"), nullptr;
  if (pos->n_delta != 9) return PLIV_SL_Err("delta must contain 9 elements!"), nullptr;
  const int tp = PLIV_CTypeName2VarType(dat->type);
  // The range test has to come first, because tp indexes the two five-entry tables below.
  if (tp < 0 || tp > 4) return PLIV_SL_Err("No support for this type"), nullptr;

  static const char *const kWord[] = {"3Db", "3Ds", "3Di", "3Df", "3Dd"};
  static const int kSize[] = {1, 2, 4, 4, 8};
  const char *swap = "";
  // Single bytes have no order to swap, so they get no option whatever the format. A short in a
  // format other than 1 gets -2swap, a float -4swap and a double -8swap.
  if (dat->data_format != 1 && kSize[tp] > 1) swap = kSize[tp] == 2 ? "-2swap" : kSize[tp] == 4 ? "-4swap" : "-8swap";
  const long off = dat->data_off ? std::strtol(dat->data_off, nullptr, 10) : 0;
  // The offset is text in the file: a missing or non-numeric one counts as 0, and the result is
  // clamped to 0..INT_MAX before it is narrowed to int.
  const int offset = off < 0 ? 0 : off > INT_MAX ? INT_MAX : static_cast<int>(off);

  // The last OpenDX axis is x.
  const int nx = pos->counts[2], ny = pos->counts[1], nz = pos->counts[0];
  // delta holds one three-value step per axis in file order, so d2 belongs to x and d0 to z.
  // Counts of 10, 20, 30 likewise give nx 30, ny 20, nz 10.
  const float *d0 = pos->delta, *d1 = pos->delta + 3, *d2 = pos->delta + 6;
  mat33 R;
  // Each index axis is a column, not a row: the orientation reader takes
  // columns as axes, and rows would transpose a permuted grid's codes.
  for (int r = 0; r < 3; ++r) {
    R.m[r][0] = d2[r];
    R.m[r][1] = d1[r];
    R.m[r][2] = d0[r];
  }
  const THD_ivec3 codes = THD_mat44_to_orient_codes(R);
  const int orient[3] = {codes.ijk[0], codes.ijk[1], codes.ijk[2]};
  auto length = [](const float *d) { return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); };
  // A size is the length of the step vector and so carries no direction; a step of (0, -2, 0)
  // gives 2, and its sense survives in the orientation codes alone.
  const float size[3] = {length(d2), length(d1), length(d0)};
  // The conversion works in place on a copy, because the plain sizes are still needed for the
  // field-of-view text; the origin below is handled the same way.
  float delta[3] = {size[0], size[1], size[2]};
  PLIV_sizemekra_2_deltaHEAD(orient, delta);
  // Origin values that the file does not give count as 0, and the order is reversed to match the
  // sizes.
  const float o[3] = {pos->n_origin > 2 ? pos->origin[2] : 0.0f, pos->n_origin > 1 ? pos->origin[1] : 0.0f,
                      pos->n_origin > 0 ? pos->origin[0] : 0.0f};
  float origin[3] = {o[0], o[1], o[2]};
  PLIV_originmekra_2_originHEAD(orient, origin);

  char letters[7] = {0};
  PLIV_orcode_to_orstring(orient[0], orient[1], orient[2], letters);
  const int nn[3] = {nx, ny, nz};
  char fov[3][128];
  // Entries a and a + 3 of letters label the two ends of axis a. With o = 0, a size of 2 and 10
  // voxels, the numbers run from 1.00 to 19.00.
  for (int a = 0; a < 3; ++a)
    std::snprintf(fov[a], sizeof fov[a], " -%cFOV %.2f%c-%.2f%c", "xyz"[a], o[a] + 0.5f * size[a], letters[a],
                  o[a] + (nn[a] - 0.5f) * size[a], letters[a + 3]);
  // This first pass just measures the text. Its format and arguments must stay identical to those
  // of the second pass, or the buffer no longer fits and the command is cut short.
  const int len = std::snprintf(nullptr, 0, "mekra %s %s %s %s -prefix %s %s:%d:0:%d:%d:%d:%s ", swap, fov[0], fov[1],
                                fov[2], prefix, kWord[tp], offset, nx, ny, nz, dat->data);
  char *cmd = static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1));
  if (!cmd) return PLIV_SL_Crit("Failed to allocate"), nullptr;
  std::snprintf(cmd, static_cast<size_t>(len) + 1, "mekra %s %s %s %s -prefix %s %s:%d:0:%d:%d:%d:%s ", swap, fov[0],
                fov[1], fov[2], prefix, kWord[tp], offset, nx, ny, nz, dat->data);

  const THD_ivec3 nxyz{{nx, ny, nz}};
  const THD_fvec3 del{{delta[0], delta[1], delta[2]}}, org{{origin[0], origin[1], origin[2]}};
  // A header the editor refuses fails the read rather than leaving the dataset on its old grid.
  if (EDIT_dset_items(dset, EKV_prefix, prefix, EKV_datum_all, tp, EKV_nxyz, nxyz, EKV_xyzdel, del, EKV_xyzorg, org,
                      EKV_xyzorient, codes, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_type, HEAD_ANAT_TYPE,
                      EKV_view_type, VIEW_ORIGINAL_TYPE, EKV_func_type, ANAT_BUCK_TYPE, EKV_none) != 0) {
    PLIV_SL_Err("Failed to set the header of %s", fname);
    // The command is already allocated here, so this exit has to free it.
    std::free(cmd);
    return nullptr;
  }
  if (LoadData) {
    int nvals = 0;
    void *vals = PLIV_BinarySuck(dat->data, tp, dat->data_format, offset, -1, &nvals);
    // A failed data read is logged and no more: the header is already set, and the command line is
    // still returned.
    if (!vals) {
      PLIV_SL_Err("Failed to read data file");
    } else {
      EDIT_substitute_brick(dset, 0, tp, vals);
    }
  }
  return cmd;
}

}  // namespace

char *PLIV_OpenDX_Read_CruiseVolHead(const char *fname, THD_3DIM_DATASET *dset, int LoadData) {
  static const char FuncName[] = {"PLIV_OpenDX_Read_CruiseVolHead"};
  if (!fname || !dset) {
    PLIV_SL_Err("NULL fname || NULL dset!");
    return nullptr;
  }
  char *prefix = PLIV_OrnuPrefix(fname, nullptr, nullptr, nullptr);
  if (!prefix || !THD_filename_is_safe(prefix)) {
    std::free(prefix);
    PLIV_SL_Err("Bad prefix");
    return nullptr;
  }
  // Tested before the file is parsed, so a clash costs no reading. The suffix goes with the
  // original view that read_header sets.
  if (THD_name_exists((std::string(prefix) + "+orig.HEAD").c_str())) {
    std::free(prefix);
    PLIV_SL_Err("Bad prefix, output dset exists");
    return nullptr;
  }
  int n = 0;
  PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read(fname, &n);
  if (!dxv) {
    std::free(prefix);
    PLIV_SL_Err("Failed to read DX file.");
    return nullptr;
  }
  // The command holds its own copy of the prefix and data file name, so both sources can be
  // released before it is returned.
  char *cmd = read_header(FuncName, fname, prefix, dset, LoadData, dxv, n);
  PLIV_Free_OpenDX_StructVec(dxv, n);
  std::free(prefix);
  return cmd;
}
