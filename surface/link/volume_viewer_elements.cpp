/*
 * Builds the elements that carry a surface's nodes, normals and triangles, and shifts node
 * coordinates in an element already built. Each builder checks the surface first, then adds its
 * data columns, then the volume parent's attributes, then the surface's own, so a refused surface
 * never leaves a half-made element. The source arrays are interleaved with a stride that may
 * exceed three, while the elements hold one column per component, so values pass through a
 * temporary column copy. No state is kept between calls.
 */
#include "surface/link/volume_viewer_elements.h"

#include <cstdio>
#include <vector>

#include "markup/ni_columns.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

namespace {

// A missing string becomes an empty one, so the attribute is still set and a reader finds its
// name.
const char *text(const char *s) { return s ? s : ""; }

void volume_attributes(NI_element *nel, const PLIV_VolPar *vp, bool normals_order) {
  // Without a volume parent no volume attribute is written, and the surface attributes come first.
  if (!vp) return;
  NI_set_attribute(nel, "volume_idcode", text(vp->vol_idcode_str));
  // The flag changes just the order in which the same two attributes are set: head name first for
  // normals, file code first for nodes.
  if (normals_order) {
    NI_set_attribute(nel, "volume_headname", text(vp->headname));
    NI_set_attribute(nel, "volume_filecode", text(vp->filecode));
  } else {
    NI_set_attribute(nel, "volume_filecode", text(vp->filecode));
    NI_set_attribute(nel, "volume_headname", text(vp->headname));
  }
  NI_set_attribute(nel, "volume_dirname", text(vp->dirname));
}

void surface_attributes(NI_element *nel, const PLIV_SurfaceObject *SO, bool with_spec) {
  NI_set_attribute(nel, "surface_idcode", text(SO->idcode_str));
  NI_set_attribute(nel, "surface_label", text(SO->Label));
  NI_set_attribute(nel, "local_domain_parent_ID", text(SO->LocalDomainParentID));
  NI_set_attribute(nel, "local_domain_parent", text(SO->LocalDomainParent));
  if (!with_spec) return;
  const char *name = SO->SpecFile.FileName, *path = SO->SpecFile.Path;
  // A null and an empty name both become "Unknown"; the path is treated the same way.
  NI_set_attribute(nel, "surface_specfile_name", (name && name[0]) ? name : "Unknown");
  NI_set_attribute(nel, "surface_specfile_path", (path && path[0]) ? path : "Unknown");
}

// Column c of an element with n rows taken at stride dim from src.
template <typename T>
std::vector<T> strided(const T *src, int n, int dim, int c) {
  std::vector<T> v(static_cast<size_t>(n));
  // The row is widened before multiplying, so the product is not computed as an int. With dim 3
  // and c 1, row 2 reads src[7].
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = src[static_cast<long>(i) * dim + c];
  return v;
}

// Node arrays must hold three values per node at the surface's stride.
bool node_stride_ok(const char *FuncName, const PLIV_SurfaceObject *SO) {
  // Columns 0 to 2 are read from each row, so a smaller stride would run into the next node and,
  // at the last one, past the array. A larger stride is fine: the extra values are skipped.
  if (SO->NodeDim < 3) {
    std::fprintf(stderr, "Error %s: NodeDim %d is below 3.\n", FuncName, SO->NodeDim);
    return false;
  }
  return true;
}

}  // namespace

NI_element *PLIV_makeNI_SurfIXYZ(const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_makeNI_SurfIXYZ"};
  if (!SO) {
    std::fprintf(stderr, "Error %s: Null SO.\n", FuncName);
    return nullptr;
  }
  if (SO->N_Node < 1 || !SO->NodeList) {
    std::fprintf(stderr, "Error %s: No nodes in SO.\n", FuncName);
    return nullptr;
  }
  if (!node_stride_ok(FuncName, SO)) return nullptr;
  const int n = SO->N_Node;
  NI_element *nel = NI_new_data_element("PLIV_ixyz", n);
  std::vector<int> ic(static_cast<size_t>(n));
  // The first column states each row's node index outright; here it equals the row number.
  for (int i = 0; i < n; ++i) ic[static_cast<size_t>(i)] = i;
  NI_add_column(nel, NI_INT, ic.data());
  // The temporary vector lives until the end of this statement, so the code relies on
  // NI_add_column having taken the values by the time it returns.
  for (int c = 0; c < 3; ++c) NI_add_column(nel, NI_FLOAT, strided(SO->NodeList, n, SO->NodeDim, c).data());
  volume_attributes(nel, SO->VolPar, false);
  surface_attributes(nel, SO, true);
  return nel;
}

bool PLIV_offset_NI_SurfIXYZ(NI_element *nel, const float *offset) {
  if (!nel || !offset || nel->vec_num != 4 || nel->vec_len < 1 || !nel->vec) return false;
  // All three columns are checked before any is changed, so a refusal cannot leave x shifted and z
  // not.
  for (int c = 1; c < 4; ++c)
    if (!nel->vec[c] || nel->vec_type[c] != NI_FLOAT) return false;
  for (int c = 1; c < 4; ++c) {
    float *v = static_cast<float *>(nel->vec[c]);
    // Column 0 holds the node index and is left alone, hence offset[c - 1]: column 1 takes
    // offset[0].
    for (int i = 0; i < nel->vec_len; ++i) v[i] += offset[c - 1];
  }
  return true;
}

NI_element *PLIV_makeNI_SurfINORM(const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_makeNI_SurfINORM"};
  if (!SO) {
    std::fprintf(stderr, "Error %s: Null SO.\n", FuncName);
    return nullptr;
  }
  if (SO->N_Node < 1) {
    std::fprintf(stderr, "Error %s: No nodes in SO.\n", FuncName);
    return nullptr;
  }
  if (!SO->NodeNormList) {
    std::fprintf(stderr, "Error %s: No normals in SO.\n", FuncName);
    return nullptr;
  }
  if (!node_stride_ok(FuncName, SO)) return nullptr;
  const int n = SO->N_Node;
  NI_element *nel = NI_new_data_element("PLIV_node_normals", n);
  // There is no index column here: the row number is the node index. Normals are read at the same
  // stride as the node coordinates.
  for (int c = 0; c < 3; ++c) NI_add_column(nel, NI_FLOAT, strided(SO->NodeNormList, n, SO->NodeDim, c).data());
  volume_attributes(nel, SO->VolPar, true);
  surface_attributes(nel, SO, false);
  return nel;
}

NI_element *PLIV_makeNI_SurfIJK(const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_makeNI_SurfIJK"};
  if (!SO) {
    std::fprintf(stderr, "Error %s: Null SO.\n", FuncName);
    return nullptr;
  }
  if (SO->N_FaceSet < 1 || !SO->FaceSetList) {
    std::fprintf(stderr, "Error %s: No FaceSets in SO.\n", FuncName);
    return nullptr;
  }
  if (SO->FaceSetDim < 3) {
    std::fprintf(stderr, "Error %s: FaceSetDim %d is below 3.\n", FuncName, SO->FaceSetDim);
    return nullptr;
  }
  const int n = SO->N_FaceSet;
  NI_element *nel = NI_new_data_element("PLIV_ijk", n);
  for (int c = 0; c < 3; ++c) NI_add_column(nel, NI_INT, strided(SO->FaceSetList, n, SO->FaceSetDim, c).data());
  // Triangles name the volume parent by its idcode alone, without the file and directory names
  // that the other two elements carry.
  if (SO->VolPar) NI_set_attribute(nel, "volume_idcode", text(SO->VolPar->vol_idcode_str));
  surface_attributes(nel, SO, true);
  return nel;
}
