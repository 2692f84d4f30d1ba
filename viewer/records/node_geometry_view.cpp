/*
 * Gives node-based drawing one flat view of coordinates, three floats per node, whatever kind of
 * object they come from. The loader branches on the object's type: a surface lends its own arrays,
 * while a graph link goes through its dataset and variant to the point-list code. That code
 * gathers three separate coordinate columns into one interleaved column kept in the dataset's
 * group, and later calls reuse it unless asked to recompute. The pointers handed out are borrowed
 * and must not be freed by the caller.
 */
#include "viewer/records/node_geometry_view.h"

#include <cstring>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "runtime/string_arrays.h"
#include "runtime/trace.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/dataset_label.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_variants.h"

namespace {

// The float column labelled label of the point list, or null.
float *labelled_column(NI_element *nel, const char *labs, const char *label) {
  // The label's position in the list serves as the column number, so labels and columns must stay
  // in the same order: with "Gnode Index;Gnode X", "Gnode X" gives 1 and vec[1] is read.
  const int i = PLIV_NI_find_in_cs_string(labs, ";", label);
  if (i < 0 || i >= nel->vec_num || nel->vec_type[i] != NI_FLOAT) return nullptr;
  return static_cast<float *>(nel->vec[i]);
}

NI_element *find_part(NI_group *ngr, const char *name) {
  for (int i = 0; ngr != nullptr && i < ngr->part_num; ++i) {
    if (NI_element_type(ngr->part[i]) != NI_ELEMENT_TYPE) continue;
    auto *nel = static_cast<NI_element *>(ngr->part[i]);
    if (nel->name != nullptr && std::strcmp(nel->name, name) == 0) return nel;
  }
  return nullptr;
}

}  // namespace

float *PLIV_GDSET_NodeList(PLIV_DSET *dset, int *N_Node, int recompute, int **ind, const char *variant) {
  static const char FuncName[] = "PLIV_GDSET_NodeList";
  if (N_Node) *N_Node = -1;
  if (variant == nullptr || variant[0] == '\0') variant = "GMATRIX";
  // A variant beginning with these nine characters returns quietly, with the count at -1 and *ind
  // untouched.
  if (std::strncmp(variant, "TheShadow", 9) == 0) return nullptr;
  if (std::strcmp(variant, "G3D") == 0) {
    NI_element *nel = dset ? PLIV_FindGDsetNodeListElement(dset) : nullptr;
    if (nel == nullptr) {
      PLIV_S_Err("Failed to find Dset %s's NodeListElement\n", PLIV_dset_label_for_messages(dset));
      return nullptr;
    }
    const char *labs = NI_get_attribute(nel, "COLMS_LABS");
    if (labs == nullptr) {
      PLIV_S_Err("What can I say?");
      return nullptr;
    }
    // *ind is written only when an integer index column exists, so the caller sets it to null
    // first.
    if (ind != nullptr) {
      const int i = PLIV_NI_find_in_cs_string(labs, ";", "Gnode Index");
      if (i >= 0 && i < nel->vec_num && nel->vec_type[i] == NI_INT) *ind = static_cast<int *>(nel->vec[i]);
    }
    NI_element *disp = find_part(dset->ngr, "disp_NodeList");
    if (disp == nullptr) {
      disp = NI_new_data_element("disp_NodeList", 3 * nel->vec_len);
      if (disp == nullptr) {
        PLIV_S_Err("Failed to create disp_NodeList");
        return nullptr;
      }
      // From here the group holds the element, so the error exits below do not free it.
      NI_add_to_group(dset->ngr, disp);
      NI_add_column(disp, NI_FLOAT, nullptr);
      // A column just made has no coordinates yet, so the fill runs even if the caller did not ask
      // for it.
      recompute = 1;
    }
    // A kept column shorter than three floats per point is refused; otherwise the fill below and
    // the readers would run past its end.
    if (disp->vec_num < 1 || disp->vec_len < 3 * nel->vec_len) {
      PLIV_S_Err("Failed to create disp_NodeList");
      return nullptr;
    }
    if (N_Node) *N_Node = nel->vec_len;
    auto *xyz = static_cast<float *>(disp->vec[0]);
    if (recompute) {
      const char *names[3] = {"Gnode X", "Gnode Y", "Gnode Z"};
      float *c[3];
      for (int k = 0; k < 3; ++k) {
        c[k] = labelled_column(nel, labs, names[k]);
        if (c[k] == nullptr) {
          PLIV_S_Err("Failed to find %c", "XYZ"[k]);
          return nullptr;
        }
      }
      // Point p takes slots 3p to 3p+2, so point 2 lands in xyz[6], xyz[7] and xyz[8].
      for (int p = 0; p < nel->vec_len; ++p)
        for (int k = 0; k < 3; ++k) xyz[3 * p + k] = c[k][p];
    }
    return xyz;
  }
  if (std::strcmp(variant, "GMATRIX") == 0) {
    if (ind) *ind = nullptr;
    return nullptr;
  }
  if (std::strcmp(variant, "GRELIEF") == 0) {
    PLIV_S_Err("Not ready yet for GMATRIX");
  } else {
    PLIV_S_Err("Bad draw variant >%s< for %s\n", variant, PLIV_dset_label_for_messages(dset));
    PLIV_S_Note("Bad draw variant");
    DBG_print_stack(stderr);
  }
  if (ind) *ind = nullptr;
  return nullptr;
}

float *PLIV_CDOM_NodeList(void *, int *, int **) {
  static const char FuncName[] = "PLIV_CDOM_NodeList";
  PLIV_S_Err("Not ready yet. Whos is calling? What would this be?");
  return nullptr;
}

bool PLIV_Load_Dumb_DO(void *ado, PLIV_DUMB_DO *DDO) {
  static const char FuncName[] = "PLIV_Load_Dumb_DO";
  if (ado == nullptr || DDO == nullptr) return false;
  *DDO = PLIV_DUMB_DO{};
  // Starts as not filled, so a case that leaves without setting 0 makes the function return false.
  DDO->err = 2;
  const int tp = PLIV_ADO_type(ado);
  switch (tp) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      DDO->idcode_str = SO->idcode_str;
      DDO->NodeList = SO->NodeList;
      DDO->N_Node = SO->N_Node;
      if (SO->EL != nullptr) DDO->AvgLe = SO->EL->AvgLe;
      DDO->err = 0;
      break;
    }
    case GRAPH_LINK_type: {
      auto *g = static_cast<PLIV_GraphLinkDO *>(ado);
      DDO->idcode_str = PLIV_ADO_idcode(g);
      int n = 0;
      DDO->NodeList = PLIV_GDSET_NodeList(PLIV_find_GLDO_Dset(g), &n, 0, &DDO->NodeIndex, PLIV_ADO_variant(g));
      DDO->N_Node = n;
      DDO->AvgLe = 4;
      // Counts as filled even when no list came back: for "GMATRIX" NodeList is null and N_Node is
      // -1, so callers must test NodeList.
      DDO->err = 0;
      break;
    }
    case CDOM_type:
      DDO->idcode_str = PLIV_ADO_idcode(ado);
      (void)PLIV_CDOM_NodeList(ado, &DDO->N_Node, &DDO->NodeIndex);
      DDO->N_Node = 0;
      DDO->NodeIndex = nullptr;
      DDO->AvgLe = 4;
      DDO->err = 0;
      break;
    case GDSET_type: PLIV_S_Err("Bad idea, no nodelist possible without variant"); break;
    default: PLIV_S_Err("Not used to filling type %d\n", tp); break;
  }
  return DDO->err == 0;
}
