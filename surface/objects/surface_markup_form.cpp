/*
 * Releases the group before the form that points to it, then returns null.
 */
#include "surface/objects/surface_markup_form.h"

#include <cstdlib>

#include "surface/datasets/surface_markup.h"

PLIV_ORNU_SURFACE *PLIV_FreeOrnuSurfaceForm(PLIV_ORNU_SURFACE *form) {
  if (form) {
    PLIV_FreeOrnuSurfaceObject(form->ngr);
    free(form);
  }
  return nullptr;
}
