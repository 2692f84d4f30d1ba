/*
 * Turns a request text into a set of flags, clears those whose result already exists, and then
 * computes the rest in order of dependence: areas, edge and neighbour lists, convexity, winding,
 * curvature, member faces, draw masks. Results land in fields of the surface, except convexity,
 * which becomes a dataset in the given list. A matching parent lends its records by link instead
 * of having them computed again. Many failures are only printed, so a true result does not mean
 * that every requested item exists.
 */
#include "surface/objects/surface_metrics.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/linked_records.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/log/report.h"
#include "surface/mesh/convexity.h"
#include "surface/mesh/curvature.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "surface/mesh/triangle_normals.h"
#include "surface/mesh/winding.h"
#include "surface/objects/member_face_sets.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_preparation_hooks.h"

namespace {

// Matches a substring, so the separators in a request do not matter, and a longer word that
// contains a known one also counts.
bool has_word(const char *text, const char *word) { return text && strstr(text, word) != nullptr; }

// Takes the first non-empty of file name, label and id, then a fixed text, so the dataset always
// has a name. A path is put in front of a file name only: "./" and "a.ply" give
// "Convexity_./a.ply".
std::string convexity_name(const PLIV_SurfaceObject *SO) {
  std::string who;
  if (SO->Name.FileName && SO->Name.FileName[0])
    who = std::string(SO->Name.Path ? SO->Name.Path : "") + SO->Name.FileName;
  else if (SO->Label && SO->Label[0])
    who = SO->Label;
  else if (SO->idcode_str && SO->idcode_str[0])
    who = SO->idcode_str;
  else
    who = "Give_Peace_A_Chance";
  return "Convexity_" + who;
}

// Smoothing passes asked for in the environment: 0 when the variable is
// not set, else its value truncated (under 2: 5).
int convexity_smoothing_passes() {
  const char *v = getenv("PLIV_NumConvSmooth");
  if (!v) return 0;
  const double d = strtod(v, nullptr);
  // A value the int conversion cannot hold (beyond the int range, an
  // infinity, not a number) would overflow it: such a value counts as 5.
  if (!(d > double(INT_MIN) - 1.0 && d < double(INT_MAX) + 1.0)) return 5;
  const int n = static_cast<int>(d);
  // "3.9" gives 3 passes, while "1", "0" and text that is not a number give 5. Setting the
  // variable therefore never turns smoothing off; only leaving it unset does.
  return n < 2 ? 5 : n;
}

// A missing id on either side counts as no match, so nothing is borrowed without a positive
// identification.
bool same_domain(const PLIV_SurfaceObject *SO, const PLIV_SurfaceObject *parent) {
  return SO->LocalDomainParentID && parent->idcode_str && strcmp(SO->LocalDomainParentID, parent->idcode_str) == 0;
}
// The shared lists are made for a given number of nodes and faces, so a patch or cut surface with
// other counts cannot use the parent's. Only the totals are compared, not the faces themselves.
bool same_counts(const PLIV_SurfaceObject *SO, const PLIV_SurfaceObject *parent) {
  return SO->N_Node == parent->N_Node && SO->N_FaceSet == parent->N_FaceSet;
}

// Clears the field as well, so that no released pointer stays behind if no new masks are set.
void release_draw_masks(PLIV_SurfaceObject *SO) {
  if (SO->DW) PLIV_object_upcalls().release.draw_masks(SO->DW);
  SO->DW = nullptr;
}

}  // namespace

// The common list is looked up on every call, so one installed later takes over from then on. The
// module's own list lasts for the process, and if making it fails the next call tries again.
DList *PLIV_Mensoral_dset_list(void) {
  if (DList *common = PLIV_CommonDsetList()) return common;
  static DList *own = nullptr;
  if (!own) own = PLIV_NewDsetList();
  return own;
}

bool PLIV_Mensoral(PLIV_SurfaceObject *SO, const char *metricslist, PLIV_SurfaceObject *parent) {
  return PLIV_Mensoral_eng(SO, metricslist, parent, 1, PLIV_Mensoral_dset_list());
}

bool PLIV_Mensoral_eng(PLIV_SurfaceObject *SO, const char *metricslist, PLIV_SurfaceObject *parent, int debug,
                       DList *DsetList) {
  static const char FuncName[] = {"PLIV_Mensoral_eng"};
  if (debug >= 2) fprintf(stderr, "%s: Calculating surface metrics, please be patient...\n", FuncName);
  if (!DsetList) {
    PLIV_SL_Err("DsetList now is a must.");
    return false;
  }
  if (!SO || !metricslist) {
    PLIV_SL_Err("No surface or no request");
    return false;
  }
  // Kept apart from DoEL, which goes false when lists already exist; the check at the end needs to
  // know what was asked for.
  const bool want_el = has_word(metricslist, "EdgeList");
  bool DoConv = false, DoArea = false, DoCurv = false, DoMF = false, DoEL = false;
  const bool DoWind = has_word(metricslist, "CheckWind");
  if (has_word(metricslist, "Convexity")) {
    // Convexity has no field on the surface, so an earlier result is looked for in the dataset
    // list under the surface's id.
    if (!PLIV_GetCx(SO->idcode_str, DsetList, 0))
      DoConv = true;
    else if (debug)
      fprintf(stderr, "Warning %s: SOCx != NULL \nand thus appears to have been precomputed.\n", FuncName);
  }
  if (has_word(metricslist, "PolyArea")) {
    if (!SO->PolyArea)
      DoArea = true;
    else if (debug)
      fprintf(stderr, "Warning %s: SO->PolyArea != NULL and thus appears to have been precomputed.\n", FuncName);
  }
  if (has_word(metricslist, "Curvature")) {
    if (!SO->SC)
      DoCurv = true;
    else if (debug)
      fprintf(stderr, "Warning %s: SO->SC != NULL and thus appears to have been precomputed.\n", FuncName);
  }
  if (has_word(metricslist, "MemberFace")) {
    if (!SO->MF)
      DoMF = true;
    else if (debug)
      fprintf(stderr, "Warning %s: SO->MF != NULL and thus appears to have been precomputed.\n", FuncName);
  }
  if (want_el) {
    if (!SO->EL && !SO->FN)
      DoEL = true;
    else if (debug)
      fprintf(stderr, "Warning %s: SO->EL != NULL || SO->FN != NULL and thus appears to have been precomputed.\n",
              FuncName);
  }

  if (parent && DoEL) {
    if (!same_domain(SO, parent)) {
      PLIV_SL_Warn(
          "Cannot inherit Edge List\nand First Neighbor.\nCause: idcode mismatch.\nIndependent lists will\nbe "
          "created.\n");
      // Dropping the parent here holds for the rest of the call: member faces and draw masks are
      // then made independently too, and the member face check below is skipped.
      parent = nullptr;
    } else if (!same_counts(SO, parent)) {
      PLIV_SL_Note(
          "(IGNORE for surface with cuts)\nCannot inherit Edge List\nand First Neighbor.\nCause: Node number "
          "mismatch.\nIndependent lists will\nbe created.\n");
      parent = nullptr;
    }
  }
  if (parent && DoMF) {
    if (!same_domain(SO, parent)) {
      PLIV_SL_Warn("Cannot inherit MemberFaceSet\nCause: idcode mismatch.\nIndependent lists will\nbe created.\n");
      parent = nullptr;
    } else if (!same_counts(SO, parent)) {
      PLIV_SL_Warn(
          "(IGNORE for surface patches)\nCannot inherit MemberFaceSet\nCause: Node number mismatch.\nIndependent "
          "lists will\nbe created.\n");
      parent = nullptr;
    }
  }

  // Curvature takes the face areas as input, so a request for it computes them even when
  // "PolyArea" is not named.
  if (DoArea || DoCurv) {
    // Triangles need only nodes and faces; other polygons go to a routine that also takes the face
    // normals.
    if (SO->FaceSetDim == 3) {
      if (debug) fprintf(stderr, "%s: Calculating triangle areas ...\n", FuncName);
      SO->PolyArea = PLIV_TriSurf3v(SO->NodeList, SO->FaceSetList, SO->N_FaceSet);
    } else {
      if (debug) fprintf(stderr, "%s: Calculating polygon areas ...\n", FuncName);
      SO->PolyArea =
          PLIV_PolySurf3(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->FaceSetDim, SO->FaceNormList, 0);
    }
    fflush(stderr);
    if (!SO->PolyArea) fprintf(stderr, "Error %s: Error in PLIV_PolySurf3 or PLIV_TriSurf3v\n", FuncName);
  }

  // These lists are built for dependants as well as on request: the winding check needs the edge
  // list, convexity the neighbours, and curvature both. A request for "CheckWind" alone therefore
  // also leaves an edge list on the surface.
  if (DoEL || DoCurv || DoWind || (DoConv && (!SO->EL || !SO->FN))) {
    if (parent && parent->EL && parent->FN) {
      // The surface's own lists are released before the links replace them, since the fields hold
      // the only pointers used here to reach them.
      if (SO->FN) PLIV_Free_FirstNeighb(SO->FN);
      SO->FN = static_cast<PLIV_NODE_FIRST_NEIGHB *>(PLIV_LinkToPointer(parent->FN));
      if (SO->EL) PLIV_free_Edge_List(SO->EL);
      SO->EL = static_cast<PLIV_EDGE_LIST *>(PLIV_LinkToPointer(parent->EL));
    } else if (SO->EL) {
      fprintf(stderr, "Warning %s: SO->FN appears to have been computed before. \n", FuncName);
    } else {
      SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, debug, SO->idcode_str);
      if (!SO->EL) {
        fprintf(stderr, "Error %s: Failed in PLIV_Make_Edge_List.\n Neighbor list will not be created\n", FuncName);
      } else if (SO->FN) {
        fprintf(stderr, "Warning %s: SO->FN appears to have been computed before. \n", FuncName);
      } else {
        // Neighbours are derived from the edge list, so this step must follow its successful
        // creation.
        SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, SO->idcode_str, debug);
        if (!SO->FN) fprintf(stderr, "Error %s: Failed in PLIV_Build_FirstNeighb.\n", FuncName);
      }
    }
  }

  if (DoConv) {
    // Without neighbour lists no convexity is tried; the error is printed and the later steps
    // still run.
    float *Cx = SO->FN ? PLIV_Convexity(SO->NodeList, SO->N_Node, SO->NodeNormList, SO->FN, nullptr) : nullptr;
    if (!Cx) {
      fprintf(stderr, "Error %s: Failed in PLIV_Convexity\n", FuncName);
    } else {
      // A stated direction outweighs the file type: a SureFit surface is turned over when normdir
      // is 0 or -1, but not when it is 1.
      if (SO->normdir == -1 || (SO->normdir == 0 && PLIV_surface_file_facts(SO->FileType).convexity_turned))
        for (int i = 0; i < SO->N_Node; ++i) Cx[i] = -Cx[i];
      bool ok = true;
      const int passes = convexity_smoothing_passes();
      // Smooths in place, with Cx as both source and target. With 0 passes the call is skipped and
      // the raw values are stored.
      if (passes > 0 && !PLIV_SmoothAttr_Neighb_Rec(Cx, SO->N_Node, Cx, SO->FN, 1, passes, nullptr, 1)) {
        fprintf(stderr, "Error %s: Failed in PLIV_SmoothAttr_Neighb\n", FuncName);
        ok = false;
      }
      if (ok) {
        const std::string name = convexity_name(SO);
        PLIV_DSET *dset =
            PLIV_CreateDsetPointer(name.c_str(), PLIV_NODE_CONVEXITY, nullptr, SO->idcode_str, SO->N_Node);
        // Until the insertion succeeds the dataset belongs to this function, which must free it on
        // failure. Afterwards the list owns it, so a failed column below frees only Cx.
        if (!dset || !PLIV_InsertDsetPointer(&dset, DsetList, 0)) {
          PLIV_SL_Err("Failed to insert dset into list");
          if (dset) PLIV_FreeDset(dset);
          free(Cx);
          return false;
        }
        if (!PLIV_AddDsetNelCol(dset, "convexity", PLIV_NODE_CX, Cx, nullptr, 1)) {
          PLIV_SL_Err("Failed in PLIV_AddNelCol");
          free(Cx);
          return false;
        }
      }
      // Cx stays owned by this block, which is why each way out of it frees the array.
      free(Cx);
    }
  }

  if (DoWind) {
    int trouble = 0;
    // Runs after the list step because it works from the edge list. Neither a failure nor reported
    // trouble changes the return value.
    if (!SO->EL || !PLIV_MakeConsistent(SO->FaceSetList, SO->N_FaceSet, SO->EL, 1, &trouble)) {
      fprintf(stderr, "Error %s: Failed in PLIV_MakeConsistent.\n", FuncName);
    } else if (trouble) {
      PLIV_SL_Note(
          "Even if winding was made consistent,\nPre-computed normals and normals-related\nmeasures and edge "
          "lists will need to be\nrecalculated.\nCheck the surface with the surface quality checker and repair "
          "it with the\nsurface converter's winding options.\n");
    }
  }

  // Placed after the area and list steps because it reads PolyArea, FN and EL.
  if (DoCurv)
    SO->SC = PLIV_Surface_Curvature(SO->NodeList, SO->N_Node, SO->NodeNormList, SO->PolyArea, SO->N_FaceSet, SO->FN,
                                    SO->EL, nullptr, debug);

  if (DoMF) {
    if (parent && parent->MF) {
      SO->MF = static_cast<PLIV_MemberFaceSetsRecord *>(PLIV_LinkToPointer(parent->MF));
    } else {
      SO->MF = PLIV_MemberFaceSets(SO->N_Node, SO->FaceSetList, SO->N_FaceSet, SO->FaceSetDim, SO->idcode_str);
      // A record without its per-node table counts as failed. It is released and the field
      // cleared, so a later request tries again. This return also skips the draw masks and the
      // edge list check.
      if (!SO->MF || !SO->MF->NodeMemberOfFaceSet) {
        fprintf(stderr, "Error %s: Error in PLIV_MemberFaceSets\n", FuncName);
        PLIV_Free_MemberFaceSets(SO->MF);
        SO->MF = nullptr;
        return false;
      }
    }
  }

  // Draw masks are renewed whatever the request names, so even a call that computes nothing else
  // replaces them. With a parent that has none, the field stays null.
  if (parent) {
    release_draw_masks(SO);
    if (parent->DW) SO->DW = static_cast<PLIV_DrawMasks *>(PLIV_LinkToPointer(parent->DW));
  } else {
    release_draw_masks(SO);
    SO->DW = PLIV_surface_preparation_hooks().new_draw_masks(SO->idcode_str ? SO->idcode_str : "");
  }

  // Tests the lists themselves, so ones that existed before the call satisfy the request just as
  // new or linked ones do.
  if (want_el && (!SO->EL || !SO->FN)) {
    PLIV_SL_Err("The edge list or the first-neighbour lists of the surface could not be built");
    return false;
  }
  return true;
}
