/*
 * Builds one markup object for a whole surface from a template holding a single element. The
 * template is checked first, then its group attributes are copied and its element is duplicated
 * once per node, and last the new group is wrapped in a displayable entry. A failure on the way
 * releases the group built so far, so the caller gets a complete entry or null.
 */
#include "viewer/objects/node_object_copies.h"

#include <cstdio>
#include <cstdlib>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/markup_objects.h"

PLIV_DO *PLIV_Multiply_NodeObjects(const PLIV_SurfaceObject *SO, const PLIV_DO *DO) {
  static const char FuncName[] = "PLIV_Multiply_NodeObjects";
  if (SO == nullptr || DO == nullptr) return nullptr;
  if (DO->ObjectType != NIDO_type || DO->OP == nullptr) {
    PLIV_S_Err("Not ready for object type %s (%d)", PLIV_ObjectTypeCode2ObjectTypeName(DO->ObjectType), DO->ObjectType);
    return nullptr;
  }
  const auto *src = static_cast<const PLIV_NIDO *>(DO->OP);
  const int parts = src->ngr ? src->ngr->part_num : 0;
  if (parts != 1) {
    PLIV_S_Err("CommonNodeMarker has %d elements in it.\nNot common I'd say.\n", parts);
    return nullptr;
  }
  if (NI_element_type(src->ngr->part[0]) != NI_ELEMENT_TYPE) {
    PLIV_S_Err("Not ready to duplicate anything but NI_ELEMENT_TYPE");
    return nullptr;
  }
  PLIV_NIDO *made = PLIV_Alloc_NIDO(nullptr, "from_CommonNodeObject", SO->idcode_str);
  if (made == nullptr) return nullptr;
  const struct {
    const char *name, *fallback;
  } copied[] = {{"bond", "s"},
                {"coord_type", "mobile"},
                {"default_font", "font9"},
                {"default_color", "1.0 1.0 1.0 1.0"},
                {"render_mode", ""}};
  for (const auto &a : copied) {
    const char *v = NI_get_attribute(src->ngr, a.name);
    // An attribute the template lacks still gets a value here, so the new group has all five set.
    NI_set_attribute(made->ngr, a.name, v ? v : a.fallback);
  }
  char node[32];
  for (int k = 0; k < SO->N_Node; ++k) {
    auto *copy = static_cast<NI_element *>(NI_duplicate(src->ngr->part[0], 1));
    if (copy == nullptr) {
      PLIV_S_Err("Failed to create duplicate element");
      PLIV_free_NIDO(made);
      return nullptr;
    }
    std::snprintf(node, sizeof node, "%d", k);
    // The duplicate brings the template's attributes with it, so "node" is set afterwards to
    // replace a value copied from there. Three nodes give elements bound to 0, 1 and 2.
    NI_set_attribute(copy, "node", node);
    NI_add_to_group(made->ngr, copy);
  }
  auto *entry = static_cast<PLIV_DO *>(std::calloc(1, sizeof(PLIV_DO)));
  if (entry == nullptr) {
    PLIV_free_NIDO(made);
    return nullptr;
  }
  entry->OP = made;
  entry->ObjectType = NIDO_type;
  entry->CoordType = PLIV_LOCAL;
  return entry;
}
