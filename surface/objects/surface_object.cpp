/*
 * Builds, measures, reports on and releases the surface record. PLIV_NewSO checks the arrays, gets
 * a record with start values from PLIV_Alloc_SurfObject_Struct, moves the arrays into it, then
 * derives bounds, scale, identifier, metrics and normals in that order. PLIV_Free_Surface_Object
 * undoes this and depends on absent parts being null, which the zeroed allocation provides.
 * Records of other modules and the report text are reached through the table from
 * PLIV_object_upcalls.
 */
#include "surface/objects/surface_object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"

// The whole block is one allocation and PLIV_Free_Surface_Object frees the record it is given, so
// only a block of one can be released that way. A count below 1 is raised to 1.
PLIV_SurfaceObject *PLIV_Alloc_SurfObject_Struct(int n) {
  static const char FuncName[] = {"PLIV_Alloc_SurfObject_Struct"};
  if (n < 1) n = 1;
  auto *SO = static_cast<PLIV_SurfaceObject *>(calloc(static_cast<size_t>(n), sizeof(PLIV_SurfaceObject)));
  if (!SO) PLIV_alloc_problem("PLIV_Alloc_SurfObject_Struct:\ncould not allocate memory for SO");
  for (int i = 0; i < n; ++i) {
    PLIV_SurfaceObject *s = SO + i;
    s->do_type = 1;
    s->FileFormat = 0;
    // 0 is a valid node index, so -1 stands for none; the extreme nodes and the selected triangle
    // below use -1 for the same reason.
    s->SelectedNode = -1;
    s->EmbedDim = 3;
    s->MaxCentDistNode = s->MinCentDistNode = -1;
    s->RotationWeight = s->ViewCenterWeight = -1;
    s->ShowMeshAxis = -1;
    s->SelectedFaceSet = -1;
    s->isSphere = -1;
    s->SphereRadius = -1.0f;
    s->SphereCenter[0] = s->SphereCenter[1] = s->SphereCenter[2] = -1.0f;
    s->PointSize = -1.0f;
    s->Show = 1;
    s->Overlays = static_cast<PLIV_OVERLAYS **>(calloc(PLIV_MAX_OVERLAYS, sizeof(PLIV_OVERLAYS *)));
    if (!s->Overlays) PLIV_alloc_problem("PLIV_Alloc_SurfObject_Struct:\ncould not allocate memory for SO");
    s->N_Overlays = 0;
    PLIV_EmptyVisXform(&s->VisX0);
    PLIV_EmptyVisXform(&s->VisX);
    // The viewer's record of the surface (what a pick found on it).
    if (!PLIV_object_upcalls().add_surface_saux(s)) PLIV_S_Err("Failed to add the surface's viewer record");
  }
  return SO;
}

// The two identifiers stay null, which PLIV_NewSO reads as a request to make a new identifier and
// to use it as the parent's too. Returns null when memory runs out.
PLIV_NewSOOpt *PLIV_NewNewSOOpt(void) {
  auto *o = static_cast<PLIV_NewSOOpt *>(calloc(1, sizeof(PLIV_NewSOOpt)));
  if (!o) return nullptr;
  // A heap copy rather than the literal, because PLIV_FreeNewSOOpt passes it to free; a
  // replacement must be heap memory as well.
  o->LocalDomainParent = PLIV_copy_string("SAME");
  o->FileFormat = 1;
  o->FileType = 0;
  o->ComputeNormals = 1;
  o->ComputeMetrics = 1;
  o->ComputeBounds = 1;
  o->FitBoxSize = -1.0f;
  return o;
}

void PLIV_FreeNewSOOpt(PLIV_NewSOOpt *opt) {
  if (!opt) return;
  free(opt->idcode_str);
  free(opt->LocalDomainParentID);
  free(opt->LocalDomainParent);
  free(opt);
}

// PLIV_SurfNorm returns new arrays, so the old ones are freed first and the glar_ views, which
// would otherwise point at freed memory, are set again at the end. Triangle indices must already
// be in range, because PLIV_SurfNorm ends the program on a bad one.
void PLIV_SO_recompute_normals(PLIV_SurfaceObject *SO) {
  if (!SO) return;
  free(SO->NodeNormList);
  free(SO->FaceNormList);
  // The flag is process-wide and is not restored here, so later direct calls of PLIV_SurfNorm stay
  // quiet too until it is set back to 0.
  PLIV_SurfNorm_set_warned(1);
  PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  SO->NodeNormList = r.NodeNormList;
  SO->FaceNormList = r.FaceNormList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
}

// The argument checks come before the first change to the caller's pointers, which is why a null
// return leaves both arrays with the caller. A mesh without triangles is accepted, and FaceSetList
// may then be null.
PLIV_SurfaceObject *PLIV_NewSO(float **NodeList, int N_Node, int **FaceSetList, int N_FaceSet,
                               const PLIV_NewSOOpt *opt) {
  static const char FuncName[] = {"PLIV_NewSO"};
  if (!NodeList || !*NodeList || N_Node < 1 || N_FaceSet < 0 || (N_FaceSet > 0 && (!FaceSetList || !*FaceSetList))) {
    PLIV_SL_Err("Need nodes (%d given) and triangles (%d given)", N_Node, N_FaceSet);
    return nullptr;
  }
  // Checked here because PLIV_SurfNorm would end the program on a bad index instead of returning.
  // Entry i belongs to triangle i / 3, so a bad value at i = 7 is reported for triangle 2.
  for (size_t i = 0; i < 3 * static_cast<size_t>(N_FaceSet); ++i) {
    const int k = (*FaceSetList)[i];
    if (k < 0 || k >= N_Node) {
      PLIV_SL_Err("Triangle %zu names node %d, outside 0..%d", i / 3, k, N_Node - 1);
      return nullptr;
    }
  }
  // own holds only options made here, so the release at the end never touches the caller's; it
  // then gets null, which it accepts.
  PLIV_NewSOOpt *own = nullptr;
  if (!opt) opt = own = PLIV_NewNewSOOpt();
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->FileFormat = opt->FileFormat;
  SO->FileType = opt->FileType;
  SO->NodeDim = 3;
  // Ownership moves here: the surface will free the array, so the caller's pointer is cleared to
  // rule out a second free.
  SO->NodeList = *NodeList;
  *NodeList = nullptr;
  SO->N_Node = N_Node;
  if (opt->ComputeBounds) {
    double sum[3];
    for (int i = 0; i < 3; ++i) {
      SO->MaxDims[i] = SO->MinDims[i] = SO->NodeList[i];
      sum[i] = SO->NodeList[i];
    }
    for (int n = 1; n < N_Node; ++n)
      for (int i = 0; i < 3; ++i) {
        const float v = SO->NodeList[3 * static_cast<size_t>(n) + i];
        if (v > SO->MaxDims[i]) SO->MaxDims[i] = v;
        if (v < SO->MinDims[i]) SO->MinDims[i] = v;
        sum[i] += v;
      }
    // Center is the mean of the nodes, not the middle of the box: x values 1, 2 and 6 give Center
    // 3 with bounds 1 and 6, whose middle is 3.5.
    for (int i = 0; i < 3; ++i) SO->Center[i] = static_cast<float>(sum[i] / static_cast<float>(N_Node));
    SO->aMinDims = std::fmin(SO->MinDims[0], std::fmin(SO->MinDims[1], SO->MinDims[2]));
    SO->aMaxDims = std::fmax(SO->MaxDims[0], std::fmax(SO->MaxDims[1], SO->MaxDims[2]));
  }
  // Needs the bounds from the block above; without them MaxDims and Center are still 0, d stays 0
  // and nothing is scaled.
  if (opt->FitBoxSize > 0) {
    float d = 0;
    for (int i = 0; i < 3; ++i)
      if (SO->MaxDims[i] - SO->Center[i] > d) d = SO->MaxDims[i] - SO->Center[i];
    if (d > 0) {
      // With FitBoxSize 100 and d = 25, g is 100 * 0.5 / 25 = 2. Coordinates are multiplied about
      // the origin, not about Center, so Center and the stored bounds need the same factor.
      const double g = static_cast<double>(opt->FitBoxSize) * 0.5 / d;
      for (size_t i = 0; i < 3 * static_cast<size_t>(N_Node); ++i)
        SO->NodeList[i] = static_cast<float>(SO->NodeList[i] * g);
      for (int i = 0; i < 3; ++i) {
        SO->Center[i] = static_cast<float>(SO->Center[i] * g);
        SO->MaxDims[i] = static_cast<float>(SO->MaxDims[i] * g);
        SO->MinDims[i] = static_cast<float>(SO->MinDims[i] * g);
      }
      SO->aMinDims = static_cast<float>(SO->aMinDims * g);
      SO->aMaxDims = static_cast<float>(SO->aMaxDims * g);
    }
  }
  SO->FaceSetDim = 3;
  SO->FaceSetList = FaceSetList ? *FaceSetList : nullptr;
  if (FaceSetList) *FaceSetList = nullptr;
  SO->N_FaceSet = N_FaceSet;
  // The buffer holds 50 bytes, so an identifier from the options is cut to 49 characters plus the
  // terminator.
  SO->idcode_str = static_cast<char *>(calloc(50, 1));
  if (opt->idcode_str)
    snprintf(SO->idcode_str, 50, "%s", opt->idcode_str);
  else
    UNIQ_idcode_fill(SO->idcode_str);
  // Runs after the scaling, so it works on the final coordinates. A failure only warns and the
  // surface is still returned, so users of EL and MF must check them for null.
  if (opt->ComputeMetrics && !PLIV_Mensoral_eng(SO, "EdgeList, MemberFace", nullptr, 0, PLIV_Mensoral_dset_list()))
    PLIV_SL_Warn("Failed to compute metrics\nReturning with whatever is salvageable");
  if (opt->ComputeNormals) PLIV_SO_recompute_normals(SO);
  // Must follow the filling of idcode_str, which is the fallback: by default a surface is its own
  // local domain parent.
  SO->LocalDomainParentID = PLIV_copy_string(opt->LocalDomainParentID ? opt->LocalDomainParentID : SO->idcode_str);
  SO->LocalDomainParent = PLIV_copy_string(opt->LocalDomainParent ? opt->LocalDomainParent : "SAME");
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
  PLIV_FreeNewSOOpt(own);
  return SO;
}

static void free_file_name(PLIV_FileName *f) {
  free(f->Path);
  free(f->FileName);
  f->Path = f->FileName = nullptr;
}

bool PLIV_Free_Surface_Object(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Free_Surface_Object"};
  if (!SO) {
    PLIV_SL_Warn("NULL SO");
    return true;
  }
  const PLIV_SO_releasers &rel = PLIV_object_upcalls().release;
  // The rel entries are called without a null test, here and below, so the table must hold a
  // callable function in each.
  rel.viewer_records(SO);
  // The glar_ pointers alias the arrays freed below, so they are cleared and not freed; freeing
  // them would release the same blocks twice.
  SO->glar_NodeNormList = nullptr;
  SO->NodeList_swp = nullptr;
  SO->glar_NodeList = nullptr;
  SO->glar_FaceSetList = nullptr;
  SO->glar_FaceNormList = nullptr;
  free(SO->NodeList);
  free(SO->FaceSetList);
  free(SO->NodeNormList);
  free(SO->FaceNormList);
  free(SO->Name_NodeParent);
  free_file_name(&SO->Name);
  free_file_name(&SO->Name_coord);
  free_file_name(&SO->Name_topo);
  free_file_name(&SO->SpecFile);
  if (SO->MeshAxis) rel.axis(SO->MeshAxis);
  if (SO->NodeMarker) rel.node_marker(SO->NodeMarker);
  if (SO->FaceSetMarker) rel.faceset_marker(SO->FaceSetMarker);
  for (char *s : {SO->idcode_str, SO->facesetlist_idcode_str, SO->nodelist_idcode_str, SO->facenormals_idcode_str,
                  SO->nodenormals_idcode_str, SO->polyarea_idcode_str, SO->LocalDomainParentID, SO->LocalDomainParent,
                  SO->LocalCurvatureParentID, SO->LocalCurvatureParent, SO->OriginatorID, SO->DomainGrandParentID,
                  SO->Group, SO->State, SO->Group_idcode_str, SO->OriginatorLabel, SO->parent_vol_idcode_str})
    free(s);
  free(SO->PolyArea);
  if (SO->SC) PLIV_Free_SURFACE_CURVATURE(SO->SC);
  if (SO->Overlays) {
    // Both limits apply, so an N_Overlays above PLIV_MAX_OVERLAYS cannot lead past the end of the
    // array.
    for (int i = 0; i < SO->N_Overlays && i < PLIV_MAX_OVERLAYS; ++i) {
      if (SO->Overlays[i]) rel.overlay(SO->Overlays[i]);
      SO->Overlays[i] = nullptr;
    }
    SO->N_Overlays = 0;
    free(SO->Overlays);
  }
  if (SO->FN && !PLIV_Free_FirstNeighb(SO->FN))
    fprintf(stderr, "Error PLIV_Free_Surface_Object : Failed to free SO->FN");
  SO->FN = nullptr;
  free(SO->Label);
  if (SO->EL) PLIV_free_Edge_List(SO->EL);
  SO->EL = nullptr;
  PLIV_Free_MemberFaceSets(SO->MF);
  SO->MF = nullptr;
  if (SO->SurfCont) rel.surface_controller(SO->SurfCont);
  free(SO->PermCol);
  free(SO->patchNodeMask);
  if (SO->VolPar) rel.volpar(SO->VolPar);
  if (SO->aSO) SO->aSO = rel.markup_surface(SO->aSO);
  if (SO->CommonNodeObject) rel.object_vector(SO->CommonNodeObject, 1);
  if (SO->NodeObjects) rel.object_vector(SO->NodeObjects, 1);
  SO->CommonNodeObject = SO->NodeObjects = nullptr;
  // The array has one slot per node, so N_Node must not change while it is attached; null slots
  // are nodes without an object.
  if (SO->NodeNIDOObjects) {
    for (int i = 0; i < SO->N_Node; ++i)
      if (SO->NodeNIDOObjects[i]) rel.nido(SO->NodeNIDOObjects[i]);
    free(SO->NodeNIDOObjects);
  }
  free(SO->NodeAreas);
  PLIV_EmptyVisXform(&SO->VisX0);
  PLIV_EmptyVisXform(&SO->VisX);
  // The list header is a heap block of its own, so it is freed separately after dlist_destroy.
  if (SO->VisX0.Xchain) {
    dlist_destroy(SO->VisX0.Xchain);
    free(SO->VisX0.Xchain);
  }
  if (SO->VisX.Xchain) {
    dlist_destroy(SO->VisX.Xchain);
    free(SO->VisX.Xchain);
  }
  if (SO->DW) rel.draw_masks(SO->DW);
  // Saux is untyped, so it can be released only through the routine stored beside it.
  if (SO->Saux && SO->FreeSaux) SO->FreeSaux(SO->Saux);
  free(SO);
  return true;
}

// A nonzero value stands for measured bounds, so a single node at the origin, whose bounds are
// truly all 0, reads as not set.
bool PLIV_SO_dims_block_set(const PLIV_SurfaceObject *SO) {
  if (!SO) return false;
  const float v[8] = {SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2], SO->MinDims[0],
                      SO->MinDims[1], SO->MinDims[2], SO->aMinDims,   SO->aMaxDims};
  for (float x : v)
    if (x != 0.0f) return true;  // NaN compares unequal
  return false;
}

bool PLIV_SO_reset_dims_block(PLIV_SurfaceObject *SO) {
  if (!SO) return false;
  for (int i = 0; i < 3; ++i) SO->MaxDims[i] = SO->MinDims[i] = 0.0f;
  return true;
}

char *PLIV_SurfaceObject_Info(const PLIV_SurfaceObject *SO, DList *DsetList) {
  if (!SO) return strdup("NULL Surface Object Pointer.");
  return PLIV_object_upcalls().surface_report(SO, DsetList);
}

char *PLIV_SurfaceObject_Summary(const PLIV_SurfaceObject *SO, DList *) {
  std::string s;
  char line[512];
  // Formats one line into the shared buffer and appends it; at most 511 characters of a line are
  // kept.
  auto add = [&](const char *fmt, auto... a) {
    snprintf(line, sizeof line, fmt, a...);
    s += line;
  };
  add("Surface Object (SO) %s (%s)\n", SO->Label ? SO->Label : "(no label)",
      SO->idcode_str ? SO->idcode_str : "(no id)");
  add("Name: %s%s\n", SO->Name.Path ? SO->Name.Path : "", SO->Name.FileName ? SO->Name.FileName : "(no name)");
  add("FileType: %d, FileFormat: %d\n", SO->FileType, SO->FileFormat);
  add("State: %s, Group: %s, Side: %d\n", SO->State ? SO->State : "(null)", SO->Group ? SO->Group : "(null)", SO->Side);
  add("LocalDomainParent: %s (%s)\n", SO->LocalDomainParent ? SO->LocalDomainParent : "(null)",
      SO->LocalDomainParentID ? SO->LocalDomainParentID : "(null)");
  add("N_Node: %d, NodeDim: %d, EmbedDim: %d\n", SO->N_Node, SO->NodeDim, SO->EmbedDim);
  add("N_FaceSet: %d, FaceSetDim: %d\n", SO->N_FaceSet, SO->FaceSetDim);
  add("Center: [%f %f %f]\n", SO->Center[0], SO->Center[1], SO->Center[2]);
  add("MaxDims: [%f %f %f] (%f)\n", SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2], SO->aMaxDims);
  add("MinDims: [%f %f %f] (%f)\n", SO->MinDims[0], SO->MinDims[1], SO->MinDims[2], SO->aMinDims);
  add("MaxCentDist: %f at node %d, MinCentDist: %f at node %d\n", SO->MaxCentDist, SO->MaxCentDistNode, SO->MinCentDist,
      SO->MinCentDistNode);
  add("isSphere: %d, SphereRadius: %f, SphereCenter: [%f %f %f]\n", SO->isSphere, SO->SphereRadius, SO->SphereCenter[0],
      SO->SphereCenter[1], SO->SphereCenter[2]);
  add("SelectedNode: %d, SelectedFaceSet: %d\n", SO->SelectedNode, SO->SelectedFaceSet);
  add("RotationWeight: %d, ViewCenterWeight: %d, ShowMeshAxis: %d\n", SO->RotationWeight, SO->ViewCenterWeight,
      SO->ShowMeshAxis);
  add("Show: %d, do_type: %d, N_Overlays: %d\n", SO->Show, SO->do_type, SO->N_Overlays);
  add("EdgeList: %s, MemberFaceSets: %s, FirstNeighb: %s, NodeNormList: %s\n", SO->EL ? "yes" : "no",
      SO->MF ? "yes" : "no", SO->FN ? "yes" : "no", SO->NodeNormList ? "yes" : "no");
  return strdup(s.c_str());
}

// A null SO still prints a line, since PLIV_SurfaceObject_Info returns a text for it. The text
// belongs to this function, which frees it after writing.
void PLIV_Print_Surface_Object(const PLIV_SurfaceObject *SO, FILE *out) {
  static const char FuncName[] = {"PLIV_Print_Surface_Object"};
  if (!out) out = stdout;
  char *s = PLIV_SurfaceObject_Info(SO, PLIV_Mensoral_dset_list());
  if (!s) {
    fprintf(stderr, "Error %s: Failed in PLIV_SurfaceObject_Info.\n", FuncName);
    return;
  }
  fputs(s, out);
  free(s);
}

namespace {

float *surface_centre(const void *ado, float *cen) {
  std::memcpy(cen, static_cast<const PLIV_SurfaceObject *>(ado)->Center, 3 * sizeof(float));
  return cen;
}
float *surface_range(const void *ado, float *mM) {
  return PLIV_SDO_XYZ_Range(static_cast<const PLIV_SurfaceObject *>(ado), mM);
}
// The int argument is ignored, and the null list means that no dataset is searched for the
// convexity.
char *surface_info(const void *ado, int) {
  return PLIV_SurfaceObject_Info(static_cast<const PLIV_SurfaceObject *>(ado), nullptr);
}

}  // namespace

// Starts from a copy of the table in force and replaces three entries of the SO_type row, so what
// other kinds have installed survives; starting from an empty table would wipe it out.
void PLIV_install_surface_object_queries(void) {
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  t.kind[SO_type].center = surface_centre;
  t.kind[SO_type].range = surface_range;
  t.kind[SO_type].info = surface_info;
  PLIV_install_kind_query_table(t);
}
