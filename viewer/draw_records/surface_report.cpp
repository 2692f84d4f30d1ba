/*
 * Builds a readable, multi-line report of a surface object in one growing string and returns a
 * heap copy that the caller must free. Plain fields come first, then the leading rows of the node,
 * face, neighbour and edge arrays, then overlays, display objects and draw masks. Reports of
 * nested objects come from other routines as allocated strings, which are appended and released on
 * the spot. One row limit is shared by the array sections and can only shrink, so moving a section
 * can change how many rows later ones print.
 */
#include "viewer/draw_records/surface_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/colour/overlay_planes.h"
#include "surface/datasets/gifti_side_texts.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/surface_file_codes.h"
#include "surface/link/volume_parent.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/member_face_sets.h"
#include "viewer/display_objects_info.h"
#include "viewer/domain_parents.h"
#include "viewer/draw_records/display_coordinates.h"
#include "viewer/draw_records/draw_patches.h"
#include "viewer/surface_relations.h"

namespace {

// Accumulates the report. Formatted pieces go in through f, and ready-made strings whose ownership
// passes to the report go in through add_owned.
struct Text {
  std::string s;
  // The attribute lets the compiler check arguments against the format. The positions are 2 and 3,
  // not 1 and 2, because the implicit object pointer of a member function counts as the first
  // argument.
  __attribute__((format(printf, 2, 3))) void f(const char *fmt, ...) {
    va_list ap, ap2;
    va_start(ap, fmt);
    // Formatting takes two passes and the first one uses up ap, so the second needs its own copy,
    // made before ap is read.
    va_copy(ap2, ap);
    // With no buffer this pass only measures. "TransMode: 0\n" gives 13, so buf gets 14 bytes for
    // the terminator and 13 are appended. A result of zero or an error (negative) appends nothing.
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n > 0) {
      std::string buf(static_cast<size_t>(n) + 1, '\0');
      std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
      s.append(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
  }
  // Takes over t, which must come from malloc or a relative such as strdup, since it is released
  // with free. The caller must not use it afterwards. A null t adds nothing, and freeing null is
  // harmless.
  void add_owned(char *t) {
    if (t) s += t;
    std::free(t);
  }
};

// Stands in for a missing string, because passing null to %s is undefined behaviour.
const char *or_null(const char *s) { return s ? s : "(null)"; }

void id_line(Text &t, const char *name, const char *value) {
  if (value)
    t.f("%s: %s\n", name, value);
  else
    t.f("%s is NULL\n", name);
}

// Codes 1 and 2 share one text. Code 7 has no case of its own and reads as unknown, like negative
// codes and those above 15. The returned literals are static and must not be freed.
const char *file_type_text(int ft) {
  switch (ft) {
    case 0: return "File Type not specified.\n";
    case 1: case 2: return "FreeSurfer surface.\n";
    case 3: return "SureFit surface.\n";
    case 4: return "Inventor generic surface.\n";
    case 5: return "PLY surface.\n";
    case 6: return "VEC surface.\n";
    case 8: return "Brain Voyager surface.\n";
    case 9: return "OpenDX surface.\n";
    case 10: return "BYU surface.\n";
    case 11: return "GIFTI surface.\n";
    case 12: return "MNI OBJ surface.\n";
    case 13: return "Predefined surface.\n";
    case 14: return "OBJ surface.\n";
    case 15: return "STL surface.\n";
    default: return "Unknown surface type.\n";
  }
}

}  // namespace

// A null surface also yields an allocated string, so callers can free the result in the same way
// on both paths.
char *PLIV_SurfaceObject_Report(const PLIV_SurfaceObject *SO, DList *DsetList) {
  if (SO == nullptr) return strdup("NULL Surface Object Pointer.");
  Text t;
  int cnt = 5;
  // Gives the number of rows to print for an array of n elements and lowers the shared limit to
  // it. With 100 nodes and 2 faces, NodeList shows 5 rows and FaceSetList 2, and the neighbour
  // section after them also stops at 2. A negative n counts as 0, which keeps the printed count
  // and the loops at zero.
  auto shown = [&cnt](int n) {
    cnt = std::min(cnt, std::max(n, 0));
    return cnt;
  };
  if (SO->Label) t.f("Label: %s\n", SO->Label); else t.f("Label: NULL.\n");
  t.f("Anatomically correct = %s\n", SO->AnatCorrect ? "YES" : "NO");
  switch (SO->Side) {
    case -1: t.f("Error in side specification\n"); break;
    case 0: t.f("No side specified.\n"); break;
    case 1: t.f("Left and Right hemispheres.\n"); break;
    case 2: t.f("Left hemisphere.\n"); break;
    case 3: t.f("Right hemisphere.\n"); break;
    default: t.f("Chimchunga.\n"); break;
  }
  t.f("%s", file_type_text(SO->FileType));
  // These two types are described by a pair of files, coordinates and topology, so the names come
  // from Name_coord and Name_topo instead of Name. The two differ only in the labels, and both
  // formats of a pair take exactly one string.
  if (SO->FileType == 3 || SO->FileType == 6) {
    const bool sf = SO->FileType == 3;
    t.f(sf ? "Coord FileName: %s \n" : "NodeList FileName: %s \n", or_null(SO->Name_coord.FileName));
    t.f(sf ? "Coord Path: %s \n" : "NodeList Path: %s \n", or_null(SO->Name_coord.Path));
    t.f(sf ? "Topo FileName: %s \n" : "FaceSetList FileName: %s \n", or_null(SO->Name_topo.FileName));
    t.f(sf ? "Topo Path: %s \n" : "FaceSetList Path: %s \n", or_null(SO->Name_topo.Path));
  } else if (SO->FileType != 0 && SO->FileType != 7 && SO->FileType > 0 && SO->FileType <= 15) {
    t.f("FileName: %s\n", or_null(SO->Name.FileName));
    t.f("Path: %s\n", or_null(SO->Name.Path));
  }
  // Path and file name are joined as they are, with no separator added. Either may be missing, and
  // the line is still ended.
  t.f("SpecFile:");
  if (SO->SpecFile.Path) t.f("%s", SO->SpecFile.Path);
  if (SO->SpecFile.FileName) t.f("%s", SO->SpecFile.FileName);
  t.f("\n");
  t.f("FileType: %d\t FileFormat: %d\n", SO->FileType, SO->FileFormat);
  id_line(t, "IDcode", SO->idcode_str);
  id_line(t, "parent_vol_IDcode", SO->parent_vol_idcode_str);
  id_line(t, "faceset_IDcode", SO->facesetlist_idcode_str);
  id_line(t, "nodelist_IDcode", SO->nodelist_idcode_str);
  id_line(t, "facenormals_IDcode", SO->facenormals_idcode_str);
  id_line(t, "nodenormals_IDcode", SO->nodenormals_idcode_str);
  id_line(t, "polyarea_IDcode", SO->polyarea_idcode_str);
  id_line(t, "LocalDomainParent", SO->LocalDomainParent);
  id_line(t, "LocalDomainParentID", SO->LocalDomainParentID);
  id_line(t, "LocalCurvatureParent", SO->LocalCurvatureParent);
  id_line(t, "LocalCurvatureParentID", SO->LocalCurvatureParentID);
  id_line(t, "OriginatorID", SO->OriginatorID);
  id_line(t, "OriginatorLabel", SO->OriginatorLabel);
  id_line(t, "DomainGrandParentID", SO->DomainGrandParentID);
  t.f("GroupLabel: %s\tGroupID: %s\tState: %s\t", or_null(SO->Group), or_null(SO->Group_idcode_str), or_null(SO->State));
  // The domain parent question is asked only of a mappable surface; others get the third text.
  if (PLIV_ismappable(SO))
    t.f(PLIV_isLocalDomainParent(SO) ? "Surface is a Local Domain Parent.\n" : "Surface is Mappable.\n");
  else
    t.f("Surface is NOT Mappable.\n");
  id_line(t, "Name_NodeParent", SO->Name_NodeParent);
  t.f("ShowMeshAxis: %d\t MeshAxis %s\n", SO->ShowMeshAxis, SO->MeshAxis ? "Defined" : "Undefined");
  t.f("RenderMode: %d (pointsize %f)\n", SO->PolyMode, SO->PointSize);
  t.f("TransMode: %d\n", SO->TransMode);
  t.f("N_Node: %d\t NodeDim: %d, EmbedDim: %d\n", SO->N_Node, SO->NodeDim, SO->EmbedDim);
  t.f("RotationWeight: %d, ViewCenterWeight %d\n", SO->RotationWeight, SO->ViewCenterWeight);
  t.add_owned(PLIV_VisX_Info(&SO->VisX0, SO->N_Node, "VisX0: "));
  t.add_owned(PLIV_VisX_Info(&SO->VisX, SO->N_Node, "VisX: "));
  t.f("N_FaceSet: %d, FaceSetDim %d\n", SO->N_FaceSet, SO->FaceSetDim);
  // Nodes minus unique edges plus faces: a closed tetrahedron gives 4 - 6 + 4 = 2. The edge count
  // exists only with an edge list, so -1001 is printed without one.
  t.f("Euler Characteristic = %d\n\n", SO->EL ? SO->N_Node - SO->EL->N_Unique_Edges + SO->N_FaceSet : -1001);
  t.f("Center of Mass: [%.3f\t%.3f\t%.3f]\n", SO->Center[0], SO->Center[1], SO->Center[2]);
  if (SO->isSphere == 1 || SO->isSphere == 2) {
    t.f("Surface is considered a %s.\nSphere Center: [%.3f\t%.3f\t%.3f]\n", SO->isSphere == 2 ? "Icosahedron" : "Sphere",
        SO->SphereCenter[0], SO->SphereCenter[1], SO->SphereCenter[2]);
    t.f("Sphere Radius: [%.3f]\n", SO->SphereRadius);
  } else {
    // Negative means the shape was not checked, and the remaining values mean irregular. The
    // centre and radius are printed here too, worded as values that were set and not as properties
    // of a sphere.
    t.f(SO->isSphere < 0 ? "Surface geometry has not been checked for type.\nSphere Center Set To: [%.3f\t%.3f\t%.3f]\n"
                         : "Surface geometry is considered irregular.\nSphere Center Set To: [%.3f\t%.3f\t%.3f]\n",
        SO->SphereCenter[0], SO->SphereCenter[1], SO->SphereCenter[2]);
    t.f("Sphere Radius Set To: [%.3f]\n", SO->SphereRadius);
  }
  t.f("MaxDist From Center: %.3f at node %d\n", SO->MaxCentDist, SO->MaxCentDistNode);
  t.f("MinDist From Center: %.3f at node %d\n", SO->MinCentDist, SO->MinCentDistNode);
  t.f("Maximum: [%.3f\t%.3f\t%.3f]\t (aMax %.3f)\n", SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2], SO->aMaxDims);
  t.f("Minimum: [%.3f\t%.3f\t%.3f]\t (aMin %.3f)\n\n", SO->MinDims[0], SO->MinDims[1], SO->MinDims[2], SO->aMinDims);
  t.f("PLIV_VolPar_Aligned: %d\n", SO->PLIV_VolPar_Aligned);
  t.f("APPLIED_A2Exp_XFORM: %s\n", PLIV_WarpTypeName(SO->APPLIED_A2Exp_XFORM));
  t.f("SelectedNode %d\n", SO->SelectedNode);
  t.f("SelectedFaceSet %d\n\n", SO->SelectedFaceSet);
  t.add_owned(PLIV_VolPar_Info(SO->VolPar));

  if (SO->NodeList) {
    const int n = shown(SO->N_Node);
    t.f("NodeList (showing %d out of %d elements):\n", n, SO->N_Node);
    for (int i = 0; i < n; ++i) {
      // NodeList is one flat array in node order. With NodeDim 3, node 2 starts at index 6.
      for (int k = 0; k < SO->NodeDim; ++k) t.f("\t%.3f", SO->NodeList[i * SO->NodeDim + k]);
      t.f("\n\n");
    }
  } else {
    t.f("NodeList is NULL\n\n");
  }
  t.f("Node Normal Direction (1=out, -1=in, 0=dunno) = %d\n", SO->normdir);
  if (SO->NodeNormList) {
    const int n = shown(SO->N_Node);
    t.f("NodeNormList (showing %d out of %d elements):\n", n, SO->N_Node);
    // Normals have a fixed stride of 3, independent of the NodeDim used for the coordinates.
    for (int i = 0; i < n; ++i)
      t.f("\t%.3f\t%.3f\t%.3f\n", SO->NodeNormList[3 * i], SO->NodeNormList[3 * i + 1], SO->NodeNormList[3 * i + 2]);
    t.f("\n");
  } else {
    t.f("NodeNormList is NULL\n\n");
  }
  if (SO->NodeAreas) {
    const int n = shown(SO->N_Node);
    t.f("NodeAreas (showing %d out of %d elements):\n", n, SO->N_Node);
    for (int i = 0; i < n; ++i) t.f("\t%.3f\n", SO->NodeAreas[i]);
    t.f("\n");
  } else {
    t.f("NodeAreas is NULL\n\n");
  }
  if (SO->FaceSetList) {
    const int n = shown(SO->N_FaceSet);
    t.f("FaceSetList: (showing %d out of %d elements):\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i) {
      // The row width follows FaceSetDim, so faces with more than three corners print in full.
      for (int k = 0; k < SO->FaceSetDim; ++k) t.f("\t%d", SO->FaceSetList[i * SO->FaceSetDim + k]);
      t.f("\n");
    }
    t.f("\n");
  } else {
    t.f("FaceSetList is NULL\n\n");
  }
  if (SO->FaceNormList) {
    const int n = shown(SO->N_FaceSet);
    t.f("FaceNormList (showing %d out of %d elements):\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i)
      t.f("\t%.3f\t%.3f\t%.3f\n", SO->FaceNormList[3 * i], SO->FaceNormList[3 * i + 1], SO->FaceNormList[3 * i + 2]);
    t.f("\n");
  } else {
    t.f("FaceNormList is NULL\n\n");
  }
  // The inner arrays are tested as well as the structure, so the NULL line below can also mean
  // that the structure exists without its tables.
  if (SO->MF && SO->MF->N_Memb && SO->MF->NodeMemberOfFaceSet) {
    const int n = shown(SO->MF->NodeCount);
    t.f("SO->MF (showing %d out of %d elements):\n", n, SO->MF->NodeCount);
    for (int i = 0; i < n; ++i) {
      t.f("\tNode %d: Member of %d FaceSets: ", i, SO->MF->N_Memb[i]);
      // The row limit covers nodes only; the face list of a shown node is printed whole, N_Memb[i]
      // entries long.
      for (int k = 0; k < SO->MF->N_Memb[i]; ++k) t.f("%d, ", SO->MF->NodeMemberOfFaceSet[i][k]);
      t.f("\n");
    }
    t.f("\n");
  } else {
    t.f("SO->MF = NULL\n\n");
  }
  if (SO->FN && SO->FN->N_Neighb && SO->FN->FirstNeighb) {
    // The count comes from the neighbour table itself, not from the surface, so the loop stays
    // within the table's own rows.
    const int n = shown(SO->FN->N_Node);
    t.f("SO->FN, Max. Neighbs of %d (showing %d out of %d elements):\n", SO->FN->N_Neighb_max, n, SO->FN->N_Node);
    for (int i = 0; i < n; ++i) {
      t.f("\tNode %d: %d Neighbors:\t", i, SO->FN->N_Neighb[i]);
      for (int k = 0; k < SO->FN->N_Neighb[i]; ++k) t.f("%d, ", SO->FN->FirstNeighb[i][k]);
      t.f("\n");
    }
    t.f("\n");
  } else {
    t.f("SO->FN = NULL\n\n");
  }
  if (SO->EL && SO->EL->EL && SO->EL->ELps) {
    const PLIV_EDGE_LIST *EL = SO->EL;
    const int n = shown(EL->N_EL);
    t.f("SO->EL, %d edges, %d unique edges.\nSloppy avg seg. length: %f\nmax_Hosts %d, min_Hosts %d (showing %d out of %d "
        "elements):\n",
        EL->N_EL, EL->N_Unique_Edges, EL->AvgLe, EL->max_N_Hosts, EL->min_N_Hosts, n, EL->N_EL);
    for (int i = 0; i < n; ++i)
      t.f("\tEdge %d: %d %d\tFlip %d Tri %d N_tri %d\n", i, EL->EL[i][0], EL->EL[i][1], EL->ELps[i][0], EL->ELps[i][1],
          EL->ELps[i][2]);
    t.f("\n");
    // A second call within the section: the faces are limited by the edge count as well, so m is
    // never larger than n.
    const int m = shown(SO->N_FaceSet);
    t.f("Triangle Limbs, (showing %d out of %d elements):\n", m, SO->N_FaceSet);
    // Tri_limb is not covered by the test that opens the section, so it is checked here. Without
    // it the heading is still printed, with no rows under it.
    for (int i = 0; EL->Tri_limb && i < m; ++i)
      t.f("\tTri_limb[%d][:] = %d %d %d\n", i, EL->Tri_limb[i][0], EL->Tri_limb[i][1], EL->Tri_limb[i][2]);
    t.f("\n");
  } else {
    t.f("SO->EL = NULL\n\n");
  }
  if (SO->PolyArea) {
    const int n = shown(SO->N_FaceSet);
    t.f("SO->PolyArea, showing %d out of %d elements:\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i) t.f("\tFaceSet %d: Area = %f\n", i, SO->PolyArea[i]);
  } else {
    t.f("SO->PolyArea = NULL\n\n");
  }
  t.f("\n");
  if (DsetList != nullptr) {
    // Cx is not a field of the surface. It is looked up in DsetList by the surface's idcode and
    // read as floats, one per node for the rows shown.
    const auto *Cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, DsetList, 0));
    if (Cx) {
      const int n = shown(SO->N_Node);
      t.f("Cx, showing %d out of %d elements:\n", n, SO->N_Node);
      for (int i = 0; i < n; ++i) t.f("\t Cx[%d] = %f\n", i, Cx[i]);
    } else {
      t.f("Cx = NULL\n");
    }
  } else {
    t.f("NULL DsetList, No Cx can be found.\n");
  }
  if (SO->N_Overlays > 0 && SO->Overlays) {
    t.f("%d Overlay planes.\n", SO->N_Overlays);
    t.add_owned(PLIV_ColorOverlayPlane_Info(SO->Overlays, SO->N_Overlays, 0));
  } else {
    t.f("No overlay planes.\n");
  }
  t.f("\n");
  t.f(SO->PermCol ? "PermCol is NOT NULL\n" : "PermCol = NULL\n");
  // Only reported: the surface is const here and neither colour source is changed.
  if (SO->PermCol && SO->N_Overlays > 0) t.f("CONFLICT! Both PermCol and Overlays are specified!\n");
  t.add_owned(PLIV_OrnuSurfaceObject_Info(SO->aSO ? SO->aSO->ngr : nullptr, nullptr));
  if (SO->CommonNodeObject)
    t.add_owned(PLIV_DOv_Info(SO->CommonNodeObject, 1, 0));
  else
    t.f("CommonNodeObject is NULL\n");
  if (SO->NodeObjects)
    t.add_owned(PLIV_DOv_Info(SO->NodeObjects, 1, 0));
  else
    t.f("NodeObjects is NULL\n");
  t.f(SO->NodeNIDOObjects ? "NodeNIDOObjects is NOT NULL\n" : "NodeNIDOObjects is NULL\n");
  if (const PLIV_DrawMasks *DW = SO->DW) {
    if (DW->DrawPatches)
      t.f("Have %d draw patches\n", DW->DrawPatches->size);
    else
      t.f("NULL draw patches\n");
    // The pointer value differs between runs, so reports of surfaces with a node mask cannot be
    // compared word for word.
    if (DW->nodemask)
      t.f("Have nodemask pointer %p, %d non-zero nodes\n", static_cast<const void *>(DW->nodemask), DW->N_nodemask);
    else
      t.f("NULL nodemask\n");
    // Missing expressions read "(nil)" here, whereas or_null would give "(null)"; swapping it in
    // would change the report's text.
    t.f("      user_exp: %s\n     cmask_exp: %s\nlast_cmask_exp: %s\n", DW->user_exp ? DW->user_exp : "(nil)",
        DW->cmask_exp ? DW->cmask_exp : "(nil)", DW->last_cmask_exp ? DW->last_cmask_exp : "(nil)");
  } else {
    t.f("NULL DW\n");
  }
  // The text in t is destroyed on return, so the caller gets its own copy, to be released with
  // free.
  return strdup(t.s.c_str());
}
