/*
 * Creates and releases axis records, and registers the releaser so that general surface code can
 * free an axis without linking to this code. The registration runs during static initialisation,
 * before main.
 */
#include "surface/objects/axis_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"

namespace {

// Axes exist only when this file is linked in, so the surface release finds
// the axis releaser whenever a surface can hold one.
struct InstallAxisReleaser {
  // The whole table is read, one entry changed and the table put back, so that releasers
  // registered for other kinds survive.
  InstallAxisReleaser() {
    PLIV_ObjectUpcalls u = PLIV_object_upcalls();
    u.release.axis = PLIV_Free_Axis;
    PLIV_install_object_upcalls(u);
  }
} install_axis_releaser;

void set_rgba(float *c, float r, float g, float b) {
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = 1.0f;
}

}  // namespace

PLIV_Axis *PLIV_Alloc_Axis(const char *Name, int do_type) {
  static const char FuncName[] = {"PLIV_Alloc_Axis"};
  // Zeroed memory supplies the remaining defaults: style 0, a solid line, centre at the origin and
  // null Name and idcode_str, which PLIV_Free_Axis can free as they are.
  auto *Ax = static_cast<PLIV_Axis *>(calloc(1, sizeof(PLIV_Axis)));
  if (!Ax) {
    fprintf(stderr, "PLIV_Alloc_Axis Error: Failed to allocate Ax\n");
    return nullptr;
  }
  Ax->do_type = do_type;
  set_rgba(Ax->XColor, 1.0f, 0.0f, 0.0f);
  set_rgba(Ax->YColor, 0.0f, 1.0f, 0.0f);
  set_rgba(Ax->ZColor, 0.0f, 0.0f, 1.0f);
  Ax->LineWidth = 1.0f;
  for (float &h : Ax->HalfLength) h = 800.0f;
  if (Name) {
    // A name of 299 characters is still copied, one of 300 is not.
    if (strlen(Name) >= PLIV_AXIS_NAME_LIMIT) {
      fprintf(stderr, "Error %s: Name too long (> %d).\n", FuncName, PLIV_AXIS_NAME_LIMIT);
    } else {
      Ax->Name = PLIV_copy_string(Name);
      // The axis remains usable without a name, so a failed copy does not discard it, but it also
      // gets no identifier code.
      if (!Ax->Name) {
        fprintf(stderr, "Error %s: Failed to allocate for Ax->Name.\n", FuncName);
        return Ax;
      }
      Ax->idcode_str = static_cast<char *>(calloc(51, 1));
      if (Ax->idcode_str) UNIQ_idcode_fill(Ax->idcode_str);
    }
  }
  return Ax;
}

void PLIV_Free_Axis(PLIV_Axis *Ax) {
  if (!Ax) return;
  free(Ax->Name);
  free(Ax->idcode_str);
  free(Ax);
}
