/*
 * Builds one long text that describes a surface and hands it to the caller to free. A growing
 * string buffer passes through five section helpers in a fixed order; a helper appends to it and
 * returns it, and the returned pointer has to replace the old one. The last three sections share
 * one ShownCount, so an earlier short list limits the later ones and reordering the sections
 * changes the output. Absent mesh lists and attachments are reported as NULL lines rather than
 * dereferenced.
 */
#include "viewer/records/surface_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/text_buffer.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/gifti_side_texts.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/surface_file_types.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/member_face_sets.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/volume_parent.h"
#include "viewer/objects/display_objects_info.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/records/display_coordinates.h"
#include "viewer/records/draw_patches.h"

namespace {

// Appends an owned text and frees it.
PLIV_STRING *add_owned(PLIV_STRING *SS, char *t) {
  // A null text adds nothing and free accepts null, so the result of an information function can
  // be passed in directly. The caller must not use t afterwards.
  if (t) SS = PLIV_StringAppend(SS, t);
  std::free(t);
  return SS;
}

// Passing a null pointer to %s is undefined, so optional names go through here before they are
// printed.
const char *or_null(const char *s) { return s ? s : "(null)"; }

// With the name "IDcode" and the value "abc" the line reads "IDcode: abc"; with a null value it
// reads "IDcode is NULL".
PLIV_STRING *id_line(PLIV_STRING *SS, const char *name, const char *value) {
  return value ? PLIV_StringAppend_va(SS, "%s: %s\n", name, value) : PLIV_StringAppend_va(SS, "%s is NULL\n", name);
}

// Covers both a file type code without a table entry and an entry that has no report line.
const char *file_type_text(const PLIV_SurfaceFileType *t) {
  return t && t->report_line ? t->report_line : "Unknown surface type.\n";
}

// The count of list elements shown: five at the most, and never more than
// a list shown before had.
struct ShownCount {
  // The limit is state that only shrinks. Calls with 10, 3 and 100 return 5, 3 and 3, because the
  // second call lowers cnt for good. A negative count is taken as 0, and after a 0 all later lists
  // show no elements.
  int cnt = 5;
  int operator()(int n) {
    cnt = std::min(cnt, std::max(n, 0));
    return cnt;
  }
};

// The surface's label, side, files and identities.
PLIV_STRING *identity_lines(PLIV_STRING *SS, const PLIV_SurfaceObject *SO) {
  if (SO->Label) SS = PLIV_StringAppend_va(SS, "Label: %s\n", SO->Label); else SS = PLIV_StringAppend_va(SS, "Label: NULL.\n");
  SS = PLIV_StringAppend_va(SS, "Anatomically correct = %s\n", SO->AnatCorrect ? "YES" : "NO");
  switch (SO->Side) {
    case -1: SS = PLIV_StringAppend_va(SS, "Error in side specification\n"); break;
    case 0: SS = PLIV_StringAppend_va(SS, "No side specified.\n"); break;
    case 1: SS = PLIV_StringAppend_va(SS, "Left and Right hemispheres.\n"); break;
    case 2: SS = PLIV_StringAppend_va(SS, "Left hemisphere.\n"); break;
    case 3: SS = PLIV_StringAppend_va(SS, "Right hemisphere.\n"); break;
    // A side code outside -1 to 3 still gives a line, so the report goes on.
    default: SS = PLIV_StringAppend_va(SS, "Chimchunga.\n"); break;
  }
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  // The line is passed as an argument and not as the format, so a percent sign in it would be
  // printed as it is.
  SS = PLIV_StringAppend_va(SS, "%s", file_type_text(t));
  // Types stored as two files name the coordinate and topology files separately, using the type's
  // own words for the labels. Other types print a single name, and only if the type has a reader;
  // for an unknown type no name lines appear.
  if (t && t->two_files()) {
    const char *coord = t->report_file_words[0], *topo = t->report_file_words[1];
    SS = PLIV_StringAppend_va(SS, "%s FileName: %s \n", coord, or_null(SO->Name_coord.FileName));
    SS = PLIV_StringAppend_va(SS, "%s Path: %s \n", coord, or_null(SO->Name_coord.Path));
    SS = PLIV_StringAppend_va(SS, "%s FileName: %s \n", topo, or_null(SO->Name_topo.FileName));
    SS = PLIV_StringAppend_va(SS, "%s Path: %s \n", topo, or_null(SO->Name_topo.Path));
  } else if (t && t->read) {
    SS = PLIV_StringAppend_va(SS, "FileName: %s\n", or_null(SO->Name.FileName));
    SS = PLIV_StringAppend_va(SS, "Path: %s\n", or_null(SO->Name.Path));
  }
  // Path and file name are printed with nothing between them, so the path has to bring its own
  // closing slash. Either part may be missing, and the line is ended regardless.
  SS = PLIV_StringAppend_va(SS, "SpecFile:");
  if (SO->SpecFile.Path) SS = PLIV_StringAppend_va(SS, "%s", SO->SpecFile.Path);
  if (SO->SpecFile.FileName) SS = PLIV_StringAppend_va(SS, "%s", SO->SpecFile.FileName);
  SS = PLIV_StringAppend_va(SS, "\n");
  SS = PLIV_StringAppend_va(SS, "FileType: %d\t FileFormat: %d\n", SO->FileType, SO->FileFormat);
  SS = id_line(SS, "IDcode", SO->idcode_str);
  SS = id_line(SS, "parent_vol_IDcode", SO->parent_vol_idcode_str);
  SS = id_line(SS, "faceset_IDcode", SO->facesetlist_idcode_str);
  SS = id_line(SS, "nodelist_IDcode", SO->nodelist_idcode_str);
  SS = id_line(SS, "facenormals_IDcode", SO->facenormals_idcode_str);
  SS = id_line(SS, "nodenormals_IDcode", SO->nodenormals_idcode_str);
  SS = id_line(SS, "polyarea_IDcode", SO->polyarea_idcode_str);
  SS = id_line(SS, "LocalDomainParent", SO->LocalDomainParent);
  SS = id_line(SS, "LocalDomainParentID", SO->LocalDomainParentID);
  SS = id_line(SS, "LocalCurvatureParent", SO->LocalCurvatureParent);
  SS = id_line(SS, "LocalCurvatureParentID", SO->LocalCurvatureParentID);
  SS = id_line(SS, "OriginatorID", SO->OriginatorID);
  SS = id_line(SS, "OriginatorLabel", SO->OriginatorLabel);
  SS = id_line(SS, "DomainGrandParentID", SO->DomainGrandParentID);
  // This text ends in a tab and not a newline: the statement about mappability that follows
  // continues the same line.
  SS = PLIV_StringAppend_va(SS, "GroupLabel: %s\tGroupID: %s\tState: %s\t", or_null(SO->Group), or_null(SO->Group_idcode_str), or_null(SO->State));
  if (PLIV_ismappable(SO))
    SS = PLIV_StringAppend_va(SS, PLIV_isLocalDomainParent(SO) ? "Surface is a Local Domain Parent.\n" : "Surface is Mappable.\n");
  else
    SS = PLIV_StringAppend_va(SS, "Surface is NOT Mappable.\n");
  SS = id_line(SS, "Name_NodeParent", SO->Name_NodeParent);
  return SS;
}

// The surface's display settings, sizes, centre, extent, selection and
// volume parent.
PLIV_STRING *geometry_lines(PLIV_STRING *SS, const PLIV_SurfaceObject *SO) {
  SS = PLIV_StringAppend_va(SS, "ShowMeshAxis: %d\t MeshAxis %s\n", SO->ShowMeshAxis, SO->MeshAxis ? "Defined" : "Undefined");
  SS = PLIV_StringAppend_va(SS, "RenderMode: %d (pointsize %f)\n", SO->PolyMode, SO->PointSize);
  SS = PLIV_StringAppend_va(SS, "TransMode: %d\n", SO->TransMode);
  SS = PLIV_StringAppend_va(SS, "N_Node: %d\t NodeDim: %d, EmbedDim: %d\n", SO->N_Node, SO->NodeDim, SO->EmbedDim);
  SS = PLIV_StringAppend_va(SS, "RotationWeight: %d, ViewCenterWeight %d\n", SO->RotationWeight, SO->ViewCenterWeight);
  // The information functions return texts owned by the report, which is why their results go
  // through add_owned instead of being appended directly.
  SS = add_owned(SS, PLIV_VisX_Info(&SO->VisX0, SO->N_Node, "VisX0: "));
  SS = add_owned(SS, PLIV_VisX_Info(&SO->VisX, SO->N_Node, "VisX: "));
  SS = PLIV_StringAppend_va(SS, "N_FaceSet: %d, FaceSetDim %d\n", SO->N_FaceSet, SO->FaceSetDim);
  // Nodes minus unique edges plus faces gives 2 for a closed surface without holes: an icosahedron
  // has 12 - 30 + 20 = 2. The unique count matters, since an edge shared by two triangles must be
  // counted once. Without an edge list the value cannot be computed and -1001 is printed in its
  // place.
  SS = PLIV_StringAppend_va(SS, "Euler Characteristic = %d\n\n", SO->EL ? SO->N_Node - SO->EL->N_Unique_Edges + SO->N_FaceSet : -1001);
  SS = PLIV_StringAppend_va(SS, "Center of Mass: [%.3f\t%.3f\t%.3f]\n", SO->Center[0], SO->Center[1], SO->Center[2]);
  // The values 1 and 2 are a sphere and an icosahedron. In the other branch a negative value means
  // the geometry was not checked and the rest means irregular; the centre and radius are then
  // worded as "Set To", because they are stored values and not properties of a recognised sphere.
  if (SO->isSphere == 1 || SO->isSphere == 2) {
    SS = PLIV_StringAppend_va(SS, "Surface is considered a %s.\nSphere Center: [%.3f\t%.3f\t%.3f]\n", SO->isSphere == 2 ? "Icosahedron" : "Sphere",
        SO->SphereCenter[0], SO->SphereCenter[1], SO->SphereCenter[2]);
    SS = PLIV_StringAppend_va(SS, "Sphere Radius: [%.3f]\n", SO->SphereRadius);
  } else {
    SS = PLIV_StringAppend_va(SS, SO->isSphere < 0 ? "Surface geometry has not been checked for type.\nSphere Center Set To: [%.3f\t%.3f\t%.3f]\n"
                         : "Surface geometry is considered irregular.\nSphere Center Set To: [%.3f\t%.3f\t%.3f]\n",
        SO->SphereCenter[0], SO->SphereCenter[1], SO->SphereCenter[2]);
    SS = PLIV_StringAppend_va(SS, "Sphere Radius Set To: [%.3f]\n", SO->SphereRadius);
  }
  SS = PLIV_StringAppend_va(SS, "MaxDist From Center: %.3f at node %d\n", SO->MaxCentDist, SO->MaxCentDistNode);
  SS = PLIV_StringAppend_va(SS, "MinDist From Center: %.3f at node %d\n", SO->MinCentDist, SO->MinCentDistNode);
  SS = PLIV_StringAppend_va(SS, "Maximum: [%.3f\t%.3f\t%.3f]\t (aMax %.3f)\n", SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2], SO->aMaxDims);
  SS = PLIV_StringAppend_va(SS, "Minimum: [%.3f\t%.3f\t%.3f]\t (aMin %.3f)\n\n", SO->MinDims[0], SO->MinDims[1], SO->MinDims[2], SO->aMinDims);
  SS = PLIV_StringAppend_va(SS, "PLIV_VolPar_Aligned: %d\n", SO->PLIV_VolPar_Aligned);
  SS = PLIV_StringAppend_va(SS, "APPLIED_A2Exp_XFORM: %s\n", PLIV_WarpTypeName(SO->APPLIED_A2Exp_XFORM));
  SS = PLIV_StringAppend_va(SS, "SelectedNode %d\n", SO->SelectedNode);
  SS = PLIV_StringAppend_va(SS, "SelectedFaceSet %d\n\n", SO->SelectedFaceSet);
  SS = add_owned(SS, PLIV_VolPar_Info(SO->VolPar));
  return SS;
}

// The first elements of the node, normal, area and face lists.
PLIV_STRING *node_and_face_lists(PLIV_STRING *SS, const PLIV_SurfaceObject *SO, ShownCount &shown) {
  if (SO->NodeList) {
    // The counter comes in by reference, so the limit reached here carries on into the topology
    // and attachment sections. A surface with 4 nodes shows 4 elements here and at most 4 in all
    // later lists.
    const int n = shown(SO->N_Node);
    SS = PLIV_StringAppend_va(SS, "NodeList (showing %d out of %d elements):\n", n, SO->N_Node);
    for (int i = 0; i < n; ++i) {
      // Coordinates lie one node after another with NodeDim values per node. With NodeDim 3, node
      // 2 takes the entries 6 to 8.
      for (int k = 0; k < SO->NodeDim; ++k) SS = PLIV_StringAppend_va(SS, "\t%.3f", SO->NodeList[i * SO->NodeDim + k]);
      SS = PLIV_StringAppend_va(SS, "\n\n");
    }
  } else {
    SS = PLIV_StringAppend_va(SS, "NodeList is NULL\n\n");
  }
  SS = PLIV_StringAppend_va(SS, "Node Normal Direction (1=out, -1=in, 0=dunno) = %d\n", SO->normdir);
  // Normals have a fixed stride of 3, whatever NodeDim is, while the node areas below hold one
  // value per node.
  if (SO->NodeNormList) {
    const int n = shown(SO->N_Node);
    SS = PLIV_StringAppend_va(SS, "NodeNormList (showing %d out of %d elements):\n", n, SO->N_Node);
    for (int i = 0; i < n; ++i)
      SS = PLIV_StringAppend_va(SS, "\t%.3f\t%.3f\t%.3f\n", SO->NodeNormList[3 * i], SO->NodeNormList[3 * i + 1], SO->NodeNormList[3 * i + 2]);
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "NodeNormList is NULL\n\n");
  }
  if (SO->NodeAreas) {
    const int n = shown(SO->N_Node);
    SS = PLIV_StringAppend_va(SS, "NodeAreas (showing %d out of %d elements):\n", n, SO->N_Node);
    for (int i = 0; i < n; ++i) SS = PLIV_StringAppend_va(SS, "\t%.3f\n", SO->NodeAreas[i]);
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "NodeAreas is NULL\n\n");
  }
  if (SO->FaceSetList) {
    // From here the count comes from the faces, still held down by the node lists above: a surface
    // with 3 nodes and many faces shows 3 faces.
    const int n = shown(SO->N_FaceSet);
    SS = PLIV_StringAppend_va(SS, "FaceSetList: (showing %d out of %d elements):\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i) {
      // The stride is FaceSetDim node indices per face, so faces that are not triangles are
      // printed in full.
      for (int k = 0; k < SO->FaceSetDim; ++k) SS = PLIV_StringAppend_va(SS, "\t%d", SO->FaceSetList[i * SO->FaceSetDim + k]);
      SS = PLIV_StringAppend_va(SS, "\n");
    }
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "FaceSetList is NULL\n\n");
  }
  if (SO->FaceNormList) {
    const int n = shown(SO->N_FaceSet);
    SS = PLIV_StringAppend_va(SS, "FaceNormList (showing %d out of %d elements):\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i)
      SS = PLIV_StringAppend_va(SS, "\t%.3f\t%.3f\t%.3f\n", SO->FaceNormList[3 * i], SO->FaceNormList[3 * i + 1], SO->FaceNormList[3 * i + 2]);
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "FaceNormList is NULL\n\n");
  }
  return SS;
}

// The first elements of the face memberships, neighbours, edges and
// triangle areas.
PLIV_STRING *topology_lists(PLIV_STRING *SS, const PLIV_SurfaceObject *SO, ShownCount &shown) {
  // Both inner arrays are read below, so a structure that lacks either of them is reported as
  // NULL, just like a missing structure.
  if (SO->MF && SO->MF->N_Memb && SO->MF->NodeMemberOfFaceSet) {
    // The count is taken from the membership structure itself and not from N_Node, so the loop
    // stays within the arrays it reads.
    const int n = shown(SO->MF->NodeCount);
    SS = PLIV_StringAppend_va(SS, "SO->MF (showing %d out of %d elements):\n", n, SO->MF->NodeCount);
    for (int i = 0; i < n; ++i) {
      SS = PLIV_StringAppend_va(SS, "\tNode %d: Member of %d FaceSets: ", i, SO->MF->N_Memb[i]);
      // The limit applies to nodes, not to the faces of a node: all memberships of a shown node
      // are listed, so these lines can be long.
      for (int k = 0; k < SO->MF->N_Memb[i]; ++k) SS = PLIV_StringAppend_va(SS, "%d, ", SO->MF->NodeMemberOfFaceSet[i][k]);
      SS = PLIV_StringAppend_va(SS, "\n");
    }
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "SO->MF = NULL\n\n");
  }
  // Follows the same pattern as the memberships: both arrays must be present, the count is the
  // structure's own, and a shown node lists all its neighbours.
  if (SO->FN && SO->FN->N_Neighb && SO->FN->FirstNeighb) {
    const int n = shown(SO->FN->N_Node);
    SS = PLIV_StringAppend_va(SS, "SO->FN, Max. Neighbs of %d (showing %d out of %d elements):\n", SO->FN->N_Neighb_max, n, SO->FN->N_Node);
    for (int i = 0; i < n; ++i) {
      SS = PLIV_StringAppend_va(SS, "\tNode %d: %d Neighbors:\t", i, SO->FN->N_Neighb[i]);
      for (int k = 0; k < SO->FN->N_Neighb[i]; ++k) SS = PLIV_StringAppend_va(SS, "%d, ", SO->FN->FirstNeighb[i][k]);
      SS = PLIV_StringAppend_va(SS, "\n");
    }
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "SO->FN = NULL\n\n");
  }
  // The edge pairs and their properties are parallel arrays indexed by the same edge number, so
  // both are required before any edge is printed.
  if (SO->EL && SO->EL->EL && SO->EL->ELps) {
    const PLIV_EDGE_LIST *EL = SO->EL;
    // This list counts N_EL entries, not unique edges, so an edge shared by triangles may show up
    // more than once among the printed ones.
    const int n = shown(EL->N_EL);
    SS = PLIV_StringAppend_va(SS, "SO->EL, %d edges, %d unique edges.\nSloppy avg seg. length: %f\nmax_Hosts %d, min_Hosts %d (showing %d out of %d "
        "elements):\n",
        EL->N_EL, EL->N_Unique_Edges, EL->AvgLe, EL->max_N_Hosts, EL->min_N_Hosts, n, EL->N_EL);
    for (int i = 0; i < n; ++i)
      SS = PLIV_StringAppend_va(SS, "\tEdge %d: %d %d\tFlip %d Tri %d N_tri %d\n", i, EL->EL[i][0], EL->EL[i][1], EL->ELps[i][0], EL->ELps[i][1],
          EL->ELps[i][2]);
    SS = PLIV_StringAppend_va(SS, "\n");
    // Triangle limbs are counted by faces, so a second limit is asked for. It cannot exceed n,
    // because the counter was already lowered by the edges.
    const int m = shown(SO->N_FaceSet);
    SS = PLIV_StringAppend_va(SS, "Triangle Limbs, (showing %d out of %d elements):\n", m, SO->N_FaceSet);
    // The test for Tri_limb sits in the loop condition: without the array the heading still
    // appears with its count, but no rows follow.
    for (int i = 0; EL->Tri_limb && i < m; ++i)
      SS = PLIV_StringAppend_va(SS, "\tTri_limb[%d][:] = %d %d %d\n", i, EL->Tri_limb[i][0], EL->Tri_limb[i][1], EL->Tri_limb[i][2]);
    SS = PLIV_StringAppend_va(SS, "\n");
  } else {
    SS = PLIV_StringAppend_va(SS, "SO->EL = NULL\n\n");
  }
  if (SO->PolyArea) {
    // One area per face, hence the limit from N_FaceSet.
    const int n = shown(SO->N_FaceSet);
    SS = PLIV_StringAppend_va(SS, "SO->PolyArea, showing %d out of %d elements:\n", n, SO->N_FaceSet);
    for (int i = 0; i < n; ++i) SS = PLIV_StringAppend_va(SS, "\tFaceSet %d: Area = %f\n", i, SO->PolyArea[i]);
  } else {
    SS = PLIV_StringAppend_va(SS, "SO->PolyArea = NULL\n\n");
  }
  SS = PLIV_StringAppend_va(SS, "\n");
  return SS;
}

// The convexity, overlay planes, objects and draw masks of the surface.
PLIV_STRING *attachment_lines(PLIV_STRING *SS, const PLIV_SurfaceObject *SO, DList *DsetList, ShownCount &shown) {
  if (DsetList != nullptr) {
    // The values are looked up by the surface's idcode in the caller's dataset list. They are only
    // read here and must not be freed, unlike the texts given to add_owned.
    const auto *Cx = static_cast<const float *>(PLIV_GetCx(SO->idcode_str, DsetList, 0));
    if (Cx) {
      // The convexity is read as one float per node, so the node count bounds the loop.
      const int n = shown(SO->N_Node);
      SS = PLIV_StringAppend_va(SS, "Cx, showing %d out of %d elements:\n", n, SO->N_Node);
      for (int i = 0; i < n; ++i) SS = PLIV_StringAppend_va(SS, "\t Cx[%d] = %f\n", i, Cx[i]);
    } else {
      SS = PLIV_StringAppend_va(SS, "Cx = NULL\n");
    }
  } else {
    SS = PLIV_StringAppend_va(SS, "NULL DsetList, No Cx can be found.\n");
  }
  if (SO->N_Overlays > 0 && SO->Overlays) {
    SS = PLIV_StringAppend_va(SS, "%d Overlay planes.\n", SO->N_Overlays);
    SS = add_owned(SS, PLIV_ColorOverlayPlane_Info(SO->Overlays, SO->N_Overlays, 0));
  } else {
    SS = PLIV_StringAppend_va(SS, "No overlay planes.\n");
  }
  SS = PLIV_StringAppend_va(SS, "\n");
  SS = PLIV_StringAppend_va(SS, SO->PermCol ? "PermCol is NOT NULL\n" : "PermCol = NULL\n");
  // Fixed node colours and overlay planes are meant to exclude each other, and the report points
  // it out when both are set. Only the plane count is tested here, not the Overlays pointer.
  if (SO->PermCol && SO->N_Overlays > 0) SS = PLIV_StringAppend_va(SS, "CONFLICT! Both PermCol and Overlays are specified!\n");
  // The choice guards the read through aSO. The information function is called in either case and
  // gets null when there is no such object.
  SS = add_owned(SS, PLIV_OrnuSurfaceObject_Info(SO->aSO ? SO->aSO->ngr : nullptr, nullptr));
  if (SO->CommonNodeObject)
    SS = add_owned(SS, PLIV_DOv_Info(SO->CommonNodeObject, 1, 0));
  else
    SS = PLIV_StringAppend_va(SS, "CommonNodeObject is NULL\n");
  if (SO->NodeObjects)
    SS = add_owned(SS, PLIV_DOv_Info(SO->NodeObjects, 1, 0));
  else
    SS = PLIV_StringAppend_va(SS, "NodeObjects is NULL\n");
  SS = PLIV_StringAppend_va(SS, SO->NodeNIDOObjects ? "NodeNIDOObjects is NOT NULL\n" : "NodeNIDOObjects is NULL\n");
  // The three parts of the draw masks are tested one by one, since a mask structure can exist
  // before it has patches, a node mask or expressions.
  if (const PLIV_DrawMasks *DW = SO->DW) {
    if (DW->DrawPatches)
      SS = PLIV_StringAppend_va(SS, "Have %d draw patches\n", DW->DrawPatches->size);
    else
      SS = PLIV_StringAppend_va(SS, "NULL draw patches\n");
    // The address is printed as well, so this line can differ between two runs on the same
    // surface.
    if (DW->nodemask)
      SS = PLIV_StringAppend_va(SS, "Have nodemask pointer %p, %d non-zero nodes\n", static_cast<const void *>(DW->nodemask), DW->N_nodemask);
    else
      SS = PLIV_StringAppend_va(SS, "NULL nodemask\n");
    SS = PLIV_StringAppend_va(SS, "      user_exp: %s\n     cmask_exp: %s\nlast_cmask_exp: %s\n", DW->user_exp ? DW->user_exp : "(nil)",
        DW->cmask_exp ? DW->cmask_exp : "(nil)", DW->last_cmask_exp ? DW->last_cmask_exp : "(nil)");
  } else {
    SS = PLIV_StringAppend_va(SS, "NULL DW\n");
  }
  return SS;
}

}  // namespace

char *PLIV_SurfaceObject_Report(const PLIV_SurfaceObject *SO, DList *DsetList) {
  // Even this fixed text is a heap copy, so the caller can free the result without telling the
  // cases apart.
  if (SO == nullptr) return strdup("NULL Surface Object Pointer.");
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  // One counter serves the whole report. It starts at 5 for each call, so a small surface reported
  // earlier does not shorten the next report.
  ShownCount shown;
  SS = identity_lines(SS, SO);
  SS = geometry_lines(SS, SO);
  SS = node_and_face_lists(SS, SO, shown);
  SS = topology_lists(SS, SO, shown);
  SS = attachment_lines(SS, SO, DsetList, shown);
  SS = PLIV_StringAppend(SS, nullptr);
  // The characters pass to the caller and only the buffer's own structure is freed. The pointer is
  // taken after the last append, because an append may return a different buffer.
  char *out = SS->s;
  std::free(SS);
  return out;
}
