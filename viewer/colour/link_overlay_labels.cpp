/*
 * Formats an overlay label into one of ten static buffers used in turn, with a prefix chosen by
 * the object's kind. Callers must not free the result, and its text lasts only until the tenth
 * later call reuses the buffer.
 */
#include "viewer/colour/link_overlay_labels.h"

#include <cstdio>

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"

const char *PLIV_OrnuOverlayLabel(const void *ado, int n) {
  static const char FuncName[] = {"PLIV_OrnuOverlayLabel"};
  static char pool[10][64];
  static int next = 0;
  char *s = pool[next];
  next = (next + 1) % 10;
  s[0] = '\0';
  // The kind code is read as the object's first int; a null object gets -1 instead of being read.
  const int kind = ado ? *static_cast<const int *>(ado) : -1;
  switch (kind) {
    case SO_type: {
      const int side = static_cast<const PLIV_SurfaceObject *>(ado)->Side;
      const char *pre = side == PLIV_RIGHT ? "rh." : side == PLIV_LEFT ? "lh." : "";
      // Number 3 on a right-hand surface gives "rh.FuncOrnu_03".
      std::snprintf(s, 63, "%sFuncOrnu_%02d", pre, n);
      break;
    }
    case VO_type:
      // The size of 63 leaves room for 62 characters and the terminating zero; longer text is cut.
      std::snprintf(s, 63, "VO.%s.FuncOrnu_%02d", PLIV_ADO_sLabel(ado), n);
      break;
    case TRACT_type:
      std::snprintf(s, 63, "TR.%s.FuncOrnu_%02d", PLIV_ADO_sLabel(ado), n);
      break;
    case MASK_type:
      std::snprintf(s, 63, "MS.%s.FuncOrnu_%02d", PLIV_ADO_sLabel(ado), n);
      break;
    default:
      PLIV_S_Err("No Ornu Overlay Label for %s\n", ado ? PLIV_ADO_sLabel(ado) : "(null)");
      std::snprintf(s, 63, "Errific");
      break;
  }
  return s;
}
