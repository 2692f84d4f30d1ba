// Item-code editing of a dataset header: the list is read item by item,
// each code by its step, and then applied stage by stage.
#include "dataset/editing/edit_items.h"

#include <cstdarg>
#include <cstdlib>

#include "dataset/editing/edit_items_steps.h"
#include "dataset/orientation.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int ncall = 0;

}  // namespace

int EDIT_dset_items(THD_3DIM_DATASET *dset, ...) {
  ENTRY("EDIT_dset_items");
  ncall++;
  EDIT_item_edit edit;
  edit.call = ncall;
  if (!ISVALID_DSET(dset)) {
    EDIT_item_report(edit, "invalid input dataset");
    RETURN(1);
  }
  edit.dset = dset;
  edit.dblk = dset->dblk;
  edit.dkptr = dset->dblk->diskptr;
  edit.daxes = dset->daxes;

  va_list ap;
  va_start(ap, dset);
  int iarg = 1;  // the dataset is argument 1
  while (true) {
    int flag = va_arg(ap, int);
    iarg++;
    if (flag == EKV_none) break;
    if (EDIT_item_step step = EDIT_find_item_step(flag)) {
      step(edit, flag, &ap);
    } else {
      ERROR_message("EDIT_dset_items[%d]: illegal opcode = %d at arg #%d\n", ncall, flag, iarg);
      edit.nerr++;
      if (edit.nerr > 9) {
        va_end(ap);
        RETURN(edit.nerr);
      }
      (void)va_arg(ap, void *);
    }
    iarg++;
  }
  va_end(ap);

  if (edit.nerr > 0) RETURN(edit.nerr);
  RETURN(EDIT_apply_items(edit));
}

// ---------------------------------------------------------------- voxel scaling
int THD_volDXYZscale(THD_DATAXES *daxes, float xyzscale, int reuse_shift) {
  static float shift[3] = {0.0f, 0.0f, 0.0f};  // by DICOM direction: RL, AP, IS
  if (daxes == nullptr) return 0;
  if (!(xyzscale > 0.0f)) return 1;
  int rl = std::abs(THD_get_axis_direction(daxes, ORI_R2L_TYPE));
  int ap = std::abs(THD_get_axis_direction(daxes, ORI_A2P_TYPE));
  int is = std::abs(THD_get_axis_direction(daxes, ORI_I2S_TYPE));
  if (rl == 0 || ap == 0 || is == 0) {
    // Reported and returned as a failure for the caller to decide, not a program stop: libraries do not exit.
    ERROR_message("-xyzscale: Indeterminate axis directions!");
    return 0;
  }
  int *n[3] = {&daxes->nxx, &daxes->nyy, &daxes->nzz};
  float *org[3] = {&daxes->xxorg, &daxes->yyorg, &daxes->zzorg};
  float *del[3] = {&daxes->xxdel, &daxes->yydel, &daxes->zzdel};
  // dicom_of[a] = DICOM direction of dataset axis a
  int dicom_of[3] = {0, 0, 0};
  dicom_of[rl - 1] = 0;
  dicom_of[ap - 1] = 1;
  dicom_of[is - 1] = 2;
  for (int a = 0; a < 3; a++) {
    float od = *del[a], nd = xyzscale * od;
    float oo = *org[a];
    float no;
    if (!reuse_shift) {
      no = oo + (float)(*n[a] - 1) * (od - nd) / 2.0f;
      shift[dicom_of[a]] = no - xyzscale * oo;
    } else {
      no = xyzscale * oo + shift[dicom_of[a]];
    }
    *del[a] = nd;
    *org[a] = no;
  }
  return 1;
}
