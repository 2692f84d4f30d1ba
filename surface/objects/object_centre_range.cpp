#include "surface/objects/object_centre_range.h"

#include <cstdlib>
#include <cstring>

#include "runtime/parsed_names.h"
#include "runtime/text_buffer.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/log/plain_report.h"
#include "surface/objects/cifti_domain_objects.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_objects.h"
#include "surface/upcalls.h"

namespace {

int kind_of(const void *ado) { return *static_cast<const int *>(ado); }

const PLIV_ADO_KindQueries *installed(int kind) {
  return (kind >= 0 && kind < N_DO_TYPES) ? &PLIV_upcalls().kind_queries[kind] : nullptr;
}

}  // namespace

float *PLIV_ADO_Center(const void *ado, float *cen) {
  static const char FuncName[] = {"PLIV_ADO_Center"};
  static float ring[10][3];
  static int which = 0;
  if (!cen) {
    which = (which + 1) % 10;
    cen = ring[which];
  }
  cen[0] = cen[1] = cen[2] = 0.0f;
  if (!ado) return cen;
  const int kind = kind_of(ado);
  switch (kind) {
    case SO_type: memcpy(cen, static_cast<const PLIV_SurfaceObject *>(ado)->Center, 3 * sizeof(float)); return cen;
    case VO_type: return PLIV_VO_Grid_Center(static_cast<const PLIV_VolumeObject *>(ado), cen);
    case TRACT_type: return PLIV_TDO_Cached_Center(static_cast<PLIV_TractDO *>(const_cast<void *>(ado)), cen);
    case MASK_type: return PLIV_MDO_Center(static_cast<const PLIV_MaskDO *>(ado), cen);
    case CDOM_type: {
      const auto *CO = static_cast<const PLIV_CIFTI_DO *>(ado);
      float sum[3] = {0, 0, 0};
      int counted = 0;
      for (int i = 0; i < CO->N_subdoms; ++i) {
        const void *sub = PLIV_CIFTI_subdom_ado(CO, i);
        if (!sub) continue;
        int sk = kind_of(sub);
        if (sk == SO_type || sk == VO_type) {
          float c[3];
          PLIV_ADO_Center(sub, c);
          for (int k = 0; k < 3; ++k) sum[k] += c[k];
          ++counted;
        } else if (sk == CDOM_type) {
          PLR_Err("This should not happen. If it does, consider recursion problems");
        } else {
          PLR_Err("No support for subtype %d", sk);
        }
      }
      if (counted > 0)
        for (int k = 0; k < 3; ++k) cen[k] = sum[k] / (float)counted;
      return cen;
    }
    default: break;
  }
  const PLIV_ADO_KindQueries *q = installed(kind);
  if (q && q->center) return q->center(ado, cen);
  PLR_Err("Not ready to return center for type %s", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  return cen;
}

float *PLIV_ADO_Range(const void *ado, float *mM) {
  static const char FuncName[] = {"PLIV_ADO_Range"};
  static float ring[10][6];
  static int which = 0;
  if (!mM) {
    which = (which + 1) % 10;
    mM = ring[which];
  }
  for (int k = 0; k < 3; ++k) {
    mM[2 * k] = 1.0e24f;
    mM[2 * k + 1] = -1.0e24f;
  }
  if (!ado) return mM;
  const int kind = kind_of(ado);
  switch (kind) {
    case SO_type: return PLIV_SDO_XYZ_Range(static_cast<const PLIV_SurfaceObject *>(ado), mM);
    case VO_type: return PLIV_VO_XYZ_Range(static_cast<const PLIV_VolumeObject *>(ado), mM);
    case TRACT_type: return PLIV_TDO_Cached_Range(static_cast<PLIV_TractDO *>(const_cast<void *>(ado)), mM);
    case MASK_type: return PLIV_MDO_XYZ_Range(static_cast<const PLIV_MaskDO *>(ado), mM);
    case CDOM_type: return PLIV_CIFTI_DO_XYZ_Range(static_cast<const PLIV_CIFTI_DO *>(ado), mM);
    default: break;
  }
  const PLIV_ADO_KindQueries *q = installed(kind);
  if (q && q->range) return q->range(ado, mM);
  PLR_Err("Not ready to return range for type %s", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  return mM;
}

char *PLIV_ADO_Info(const void *ado, DList *dset_list, int detail) {
  static const char FuncName[] = {"PLIV_ADO_Info"};
  (void)dset_list;
  if (!ado) {
    PLIV_STRING *SS = PLIV_StringAppend_va(PLIV_StringAppend(nullptr, nullptr), "NULL input to %s\n", FuncName);
    SS = PLIV_StringAppend(SS, nullptr);
    if (!SS) return nullptr;
    char *s = SS->s;
    free(SS);
    return s;
  }
  const int kind = kind_of(ado);
  switch (kind) {
    case SO_type: return PLIV_SurfaceObject_Info(static_cast<const PLIV_SurfaceObject *>(ado));
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return PLIV_DsetInfo(static_cast<PLIV_DSET *>(const_cast<void *>(ado)), detail);
    case CDOM_type:
      PLR_Err("Have not written PLIV_CIFTI_Info yet");
      return PLIV_copy_string("Have not written PLIV_CIFTI_Info yet");
    default: break;
  }
  const PLIV_ADO_KindQueries *q = installed(kind);
  if (q && q->info) return q->info(ado, detail);
  PLIV_STRING *SS = PLIV_StringAppend_va(PLIV_StringAppend(nullptr, nullptr), "Not ready to give info for %s\n",
                                         PLIV_ObjectTypeCode2ObjectTypeName(kind));
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return nullptr;
  char *s = SS->s;
  free(SS);
  return s;
}
