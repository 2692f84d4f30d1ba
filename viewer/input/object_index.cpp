/*
 * Linear scan of PLIVg_DOv that compares identifier codes exactly; entries without an object are
 * passed over, and the lowest matching index wins.
 */
#include "viewer/input/object_index.h"

#include <cstring>

#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"

int PLIV_input_object_index(const char *idcode, int kind) {
  for (int i = 0; idcode && PLIVg_DOv && i < PLIVg_N_DOv; ++i) {
    if ((kind >= 0 && PLIVg_DOv[i].ObjectType != kind) || PLIVg_DOv[i].OP == nullptr) continue;
    const char *id = PLIV_ADO_idcode(PLIVg_DOv[i].OP);
    if (id && std::strcmp(id, idcode) == 0) return i;
  }
  return -1;
}
