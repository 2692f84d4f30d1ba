#include "surface/objects/object_centre_range.h"

#include <cstdlib>
#include <cstring>

#include "runtime/parsed_names.h"
#include "runtime/text_buffer.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"

namespace {

int kind_of(const void *ado) { return *static_cast<const int *>(ado); }

// A plain string of a growing text holding a formatted message.
char *message_text(const char *format, const char *arg) {
  PLIV_STRING *SS = PLIV_StringAppend_va(PLIV_StringAppend(nullptr, nullptr), format, arg);
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return nullptr;
  char *s = SS->s;
  free(SS);
  return s;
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
  const PLIV_ADO_KindQueries &q = PLIV_kind_queries(kind);
  if (float *c = q.center(ado, cen)) return c;  // null: the kind has no centre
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
  const PLIV_ADO_KindQueries &q = PLIV_kind_queries(kind);
  if (float *r = q.range(ado, mM)) return r;  // null: the kind has no range
  PLR_Err("Not ready to return range for type %s", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  return mM;
}

char *PLIV_ADO_Info(const void *ado, DList *dset_list, int detail) {
  if (!ado) return message_text("NULL input to %s\n", "PLIV_ADO_Info");
  const int kind = kind_of(ado);
  // A surface's report searches the given datasets for its convexity.
  if (kind == SO_type) return PLIV_SurfaceObject_Info(static_cast<const PLIV_SurfaceObject *>(ado), dset_list);
  // A kind without a report gives the "Not ready" text of its record's default.
  return PLIV_kind_queries(kind).info(ado, detail);
}
