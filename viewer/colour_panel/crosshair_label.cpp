/*
 * Builds a text object for a viewer's crosshair label and, given a viewer, swaps it in for the
 * label shown before. The text, font, place and colour are attributes of a single "T" element in
 * the object's group. The new object is complete before the old labels go, so a failure to create
 * it leaves the viewer as it was. Old labels are found by type and label name through the viewer's
 * own registration list.
 */
#include "viewer/colour_panel/crosshair_label.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "runtime/pliv_env.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/markup_object_files.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"

namespace {

std::string three(float a, float b, float c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " %f %f %f", static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
  return buf;
}

// Takes the viewer's earlier cross-hair labels out of the vector (they
// would pile up, one per selection).
void drop_earlier_labels(PLIV_SurfaceViewer *sv) {
  if (PLIVg_DOv == nullptr || sv->RegistDO == nullptr) return;
  // Matches are collected first and removed after the loop, since the removal works on the vector
  // and count that the loop is reading.
  std::vector<void *> old;
  for (int i = 0; i < sv->N_DO; ++i) {
    const int k = sv->RegistDO[i].iDO;
    if (k < 0 || k >= PLIVg_N_DOv || PLIVg_DOv[k].ObjectType != NIDO_type) continue;
    const auto *nido = static_cast<const PLIV_NIDO *>(PLIVg_DOv[k].OP);
    if (nido != nullptr && nido->Label != nullptr && std::strcmp(nido->Label, PLIV_XHAIR_LABEL_NAME) == 0)
      old.push_back(PLIVg_DOv[k].OP);
  }
  for (void *op : old) PLIV_RemoveDO(PLIVg_DOv, &PLIVg_N_DOv, op, 1);
}

}  // namespace

PLIV_NIDO *PLIV_NodeLabelToTextNIDO(const char *label, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_NodeLabelToTextNIDO";
  // Each viewer's label has a code of its own, so two viewers' labels are
  // told apart in the registration lists.
  char idcode[64] = {0};
  UNIQ_idcode_fill(idcode);
  PLIV_NIDO *nido = PLIV_BlankNIDO(idcode, PLIV_XHAIR_LABEL_NAME, nullptr, "fixed", nullptr);
  if (nido == nullptr) return nullptr;
  NI_element *nel = NI_new_data_element("T", 0);
  NI_set_attribute(nel, "v_align", "top");
  NI_set_attribute(nel, "h_align", "center");
  NI_set_attribute(nel, "shadow", "yes");
  NI_set_attribute(nel, "coord", three(0.5f, 1.0f, 0.0f).c_str());
  NI_set_attribute(nel, "text", label != nullptr ? label : "");
  const char *font = PLIV_EnvVal("PLIV_CrossHairLabelFont");
  NI_set_attribute(nel, "font", font != nullptr ? font : "f9");
  // Each channel is taken from 1, so a black background (0, 0, 0) gives white text (1, 1, 1).
  const std::string col = sv != nullptr ? three(1.0f - sv->clear_color[0], 1.0f - sv->clear_color[1],
                                                1.0f - sv->clear_color[2])
                                        : three(0.2f, 0.5f, 1.0f);
  NI_set_attribute(nel, "col", col.c_str());
  NI_add_to_group(nido->ngr, nel);
  if (sv == nullptr) return nido;
  drop_earlier_labels(sv);
  if (PLIVg_DOv == nullptr || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, nido, NIDO_type, PLIV_SCREEN)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO. (leak)\n", FuncName);
    PLIV_free_NIDO(nido);  // nobody else holds it
    return nullptr;
  }
  // Registration goes by index and takes the object just added to be the last one, so nothing may
  // be added between the two calls.
  if (!PLIV_RegisterDO(PLIVg_N_DOv - 1, sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO. (leak)\n", FuncName);
    return nullptr;
  }
  return nido;
}
