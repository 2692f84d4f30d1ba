/*
 * Turns a surface into a markup group and back, with "~" standing for an absent text in both
 * directions. The writer fills the header attributes, derives identifier codes the surface lacks
 * and stores them in it, then adds the requested data elements; one failed element discards the
 * whole group. The reader starts from a newly allocated surface, sets its identifier and header
 * before walking the group's parts, and accepts the result when nodes and triangles are both
 * present and the triangles stay inside the node range. Building and decoding the elements is left
 * to the functions of surface_geometry_elements.h.
 */
#include "surface/formats/surface_markup_group.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/surface_file_types.h"
#include "surface/formats/surface_geometry_elements.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

namespace {

const char kGroupName[] = "SurfaceObject";

// Null and empty both become "~", so an empty text comes back from the reader as absent rather
// than as "".
const char *or_tilde(const char *s) { return (s && s[0]) ? s : "~"; }

// The reverse of or_tilde: a missing attribute and "~" both give null. The result points into the
// group's attribute, so the reader copies it before storing it in a surface.
const char *given(const NI_group *ngr, const char *name) {
  const char *v = NI_get_attribute(ngr, name);
  return (v && std::strcmp(v, "~") != 0) ? v : nullptr;
}

// Uses malloc because the surface's text fields are released with free before being replaced. Null
// comes back for null input and also when memory runs out.
char *copy_text(const char *s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

bool names(const char *optlist, const char *word) { return !optlist || PLIV_iswordin(optlist, word) == 1; }

// 32 bytes leave ample room for a 32-bit int, whose longest text, "-2147483648", takes 11
// characters and a terminator.
void set_int(NI_group *ngr, const char *name, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", v);
  NI_set_attribute(ngr, name, buf);
}

// The element code kept in *field, derived from the surface's identifier
// when missing; null when neither exists.
const char *element_code(const PLIV_SurfaceObject *SO, char **field, const char *fmt) {
  // A code already in the surface wins, so references to it made elsewhere stay valid. Null or
  // empty text counts as missing.
  if (*field && (*field)[0]) return *field;
  if (!SO->idcode_str || !SO->idcode_str[0]) return nullptr;
  // The first call measures and the second writes. With identifier "abc" and
  // "nodelist_idcode_str_%s", n is 23, the buffer holds 24 characters for the terminator, and the
  // resize drops that extra one again.
  const int n = std::snprintf(nullptr, 0, fmt, SO->idcode_str);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), fmt, SO->idcode_str);
  text.resize(static_cast<size_t>(n));
  // The field may hold an allocated empty string, so it is released before the pointer is
  // replaced. The hash depends on the text alone: the same identifier yields the same code again,
  // and the differing prefixes in fmt give each part its own text to hash.
  std::free(*field);
  *field = UNIQ_hashcode(text.c_str());
  return *field;
}

// An unlisted side becomes "~", which the reader takes as absent and so leaves Side as the
// allocator set it.
const char *side_word(int side) {
  switch (side) {
    case PLIV_NO_SIDE: return "none";
    case PLIV_LR: return "lr";
    case PLIV_LEFT: return "left";
    case PLIV_RIGHT: return "right";
    default: return "~";
  }
}

}  // namespace

// Writes the header first, then the elements. The surface is not const because element_code may
// store new codes in it.
NI_group *PLIV_SO2zarlSO(PLIV_SurfaceObject *SO, const char *optlist, int limited) {
  static const char FuncName[] = {"PLIV_SO2zarlSO"};
  if (!SO) {
    PLIV_SL_Err("Null SO");
    return nullptr;
  }
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, kGroupName);
  // Another dimension still gets a group, but with "~" as its type, and PLIV_zarlSO2SO refuses
  // such a group as lacking an Object_Type. If the triangles are requested too, their element
  // fails and no group is returned.
  if (SO->FaceSetDim == 3) {
    NI_set_attribute(ngr, "Object_Type", "Triangulated_Surface");
  } else {
    NI_set_attribute(ngr, "Object_Type", "~");
    PLIV_SL_Warn("FaceSetDim not supported");
  }
  NI_set_attribute(ngr, "self_idcode", or_tilde(SO->idcode_str));
  NI_set_attribute(ngr, "Object_Label", or_tilde(SO->Label));
  NI_set_attribute(ngr, "domain_parent_idcode", or_tilde(SO->LocalDomainParentID));
  NI_set_attribute(ngr, "Grand_domain_parent_idcode", or_tilde(SO->DomainGrandParentID));
  NI_set_attribute(ngr, "Subject_ID", or_tilde(SO->Group_idcode_str));
  NI_set_attribute(ngr, "Subject_Label", or_tilde(SO->Group));
  NI_set_attribute(ngr, "Instance_ID", or_tilde(SO->OriginatorID));
  NI_set_attribute(ngr, "Instance_Label", or_tilde(SO->OriginatorLabel));
  set_int(ngr, "do_type", SO->do_type);
  NI_set_attribute(ngr, "Side", side_word(SO->Side));
  NI_set_attribute(ngr, "Layer_Name", or_tilde(SO->State));
  NI_set_attribute(ngr, "Anatomically_Correct", SO->AnatCorrect ? "yes" : "no");
  set_int(ngr, "Embedding_Dimension", SO->EmbedDim);
  // A negative file type has no name to look up and is written as "~"; the reader then leaves
  // FileType alone.
  NI_set_attribute(ngr, "Surface_Creation_Software",
                   SO->FileType < 0 ? "~" : or_tilde(PLIV_SurfaceTypeString(SO->FileType)));
  NI_set_attribute(ngr, "Surface_Creation_History", "~");
  set_int(ngr, "Node_Normal_Direction", SO->normdir);

  // The table holds the addresses of the surface's own pointers, which is how a derived code ends
  // up stored in the surface as well as in the attribute.
  struct {
    const char *attr, *word, *fmt;
    char **field;
  } codes[] = {
      {"Mesh_Element_ID", "FaceSetList", "facesetlist_idcode_str_%s", &SO->facesetlist_idcode_str},
      {"NodeList_Element_ID", "NodeList", "nodelist_idcode_str_%s", &SO->nodelist_idcode_str},
      {"Polygon_Normals_Element_ID", "facenormals", "facenormals_idcode_str_%s", &SO->facenormals_idcode_str},
      {"Node_Normals_Element_ID", "NodeNormals", "nodenormals_idcode_str_%s", &SO->nodenormals_idcode_str},
      {"Polygon_Area_Element_ID", "PolyArea", "polyarea_idcode_str_%s", &SO->polyarea_idcode_str},
  };
  // This must come before the elements are built. The triangle element takes its "self_idcode"
  // from facesetlist_idcode_str, so deriving the code first makes "Mesh_Element_ID" and that
  // element agree.
  for (const auto &c : codes)
    if (!limited || names(optlist, c.word)) NI_set_attribute(ngr, c.attr, or_tilde(element_code(SO, c.field, c.fmt)));
  // Edge list, member faces and first neighbours report the code they already carry; none is
  // derived for them, and a part the surface lacks gives "~".
  if (!limited || names(optlist, "EdgeList"))
    NI_set_attribute(ngr, "PLIV_Edge_List_Element_ID", or_tilde(SO->EL ? SO->EL->idcode_str : nullptr));
  if (!limited || names(optlist, "MemberFace"))
    NI_set_attribute(ngr, "PLIV_Node_Face_Member_Element_ID", or_tilde(SO->MF ? SO->MF->idcode_str : nullptr));
  if (!limited || names(optlist, "NodeNeighb"))
    NI_set_attribute(ngr, "PLIV_Node_First_Neighb_Element_ID", or_tilde(SO->FN ? SO->FN->idcode_str : nullptr));
  if (!limited) NI_set_attribute(ngr, "PLIV_Ornu_Parent_Vol_ID", or_tilde(SO->parent_vol_idcode_str));

  // Carries the first failure forward: later steps are skipped and the single cleanup below runs.
  bool ok = true;
  if (names(optlist, "NodeList")) {
    NI_element *nel = PLIV_NodeXYZ2NodeXYZ_nel(SO, SO->NodeList, 0, PLIV_NEW_NODE_XYZ);
    // From here the group owns the element, so freeing the group on a later failure frees it too.
    if (nel) NI_add_to_group(ngr, nel);
    ok = nel != nullptr;
  }
  if (ok && names(optlist, "FaceSetList")) {
    NI_element *nel = PLIV_Mesh_IJK2Mesh_IJK_nel(SO, SO->FaceSetList, 0, PLIV_NEW_MESH_IJK);
    if (nel) NI_add_to_group(ngr, nel);
    ok = nel != nullptr;
  }
  // These words select identifier attributes above but add no data. A null optlist names all three
  // and so logs three warnings.
  if (ok) {
    for (const char *w : {"EdgeList", "MemberFace", "NodeNeighb"})
      if (names(optlist, w)) PLIV_SL_Warn("Option not implemented yet.");
  }
  // A surface without a volume parent is no failure; the element is left out even when the list
  // asks for it.
  if (ok && names(optlist, "VolPar") && SO->VolPar) {
    NI_element *nel = PLIV_SOVolPar2VolPar_nel(SO, SO->VolPar, PLIV_SURFACE_VOLUME_PARENT);
    if (nel) NI_add_to_group(ngr, nel);
    ok = nel != nullptr;
  }
  if (!ok) {
    PLIV_SL_Err("Failed to create nel");
    NI_free_element(ngr);
    return nullptr;
  }
  return ngr;
}

bool PLIV_iszarlSO(const NI_group *ngr) { return ngr && ngr->name && std::strcmp(ngr->name, kGroupName) == 0; }

PLIV_SurfaceObject *PLIV_zarlSO2SO(NI_group *ngr) {
  static const char FuncName[] = {"PLIV_zarlSO2SO"};
  if (!ngr) {
    PLIV_SL_Err("Null ngr");
    return nullptr;
  }
  if (!PLIV_iszarlSO(ngr)) {
    std::fprintf(stderr,
                 "Error %s: group name (%s) is not (PLIV_SurfaceObject)\nObject does not appear to be a surface.",
                 FuncName, ngr->name ? ngr->name : "(null)");
  }
  // The new surface's defaults matter: an attribute that is absent or "~" mostly leaves its field
  // as the allocator set it.
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  if (!SO) {
    PLIV_SL_Err("Failed to create SO.");
    return nullptr;
  }
  // Every failure after the allocation goes through here, so a half-filled surface is freed as a
  // whole. The group is left to the caller.
  auto fail = [SO]() -> PLIV_SurfaceObject * {
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  };
  // The identifier has to be set before the parts are read, because the element readers compare
  // "domain_parent_idcode" with it and reject a mismatch.
  if (const char *id = given(ngr, "self_idcode")) {
    SO->idcode_str = copy_text(id);
  } else {
    PLIV_SL_Warn("No ID in nel.\nThat's not cool yall.\nI'll be adding a new one now.");
    SO->idcode_str = static_cast<char *>(std::calloc(50, 1));
    if (!SO->idcode_str) return fail();
    UNIQ_idcode_fill(SO->idcode_str);
    NI_set_attribute(ngr, "Group_ID", SO->idcode_str);
  }
  const char *type = given(ngr, "Object_Type");
  if (!type) {
    PLIV_SL_Err("Missing Object Type.");
    return fail();
  }
  if (std::strcmp(type, "Triangulated_Surface") != 0) {
    std::fprintf(stderr, "Error %s: Object_Type %s not recognized.\n", FuncName, type);
    return fail();
  }
  SO->FaceSetDim = 3;
  // A missing value and one that is not a number both give 0.
  const char *v = given(ngr, "do_type");
  SO->do_type = v ? std::atoi(v) : 0;
  struct {
    const char *attr;
    char **field;
  } texts[] = {{"Object_Label", &SO->Label},
               {"domain_parent_idcode", &SO->LocalDomainParentID},
               {"Grand_domain_parent_idcode", &SO->DomainGrandParentID},
               {"Subject_ID", &SO->Group_idcode_str},
               {"Subject_Label", &SO->Group},
               {"Instance_ID", &SO->OriginatorID},
               {"Instance_Label", &SO->OriginatorLabel}};
  // The old text is freed only when a new one is given, so absent attributes keep their defaults.
  for (const auto &t : texts) {
    if ((v = given(ngr, t.attr))) {
      std::free(*t.field);
      *t.field = copy_text(v);
    }
  }
  // A word outside these four is ignored without a message and Side stays as it was.
  if ((v = given(ngr, "Side"))) {
    if (!std::strcmp(v, "none"))
      SO->Side = PLIV_NO_SIDE;
    else if (!std::strcmp(v, "lr"))
      SO->Side = PLIV_LR;
    else if (!std::strcmp(v, "left"))
      SO->Side = PLIV_LEFT;
    else if (!std::strcmp(v, "right"))
      SO->Side = PLIV_RIGHT;
  }
  if ((v = given(ngr, "Layer_Name"))) {
    std::free(SO->State);
    SO->State = copy_text(v);
  }
  if ((v = given(ngr, "Anatomically_Correct"))) SO->AnatCorrect = std::strcmp(v, "yes") == 0;
  if ((v = given(ngr, "Embedding_Dimension"))) SO->EmbedDim = std::atoi(v);
  if ((v = given(ngr, "Surface_Creation_Software"))) SO->FileType = PLIV_SurfaceTypeCode(v);
  if ((v = given(ngr, "PLIV_Ornu_Parent_Vol_ID"))) {
    std::free(SO->parent_vol_idcode_str);
    SO->parent_vol_idcode_str = copy_text(v);
  }
  if ((v = given(ngr, "Node_Normal_Direction"))) SO->normdir = std::atoi(v);

  // Parts are taken in the order they were added; part_typ[i] says how part[i] may be cast. A
  // failed known element ends the read, while unknown elements, nested groups and other parts are
  // reported and skipped. A second volume parent also ends it, since its reader requires a surface
  // that has none.
  for (int i = 0; i < ngr->part_num; ++i) {
    if (ngr->part_typ[i] == NI_ELEMENT_TYPE) {
      const auto *nel = static_cast<const NI_element *>(ngr->part[i]);
      const char *nm = nel->name ? nel->name : "";
      if (!std::strcmp(nm, "Node_XYZ") || !std::strcmp(nm, "NewNode_XYZ")) {
        if (!PLIV_NodeXYZ_nel2NodeXYZ(SO, nel)) {
          PLIV_SL_Err("Failed in PLIV_NodeXYZ_nel2NodeXYZ");
          return fail();
        }
      } else if (!std::strcmp(nm, "Mesh_IJK") || !std::strcmp(nm, "NewMesh_IJK")) {
        if (!PLIV_Mesh_IJK_nel2Mesh_IJK(SO, nel)) {
          PLIV_SL_Err("Failed in PLIV_Mesh_IJK_nel2Mesh_IJK");
          return fail();
        }
      } else if (!std::strcmp(nm, "SurfaceVolumeParent")) {
        if (!PLIV_VolPar_nel2SOVolPar(SO, nel)) {
          PLIV_SL_Err("Failed in PLIV_VolPar_nel2SOVolPar");
          return fail();
        }
      } else {
        std::fprintf(stderr, "Warning %s:\n nel (%s) unknown, ignoring it.\n", FuncName, nm);
      }
    } else if (ngr->part_typ[i] == NI_GROUP_TYPE) {
      PLIV_SL_Err("Not ready from groups inside surface group.\n Group ignored");
    } else {
      PLIV_SL_Err("Don't know what to make of this group element, ignoring.");
    }
  }
  // Has to precede the loop below, which reads FaceSetList without a null test.
  if (!SO->NodeList || !SO->FaceSetList) {
    PLIV_SL_Err("Looks like NodeList and/or FaceSetList not in group. Balking.\n");
    return fail();
  }
  // A peer's triangles must stay inside the peer's nodes: later code
  // indexes the node array with them.
  for (long long k = 0; k < 3LL * SO->N_FaceSet; ++k) {
    // k counts corners, not triangles: k = 7 is the second corner of triangle 2. It is a long long
    // since 3 * N_FaceSet can exceed an int, as with 1,000,000,000 triangles.
    const int n = SO->FaceSetList[k];
    if (n < 0 || n >= SO->N_Node) {
      PLIV_SL_Err("Triangle %lld of group %s names node %d, outside 0..%d.", k / 3, ngr->name ? ngr->name : "", n,
                  SO->N_Node - 1);
      return fail();
    }
  }
  const char *gname = ngr->name ? ngr->name : "";
  struct {
    const char *attr, *what;
    bool have;
  } links[] = {{"Mesh_Element_ID", "FaceSetList", SO->FaceSetList != nullptr},
               {"NodeList_Element_ID", "NodeList", SO->NodeList != nullptr},
               {"Polygon_Normals_Element_ID", "facenormals", SO->FaceNormList != nullptr},
               {"Node_Normals_Element_ID", "Node_Normals", SO->NodeNormList != nullptr},
               {"Polygon_Area_Element_ID", "Polygon_Area", SO->PolyArea != nullptr},
               {"PLIV_Edge_List_Element_ID", "Edge_List", SO->EL != nullptr},
               {"PLIV_Node_Face_Member_Element_ID", "Node_Face_Member", SO->MF != nullptr},
               {"PLIV_Node_First_Neighb_Element_ID", "Node_First_Neighb", SO->FN != nullptr}};
  // An identifier whose data did not arrive is worth a warning but no failure, because a group
  // written with limited 0 lists codes for parts it does not carry. The first two rows cannot warn
  // here, as both lists were required above.
  for (const auto &l : links) {
    if (!l.have && (v = given(ngr, l.attr)))
      std::fprintf(stderr, "Warning %s:\n group %s called for %s element_ID %s which was not found.\n", FuncName, gname,
                   l.what, v);
  }
  // The group is brought in line with the surface just built: a code for a part that was not read
  // is replaced by "~".
  NI_set_attribute(ngr, "PLIV_Node_Face_Member_Element_ID", or_tilde(SO->MF ? SO->MF->idcode_str : nullptr));
  NI_set_attribute(ngr, "PLIV_Node_First_Neighb_Element_ID", or_tilde(SO->FN ? SO->FN->idcode_str : nullptr));
  return SO;
}
