#include "viewer/viewer_startup.h"

#include "runtime/pliv_basics.h"
#include "runtime/upcalls.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_mixing.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/log/message_log.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/surface_object.h"
#include "surface/upcalls.h"
#include "viewer/cifti_objects.h"
#include "viewer/common_fields.h"
#include "viewer/display_objects.h"
#include "viewer/link_session_handlers.h"
#include "viewer/mappable_surface.h"
#include "viewer/object_lookups.h"
#include "viewer/surface_colour_mixing.h"
#include "viewer/viewer_registration.h"

namespace {

void set_io_notify(int on) {
  if (PLIVg_CF != nullptr) PLIVg_CF->InOut_Notify = on ? 1 : 0;
}

void free_object_vector(PLIV_DO *dov, int count) { PLIV_Free_Displayable_Object_Vect(dov, count); }

// The registry through which the surface loaders register what they load
// in PLIVg_DOv.  No vector yet: no count, and loaded surfaces stay with
// their caller.
PLIV_DO *common_vector(int **N_dov) {
  *N_dov = PLIVg_DOv != nullptr ? &PLIVg_N_DOv : nullptr;
  return PLIVg_DOv;
}

PLIV_SurfaceObject *find_surface(PLIV_DO *dov, int N_dov, const char *idcode) {
  return static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(idcode, dov, N_dov));
}

// The i-th mask object of the common vector, in vector order.
PLIV_MaskDO *registered_mask(int i) {
  for (int k = 0, seen = 0; PLIVg_DOv != nullptr && k < PLIVg_N_DOv; ++k)
    if (PLIVg_DOv[k].ObjectType == MASK_type && seen++ == i) return static_cast<PLIV_MaskDO *>(PLIVg_DOv[k].OP);
  return nullptr;
}

}  // namespace

void PLIV_viewer_install_hooks(void) {
  ORNU_Upcalls r = ORNU_upcalls();
  r.io_notify = set_io_notify;
  ORNU_install_upcalls(r);

  PLIV_Upcalls u = PLIV_upcalls();
  u.release.object_vector = free_object_vector;
  u.registry = {common_vector, PLIV_AddDO, find_surface};
  u.registered_mask = registered_mask;
  u.find_object = PLIV_find_any_object;
  u.colour_mix_mode = PLIV_ColMixMode_Current;
  // reports of kinds whose report routine is here
  u.kind_queries[VO_type].info = PLIV_VolumeObjectInfo;
  u.kind_queries[TRACT_type].info = PLIV_TractDOInfo;
  u.kind_queries[MASK_type].info = PLIV_MaskDOInfo;
  PLIV_install_upcalls(u);

  // the members answered by the modules of their objects
  PLIV_install_overlay_releaser();
  PLIV_install_mappable_surface_hooks();
  PLIV_install_cifti_object_hooks();
  PLIV_set_DO_releaser(MASK_type, PLIV_free_MaskDO_object);
  PLIV_install_link_services();
}

bool PLIV_viewer_startup(void) {
  PLIV_viewer_install_hooks();
  if (PLIVg_CF == nullptr) PLIVg_CF = PLIV_Create_CommonFields();
  if (PLIVg_CF == nullptr) return false;
  PLIV_set_message_log(PLIVg_CF->MessageList);
  PLIV_SetCommonDsetList(PLIVg_CF->DsetList);
  if (PLIVg_DOv == nullptr) {
    PLIVg_DOv = PLIV_Alloc_DisplayObject_Struct(PLIV_MAX_DISPLAYABLE_OBJECTS);
    PLIVg_N_DOv = 0;
  }
  return true;
}

void PLIV_viewer_shutdown(void) {
  PLIV_Upcalls u = PLIV_upcalls();
  u.registry = {nullptr, nullptr, nullptr};
  u.registered_mask = nullptr;
  u.prep_add_mappable_SO = nullptr;
  u.load_node_marker = nullptr;
  u.mappable_extras = nullptr;
  PLIV_install_upcalls(u);
  PLIV_Free_Displayable_Object_Vect(PLIVg_DOv, PLIVg_N_DOv);
  PLIVg_DOv = nullptr;
  PLIVg_N_DOv = 0;
  PLIV_Free_CommonFields(PLIVg_CF);  // also takes its log and dataset list back from the surface layer
  PLIVg_CF = nullptr;
}
