/*
 * Works out what a surface is (side, anatomical correctness, sphere or not, topology) and ties it
 * to its markup form, the group kept in SO->aSO. Once a form is attached the descriptive words are
 * read from it; before that they come from the surface's own fields. The guesses follow rules
 * looked up by file type and search mainly file names. PLIV_MergeOrnuSO_In_PlivSO either takes
 * over a filled group, moves its columns into the surface and then runs the guesses, or builds a
 * new form sized from the surface's counts. A surface that already has a form is refused both
 * ways.
 */
#include "surface/formats/surface_metadata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "dataset/notes.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/gifti_side_texts.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/formats/surface_file_types.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/geometry/sphere_centre_distortion.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/visual_transforms.h"

namespace {

// Null means no form is attached yet, which is what makes the four word functions below fall back
// on the surface's own fields.
NI_group *form_group(const PLIV_SurfaceObject *SO) { return SO && SO->aSO ? SO->aSO->ngr : nullptr; }

// Changes the surface only on success. Both callers put it last in their failure test, so when it
// succeeds nothing later has to detach the form.
bool attach_form(PLIV_SurfaceObject *SO, NI_group *ngr) {
  auto *form = static_cast<PLIV_ORNU_SURFACE *>(calloc(1, sizeof(PLIV_ORNU_SURFACE)));
  if (!form) return false;
  form->ngr = ngr;
  SO->aSO = form;
  return true;
}

// Accepts null text, since State, Label or the file name may be unset.
bool holds_word(const char *text, const char *word) { return text && PLIV_iswordin_ci(text, word) == 1; }

bool has(const char *text, const char *word) { return PLIV_iswordin(text, word) == 1; }
bool has_ci(const char *text, const char *word) { return PLIV_iswordin_ci(text, word) == 1; }
bool has_any(const char *text, std::initializer_list<const char *> words, bool ci) {
  for (const char *w : words)
    if (ci ? has_ci(text, w) : has(text, w)) return true;
  return false;
}

// Null when there is no markup form, so callers test the result before comparing it.
const char *node_xyz_attr(const PLIV_SurfaceObject *SO, const char *attr) {
  NI_group *ngr = PLIV_SO_markup_group(SO);
  return ngr ? PLIV_NI_AttrOfNamedElement(ngr, "Node_XYZ", attr) : nullptr;
}

// The rules a surface's file type gives for telling what its files are.
const PLIV_SurfaceFileType &type_row(const PLIV_SurfaceObject *SO) {
  // An unknown file type gets this value-initialised row instead of a null pointer. It is static
  // so that the returned reference outlives the call.
  static const PLIV_SurfaceFileType untold{};
  const PLIV_SurfaceFileType *t = PLIV_surface_file_type(SO->FileType);
  return t ? *t : untold;
}

// "sphere.reg" matches in any case but plain "sphere" only in lower case: "lh.SPHERE.REG" passes
// and "lh.Sphere" does not.
bool name_says_sphere(const char *name) {
  return name && (PLIV_iswordin_ci(name, "sphere.reg") == 1 || PLIV_iswordin(name, "sphere") == 1);
}

// The first column of an element when it has one of the given type and
// exactly n values; null otherwise.
const void *column_of(const NI_element *nel, int type, size_t n) {
  // The length must match exactly, because merge_group copies n values from the returned pointer
  // without looking at the column again.
  if (!nel || nel->vec_num < 1 || !nel->vec || !nel->vec[0]) return nullptr;
  if (nel->vec_type[0] != type || static_cast<size_t>(nel->vec_len) != n) return nullptr;
  return nel->vec[0];
}

// Tells an absent column, which merge_group accepts, from one of the wrong type or length, which
// it rejects.
bool has_column(const NI_element *nel) { return nel && nel->vec_num > 0 && nel->vec && nel->vec[0]; }

// Takes the group's columns into the surface. On success *ngrp becomes null and the group belongs
// to the surface's form; on failure the group stays with the caller and the surface is unchanged.
bool merge_group(NI_group **ngrp, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_MergeOrnuSO_In_PlivSO"};
  if (SO->aSO) {
    PLIV_SL_Err("Not ready to merge with pre-existing aSO");
    return false;
  }
  NI_group *ngr = *ngrp;
  if (!ngr) return false;
  // The lists are overwritten below without being freed, so they have to be empty on entry.
  if (SO->NodeList || SO->FaceSetList || SO->NodeNormList) {
    PLIV_SL_Err("This assumes SO->NodeList and others like it to be NULL!");
    return false;
  }
  NI_element *nxyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *nijk = PLIV_FindNgrNamedElement(ngr, "Mesh_IJK");
  NI_element *nnrm = PLIV_FindNgrNamedElement(ngr, "Node_Normals");
  if (!nxyz || !nijk) {
    PLIV_SL_Err("Group lacks its Node_XYZ or Mesh_IJK element");
    return false;
  }
  // Everything is checked before anything moves.
  const int N_Node = PLIV_NI_get_int(nxyz, "N_Node"), NodeDim = PLIV_NI_get_int(nxyz, "NodeDim");
  const int N_FaceSet = PLIV_NI_get_int(nijk, "N_FaceSet"), FaceSetDim = PLIV_NI_get_int(nijk, "FaceSetDim");
  // Sizes count values, not nodes: 4 nodes give n_xyz = 12. A negative count would wrap to a huge
  // size here, but the test below rejects it before either size is used.
  const size_t n_xyz = static_cast<size_t>(N_Node) * 3, n_ijk = static_cast<size_t>(N_FaceSet) * 3;
  const float *xyz = nullptr;
  const int *ijk = nullptr;
  const float *nrm = nullptr;
  // The dimension matters only where there is data, so an element without a column may carry
  // another dimension.
  if (N_Node < 0 || N_FaceSet < 0 || (has_column(nxyz) && NodeDim != 3) || (has_column(nijk) && FaceSetDim != 3)) {
    PLIV_SL_Err("Bad counts or dimensions: %d nodes of %d, %d triangles of %d", N_Node, NodeDim, N_FaceSet, FaceSetDim);
    return false;
  }
  if (has_column(nxyz) && !(xyz = static_cast<const float *>(column_of(nxyz, NI_FLOAT, n_xyz)))) {
    PLIV_SL_Err("Node_XYZ column is not %zu floats (N_Node %d x NodeDim 3)", n_xyz, N_Node);
    return false;
  }
  if (has_column(nijk)) {
    if (!(ijk = static_cast<const int *>(column_of(nijk, NI_INT, n_ijk)))) {
      PLIV_SL_Err("Mesh_IJK column is not %zu ints (N_FaceSet %d x FaceSetDim 3)", n_ijk, N_FaceSet);
      return false;
    }
    // Corners are tested against the N_Node attribute even when the node column is absent. With
    // N_Node 4, corners 0 to 3 pass and 4 is refused.
    for (size_t i = 0; i < n_ijk; ++i)
      if (ijk[i] < 0 || ijk[i] >= N_Node) {
        PLIV_SL_Err("Triangle %zu names node %d, outside 0..%d", i / 3, ijk[i], N_Node - 1);
        return false;
      }
  }
  // Normals are optional, as a missing Node_Normals element counts as no column. When present
  // there must be three values per node, the same length as the coordinates.
  if (has_column(nnrm) && !(nrm = static_cast<const float *>(column_of(nnrm, NI_FLOAT, n_xyz)))) {
    PLIV_SL_Err("Node_Normals column is not %zu floats", n_xyz);
    return false;
  }
  // At least one element is requested because malloc(0) may return null, which the next test would
  // take for a failure on an empty surface.
  float *NodeList = xyz ? static_cast<float *>(malloc(sizeof(float) * (n_xyz ? n_xyz : 1))) : nullptr;
  int *FaceSetList = ijk ? static_cast<int *>(malloc(sizeof(int) * (n_ijk ? n_ijk : 1))) : nullptr;
  float *NodeNormList = nrm ? static_cast<float *>(malloc(sizeof(float) * (n_xyz ? n_xyz : 1))) : nullptr;
  // attach_form runs last, after the three allocations are known to be good. When any part of this
  // test fails the surface has no form, and freeing the new arrays undoes everything.
  if ((xyz && !NodeList) || (ijk && !FaceSetList) || (nrm && !NodeNormList) || !attach_form(SO, ngr)) {
    PLIV_SL_Err("Failed to allocate");
    free(NodeList);
    free(FaceSetList);
    free(NodeNormList);
    return false;
  }
  *ngrp = nullptr;
  SO->N_Node = N_Node;
  SO->NodeDim = NodeDim;
  SO->EmbedDim = PLIV_NI_get_int(nxyz, "EmbedDim");
  // xyz points into the column, so the copy has to come before the removal. Afterwards the values
  // live in the surface alone; the element keeps its attributes. Triangles and normals below
  // follow the same pattern.
  if (xyz) {
    memcpy(NodeList, xyz, sizeof(float) * n_xyz);
    NI_remove_column(nxyz, 0);
  }
  SO->NodeList = NodeList;
  SO->N_FaceSet = N_FaceSet;
  SO->FaceSetDim = FaceSetDim;
  if (ijk) {
    memcpy(FaceSetList, ijk, sizeof(int) * n_ijk);
    NI_remove_column(nijk, 0);
  }
  SO->FaceSetList = FaceSetList;
  if (nrm) {
    memcpy(NodeNormList, nrm, sizeof(float) * n_xyz);
    NI_remove_column(nnrm, 0);
  }
  SO->NodeNormList = NodeNormList;
  // A second name for the same block, not a copy: it must not be freed separately and has to
  // change whenever NodeNormList does.
  SO->glar_NodeNormList = NodeNormList;

  double xf[4][4];
  // Runs after the form and the coordinates are in place. A transform that cannot be fetched or
  // applied is logged but does not undo the merge; "inxformspace" then says "no", as it does when
  // there are no coordinates to transform.
  bool applied = false;
  if (!PLIV_GetSOCoordXform(SO, xf))
    PLIV_SL_Err("Failed to get xform!");
  else if (SO->NodeList && !PLIV_Apply_Coord_xform(SO->NodeList, SO->N_Node, SO->NodeDim, &xf[0][0], 0, nullptr))
    PLIV_SL_Err("Failed to apply xform!");
  else
    applied = SO->NodeList != nullptr;
  NI_set_attribute(nxyz, "inxformspace", applied ? "yes" : "no");

  SO->Side = PLIV_GuessSide(SO);
  // isSphere -1 marks a surface not yet tested. At least one node is required because the radius
  // is measured from node 0. The negative tolerance selects the default inside
  // PLIV_SetSphereParams.
  if (SO->isSphere == -1 && SO->NodeList && SO->N_Node > 0) PLIV_SetSphereParams(SO, -0.1f);
  SO->AnatCorrect = static_cast<unsigned char>(PLIV_GuessAnatCorrect(SO));
  const char *geom = NI_get_attribute(nxyz, "GeometricType");
  const char *second = NI_get_attribute(nxyz, "AnatomicalStructureSecondary");
  free(SO->State);
  SO->State = PLIV_append_replace_string(const_cast<char *>(geom), const_cast<char *>(second), ".", 0);
  return true;
}

// Builds the form for a surface that has its own data. Columns are sized and attributes filled,
// but coordinates, triangles and normals are not copied into the group.
bool make_group(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_MergeOrnuSO_In_PlivSO"};
  if (SO->aSO) {
    PLIV_SL_Err("aSO already exists.");
    return false;
  }
  // The surface has no form yet, so the words are constants.
  const char *geom = PLIV_SO_GeometricType(SO), *second = PLIV_SO_AnatomicalStructureSecondary(SO);
  const char *prim = PLIV_SO_AnatomicalStructurePrimary(SO), *topo = PLIV_SO_TopologicalType(SO);
  NI_group *ngr = PLIV_NewOrnuSurfaceObject();
  if (!ngr) return false;
  NI_element *nxyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *nijk = PLIV_FindNgrNamedElement(ngr, "Mesh_IJK");
  NI_element *nnrm = PLIV_FindNgrNamedElement(ngr, "Node_Normals");
  // With attach_form last, a failure here means the surface does not point at the group, so the
  // group can be freed.
  if (!nxyz || !nijk || !nnrm || !attach_form(SO, ngr)) {
    PLIV_SL_Err("Failed to make the markup form");
    PLIV_FreeOrnuSurfaceObject(ngr);
    return false;
  }
  // Lengths count values, so 10 nodes of dimension 3 need 30. A dimension that is not set counts
  // as 3 for the sizing.
  const int dim = SO->NodeDim > 0 ? SO->NodeDim : 3, fdim = SO->FaceSetDim > 0 ? SO->FaceSetDim : 3;
  NI_alter_veclen(nxyz, SO->N_Node * dim);
  NI_alter_veclen(nnrm, SO->N_Node * dim);
  NI_alter_veclen(nijk, SO->N_FaceSet * fdim);
  char id[51] = {0};
  // The code is drawn twice into the same buffer so that the node and triangle elements get
  // different identifiers.
  UNIQ_idcode_fill(id);
  NI_set_attribute(nxyz, "idcode_str", id);
  UNIQ_idcode_fill(id);
  NI_set_attribute(nijk, "idcode_str", id);
  char *date = THD_datetime_string();
  NI_set_attribute(nxyz, "date", date ? date : "");
  NI_set_attribute(nijk, "date", date ? date : "");
  free(date);
  NI_set_attribute(nxyz, "inxformspace", "no");
  PLIV_NI_set_int(nxyz, "N_Node", SO->N_Node);
  PLIV_NI_set_int(nxyz, "NodeDim", SO->NodeDim);
  PLIV_NI_set_int(nxyz, "EmbedDim", SO->EmbedDim);
  NI_set_attribute(nxyz, "GeometricType", geom);
  NI_set_attribute(nxyz, "AnatomicalStructureSecondary", second);
  NI_set_attribute(nxyz, "AnatomicalStructurePrimary", prim);
  PLIV_NI_set_int(nijk, "N_FaceSet", SO->N_FaceSet);
  PLIV_NI_set_int(nijk, "FaceSetDim", SO->FaceSetDim);
  NI_set_attribute(nijk, "TopologicalType", topo);
  PLIV_OrnuSO_SetIdentityCoordSystem(ngr);
  return true;
}

}  // namespace

// Without a form, only isSphere 1 gives "Spherical"; an untested surface and a rejected one both
// read "Unknown".
const char *PLIV_SO_GeometricType(const PLIV_SurfaceObject *SO) {
  if (NI_group *g = form_group(SO)) return PLIV_NI_AttrOfNamedElement(g, "Node_XYZ", "GeometricType");
  return SO && SO->isSphere == 1 ? "Spherical" : "Unknown";
}

const char *PLIV_SO_AnatomicalStructurePrimary(PLIV_SurfaceObject *SO) {
  if (NI_group *g = form_group(SO)) return PLIV_NI_AttrOfNamedElement(g, "Node_XYZ", "AnatomicalStructurePrimary");
  if (!SO) return "Unknown";
  // A side that is unset or unknown is guessed now and stored, so this call can change the
  // surface. That is why the parameter is not const here, unlike in its three sister functions.
  if (SO->Side <= 0) SO->Side = PLIV_GuessSide(SO);
  switch (SO->Side) {
    case PLIV_LR: return "CortexRightAndLeft";
    case PLIV_LEFT: return "CortexLeft";
    case PLIV_RIGHT: return "CortexRight";
    default: return "Unknown";
  }
}

const char *PLIV_SO_AnatomicalStructureSecondary(const PLIV_SurfaceObject *SO) {
  if (NI_group *g = form_group(SO)) return PLIV_NI_AttrOfNamedElement(g, "Node_XYZ", "AnatomicalStructureSecondary");
  if (!SO) return "Unknown";
  // "pial" is looked for in all three texts before any white-matter word. State "white" with a
  // file named "lh.pial" therefore gives "Pial".
  const char *texts[3] = {SO->State, SO->Label, SO->Name.FileName};
  for (const char *t : texts)
    if (holds_word(t, "pial")) return "Pial";
  for (const char *word : {"smoothwm", "white"})
    for (const char *t : texts)
      if (holds_word(t, word)) return "GrayWhite";
  return "Unknown";
}

const char *PLIV_SO_TopologicalType(const PLIV_SurfaceObject *SO) {
  if (NI_group *g = form_group(SO)) return PLIV_NI_AttrOfNamedElement(g, "Mesh_IJK", "TopologicalType");
  if (!SO || !SO->EL) return "Unknown";
  // Hosts are the triangles that share an edge. All edges with two make a closed surface, and an
  // edge with one is a border. The border test comes before the manifold test, so min 1 and max 3
  // gives "Open", while min 2 and max 3 gives "Not_2_Manifold".
  if (SO->EL->max_N_Hosts == 2 && SO->EL->min_N_Hosts == 2) return "Closed";
  if (SO->EL->min_N_Hosts == 1) return "Open";
  if (SO->EL->max_N_Hosts >= 3) return "Not_2_Manifold";
  return "Unknown";
}

// The pointer itself chooses the direction: a null ngrp builds a form from the surface, whereas a
// non-null ngrp that points to a null group is a failure.
bool PLIV_MergeOrnuSO_In_PlivSO(NI_group **ngrp, PLIV_SurfaceObject *SO) {
  if (!SO) return false;
  return ngrp ? merge_group(ngrp, SO) : make_group(SO);
}

// Reuses an existing Coord_System element or adds one, then overwrites its matrix. A null group
// counts as success with nothing to do.
bool PLIV_OrnuSO_SetIdentityCoordSystem(NI_group *ngr) {
  if (!ngr) return true;
  NI_element *cs = PLIV_FindNgrNamedElement(ngr, "Coord_System");
  if (!cs) {
    cs = NI_new_data_element("Coord_System", 16);
    NI_add_column(cs, NI_DOUBLE, nullptr);
    NI_add_to_group(ngr, cs);
  }
  // An element that came with another length or without a column is brought to 16 values first,
  // since the loop below writes exactly that many.
  if (cs->vec_len != 16) NI_alter_veclen(cs, 16);
  if (cs->vec_num < 1) NI_add_column(cs, NI_DOUBLE, nullptr);
  if (cs->vec_num > 0 && cs->vec[0] && cs->vec_type[0] == NI_DOUBLE) {
    auto *m = static_cast<double *>(cs->vec[0]);
    // Row k / 4 equals column k % 4 for k = 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix stored
    // row by row.
    for (int k = 0; k < 16; ++k) m[k] = (k / 4 == k % 4) ? 1.0 : 0.0;
  }
  NI_set_attribute(cs, "dataspace", "NIFTI_XFORM_UNKNOWN");
  NI_set_attribute(cs, "xformspace", "NIFTI_XFORM_UNKNOWN");
  return true;
}

// Picks the name to search and the spellings to accept by file type. Left is tested before right
// within a pair of tests, so a name holding both marks comes out as left.
int PLIV_GuessSide(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return PLIV_NO_SIDE;
  const char *fn = SO->Name.FileName;
  const char *cfn = SO->Name_coord.FileName;
  switch (type_row(SO).side_rule) {
    case PLIV_SIDE_FREESURFER:
      if (has(fn, "lh")) return PLIV_LEFT;
      if (has(fn, "rh")) return PLIV_RIGHT;
      // Reached when the exact lower-case marks are absent. Here case is ignored but a separator
      // is demanded, so "RH.pial" is right while a bare "RH" inside a longer word decides nothing.
      if (has_any(fn, {"_lh", ".lh", "lh_", "lh."}, true)) return PLIV_LEFT;
      if (has_any(fn, {"_rh", ".rh", "rh_", "rh."}, true)) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    case PLIV_SIDE_SUREFIT:
      if (has_ci(cfn, "left") || has(cfn, ".L.")) return PLIV_LEFT;
      if (has_ci(cfn, "right") || has(cfn, ".R.")) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    case PLIV_SIDE_VEC:
      if (has(cfn, "lh") || has(cfn, "left")) return PLIV_LEFT;
      if (has(cfn, "rh") || has(cfn, "right")) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    case PLIV_SIDE_BRAIN_VOYAGER:
      if (has(fn, "_LH")) return PLIV_LEFT;
      if (has(fn, "_RH")) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    case PLIV_SIDE_GIFTI: {
      if (PLIV_SO_markup_group(SO) == nullptr) return PLIV_NO_SIDE;
      const char *s = node_xyz_attr(SO, "AnatomicalStructurePrimary");
      // A side stated in the form outranks the file names. "Unknown" counts as not stated and
      // falls through to them, surface file first, then coordinate file.
      if (s && std::strcmp(s, "Unknown") != 0) {
        // The converter takes a writable char *, so it is handed a copy and the attribute itself
        // cannot be altered.
        std::string text = s;
        return PLIV_giiStringToNumSide(text.data());
      }
      if (has(fn, "lh")) return PLIV_LEFT;
      if (has(fn, "rh")) return PLIV_RIGHT;
      if (has(cfn, "lh")) return PLIV_LEFT;
      if (has(cfn, "rh")) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    }
    case PLIV_SIDE_FILE_NAME:
      if (has(fn, "lh") || has(fn, "left")) return PLIV_LEFT;
      if (has(fn, "rh") || has(fn, "right")) return PLIV_RIGHT;
      return PLIV_NO_SIDE;
    case PLIV_SIDE_UNTOLD: return PLIV_NO_SIDE;
  }
  return PLIV_NO_SIDE;
}

// Answers with a letter, 'Y' or 'N', or with 0 when the surface is null or its file type has no
// rule. Zero therefore means undecided, not incorrect.
char PLIV_GuessAnatCorrect(const PLIV_SurfaceObject *SO) {
  if (SO == nullptr) return 0;
  const char *fn = SO->Name.FileName;
  const char *cfn = SO->Name_coord.FileName;
  switch (type_row(SO).anat_rule) {
    case PLIV_ANAT_FILE_NAME:
      if (has_any(fn, {".white", ".smoothwm", ".pial", ".orig", ".fiducial"}, false) ||
          has_any(fn, {"_WM", "_GM"}, true))
        return 'Y';
      // "_RECO" counts unless the name also has "_inf": "a_RECO" gives 'Y' and "a_RECO_inf" gives
      // 'N'. The marks tested above take precedence over this exclusion.
      if (has(fn, "_RECO") && !has(fn, "_inf")) return 'Y';
      return 'N';
    case PLIV_ANAT_COORD_NAME:
      if (has_any(cfn, {".white", ".smoothwm", ".pial", ".orig", ".fiducial"}, false) ||
          has_any(cfn, {".Fiducial", ".Raw"}, true) || has_any(fn, {"_WM", "_GM"}, false))
        return 'Y';
      return 'N';
    case PLIV_ANAT_GIFTI: {
      const char *g = node_xyz_attr(SO, "GeometricType");
      // Here the form's GeometricType decides by itself. File names are not consulted, and a
      // missing type gives 'N'.
      if (g && (PLIV_iswordsame_ci(g, "Reconstruction") == 1 || PLIV_iswordsame_ci(g, "Anatomical") == 1)) return 'Y';
      return 'N';
    }
    case PLIV_ANAT_UNTOLD: return 0;
  }
  return 0;
}

// Settles isSphere, and for a sphere its centre and radius. True means the question was answered,
// possibly with isSphere 0; false means it could not be tested. tol is a percentage of the radius.
bool PLIV_SetSphereParams(PLIV_SurfaceObject *SO, float tol) {
  static const char FuncName[] = {"PLIV_SetSphereParams"};
  if (!SO || SO->EmbedDim == 1 || SO->EmbedDim == 2) return false;
  bool fit_now = false;
  // A surface already marked as a sphere is done if its radius is known. A negative radius means
  // not known, and the fit is then made without the name and box tests.
  if (SO->isSphere == 1 || SO->isSphere == 2) {
    if (SO->SphereRadius >= 0.0f) return true;
    fit_now = true;
  }
  if (!fit_now) {
    int hint = -1;
    const char *fname = SO->Name.FileName;
    // The hint does not decide alone. It saves the fit when a radius is already known; otherwise
    // the nodes are measured whatever the name says.
    switch (type_row(SO).sphere_rule) {
      case PLIV_SPHERE_FILE_NAME:
        if (name_says_sphere(fname)) hint = 1;
        break;
      case PLIV_SPHERE_COORD_NAME:
        if (SO->Name_coord.FileName && PLIV_iswordin_ci(SO->Name_coord.FileName, "sphere") == 1) hint = 1;
        break;
      case PLIV_SPHERE_GIFTI: {
        NI_group *ngr = SO->aSO ? PLIV_SO_markup_group(SO) : nullptr;
        const char *gt = ngr ? PLIV_NI_AttrOfNamedElement(ngr, "Node_XYZ", "GeometricType") : nullptr;
        // A GeometricType in the form overrules the file name, even when it says something other
        // than spherical. The name is used when no type is stored.
        if (gt)
          hint = PLIV_iswordsame_ci(gt, "spherical") == 1 ? 1 : -1;
        else if (name_says_sphere(fname))
          hint = 1;
        break;
      }
      case PLIV_SPHERE_PREDEFINED:
        if (fname && strncmp(fname, "ld", 2) == 0) hint = 1;
        break;
      default: break;
    }
    if (!PLIV_SO_dims_block_set(SO) && !PLIV_SetSODims(SO)) {
      PLIV_S_Err("Failed to set dims!");
      return false;
    }
    const double ex = static_cast<double>(SO->MaxDims[0]) - SO->MinDims[0];
    const double ey = static_cast<double>(SO->MaxDims[1]) - SO->MinDims[1];
    const double ez = static_cast<double>(SO->MaxDims[2]) - SO->MinDims[2];
    const double m = (ex + ey + ez) / 3.0;
    // A cheap test before the fit: a sphere's box is nearly a cube. Extents 100, 100 and 70
    // average 90, and 70 / 90 = 0.78 is below 0.8, so that surface is rejected. The 0.001 tests
    // come first and keep a box of zero size from dividing by zero.
    if (ex < 0.001 || ey < 0.001 || ez < 0.001 || ex / m < 0.8 || ey / m < 0.8 || ez / m < 0.8) {
      SO->isSphere = 0;
      return true;
    }
    if (hint == 1 && SO->SphereRadius >= 0.0f) {
      SO->isSphere = 1;
      return true;
    }
  }
  double mean_c[3], c[3];
  if (!SO->NodeList || !PLIV_GetCenterOfSphereSurface(SO, 500, mean_c, c)) {
    PLIV_S_Warn("Failed to guess at spheriosity.");
    return false;
  }
  // The fitted centre must lie strictly inside the box; a shallow cap can have its centre outside.
  // Written as a negation so that a NaN centre is rejected too.
  for (int i = 0; i < 3; ++i)
    if (!(SO->MinDims[i] < c[i] && c[i] < SO->MaxDims[i])) {
      SO->isSphere = 0;
      return true;
    }
  auto dist = [&](int n) {
    const float *p = SO->NodeList + 3 * static_cast<size_t>(n);
    return std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]));
  };
  // Node 0 sets the reference radius and the others must agree with it within t percent. With the
  // default 0.2 and r = 100, distances from 99.8 to 100.2 pass, and the first node outside ends
  // the test.
  const double r = dist(0), t = tol < 0.0f ? 0.2 : tol;
  for (int n = 1; n < SO->N_Node; ++n) {
    const double d = dist(n);
    if (d < (100.0 - t) * r / 100.0 || d > (100.0 + t) * r / 100.0) {
      SO->isSphere = 0;
      return true;
    }
  }
  // Stored only after all nodes have passed, so a rejected surface keeps its earlier radius and
  // centre.
  SO->SphereRadius = static_cast<float>(r);
  for (int i = 0; i < 3; ++i) SO->SphereCenter[i] = static_cast<float>(c[i]);
  SO->isSphere = 1;
  return true;
}
