/*
 * Loads the volumes, graph datasets, tracts and masks that a surface list names beside its
 * surfaces. PLIV_LoadSpecExtraObject switches on the kind code; tracts and masks take a detour
 * through the loading upcalls, whose defaults are the two loaders defined here. Volumes, tracts
 * and masks are read first and then offered to the object registry, and an object it refuses is
 * reported and freed at once.
 */
#include "surface/loading/surface_list_extra_objects.h"

#include <cstdlib>

#include "dataset/disk_delete.h"
#include "dataset/open_dataset.h"
#include "surface/colour/dataset_loading.h"
#include "surface/datasets/object_type_names.h"
#include "surface/loading/loading_upcalls.h"
#include "surface/log/plain_report.h"
#include "surface/objects/mask_object_files.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"

namespace {

// Messages name the surface-list loader that asked for the object.
const char FuncName[] = "PLIV_LoadSpec_eng";

// Hands object to the registry in coordinates coord_type (2: world); false
// (the object still the caller's) when there is none or it refuses.
bool register_object(PLIV_DO *dov, int *N_dov, void *object, int kind, int coord_type = 2) {
  const PLIV_ObjectRegistry &r = PLIV_object_registry();
  return N_dov != nullptr && r.add(dov, N_dov, object, kind, coord_type);
}

void refused(int kind, const char *file) {
  PLR_Err("Could not register the %s object of %s: no object registry took it\n",
          PLIV_ObjectTypeCode2ObjectTypeName(kind), file);
}

}  // namespace

bool PLIV_LoadVolDO(const char *fname, int coord_type, PLIV_VolumeObject **VOp, int reg) {
  // Cleared before any work, so each failing return leaves the caller with null and not with a
  // stale pointer.
  if (VOp != nullptr) *VOp = nullptr;
  THD_3DIM_DATASET *dset = fname != nullptr ? THD_open_dataset(fname) : nullptr;
  if (dset == nullptr) {
    PLR_Err("Failed to load volume %s\n", fname ? fname : "(null)");
    return false;
  }
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject(fname);
  // dset is passed by address so that the call can change it; if it is still non-null after a
  // failure, it is released here, apart from the volume object.
  if (VO == nullptr || !PLIV_AddDsetVolumeObject(VO, &dset)) {
    PLR_Err("Failed to make a volume object of %s\n", fname);
    if (dset != nullptr) {
      THD_delete_3dim_dataset(dset, false);
      std::free(dset);
    }
    PLIV_FreeVolumeObject(VO);
    return false;
  }
  if (reg) {
    int *N_dov = nullptr;
    PLIV_DO *dov = PLIV_object_registry().common(&N_dov);
    if (!register_object(dov, N_dov, VO, VO_type, coord_type)) {
      refused(VO_type, fname);
      PLIV_FreeVolumeObject(VO);
      return false;
    }
  }
  // With reg the vector owns the object and *VOp is only a second pointer to it; without reg the
  // caller owns it through *VOp and must register or free it.
  if (VOp != nullptr) *VOp = VO;
  return true;
}

bool PLIV_LoadSpecTractFile(const char *file, PLIV_DO *dov, int *N_dov) {
  PLIV_TractDO *TDO = PLIV_ReadTractDO(file, nullptr);
  // When the reader returns null there is nothing to register or free, and the function still
  // returns true. The mask loader below works the same way.
  if (TDO != nullptr && !register_object(dov, N_dov, TDO, TRACT_type)) {
    refused(TRACT_type, file);
    PLIV_free_TractDO(TDO);
  }
  return true;
}

bool PLIV_LoadSpecMaskFile(const char *file, PLIV_DO *dov, int *N_dov) {
  PLIV_MaskDO *MDO = PLIV_ReadMaskDO(file, nullptr);
  if (MDO != nullptr && !register_object(dov, N_dov, MDO, MASK_type)) {
    refused(MASK_type, file);
    PLIV_free_MaskDO(MDO);
  }
  return true;
}

void PLIV_LoadSpecExtraObject(int kind, const char *file, PLIV_DO *dov, int *N_dov) {
  // An entry without a file name goes to its kind's loader all the same,
  // which refuses the empty name with its own message.
  if (file == nullptr) file = "";
  switch (kind) {
    case VO_type: {
      // Registered in the vector the loader was given, in world coordinates.
      PLIV_VolumeObject *VO = nullptr;
      // reg is 0 because PLIV_LoadVolDO would register in the common vector, which need not be the
      // dov given here. Ownership therefore stays here until register_object succeeds.
      if (PLIV_LoadVolDO(file, 2, &VO, 0) && !register_object(dov, N_dov, VO, VO_type)) {
        refused(VO_type, file);
        PLIV_FreeVolumeObject(VO);
      }
      break;
    }
    case GDSET_type:
      // No surface is passed, and dov and N_dov are not used for this kind.
      if (!PLIV_LoadDsetOntoSO_eng(file, nullptr, 1, 1, 1, nullptr)) PLR_Err("Failed to load %s\n", file);
      break;
    // Going through the record, not straight to the functions above, lets an installed viewer
    // routine take over. The returned flag is ignored, so a failure here does not stop the caller.
    case TRACT_type: (void)PLIV_loading_upcalls().load_tract_file(file, dov, N_dov); break;
    case MASK_type: (void)PLIV_loading_upcalls().load_mask_file(file, dov, N_dov); break;
    default:
      PLR_Err("Bad or unexpected type %s for %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind), file);
      break;
  }
}
