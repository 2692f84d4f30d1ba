/*
 * Turns the object array of an OpenDX file into a triangle surface. The public reader parses the
 * file and hands the array to read_body, which finds the field, follows its component values to
 * the data objects and checks them before it changes the surface. The node and triangle arrays are
 * then moved into the surface, not copied, and the object array is released on success and failure
 * alike. Writing is refused.
 */
#include "surface/formats/opendx_surfaces.h"

#include <cstdlib>
#include <cstring>

#include "runtime/parsed_names.h"
#include "surface/datasets/value_types.h"
#include "surface/formats/opendx_objects.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

bool read_body(const char *FuncName, const char *fname, PLIV_SurfaceObject *SO, PLIV_OPENDX_STRUCT **dxv, int n) {
  int count = 0;
  PLIV_OPENDX_STRUCT *field = PLIV_Find_OpenDX_Object_Class(dxv, n, "field", &count);
  if (!field || count != 1) {
    PLIV_SL_Err("%s: Failed to find one and only one field object", fname);
    return false;
  }
  PLIV_OPENDX_STRUCT *pos = nullptr, *con = nullptr, *org = nullptr;
  // A failed positions or connections lookup stops the walk; the missing
  // object is then reported below.
  for (int i = 0; i < field->n_comp; ++i) {
    const char *name = field->comp_name[i];
    if (!name) continue;
    // The three name tests are independent substring matches, so a later component that matches
    // replaces the object found by an earlier one.
    if (std::strstr(name, "positions")) {
      if (!(pos = PLIV_OpenDX_Component_Object(dxv, n, field->comp_value[i]))) {
        PLIV_SL_Err("%s: Failed to find one and only one positions object", fname);
        break;
      }
    }
    if (std::strstr(name, "connections")) {
      if (!(con = PLIV_OpenDX_Component_Object(dxv, n, field->comp_value[i]))) {
        PLIV_SL_Err("%s: Failed to find one and only one connections object", fname);
        break;
      }
    }
    if (std::strstr(name, "origin")) {
      // Unlike the two look-ups above, a failed one here leaves org null and the walk goes on,
      // since the surface is usable without the shift.
      if (!(org = PLIV_OpenDX_Component_Object(dxv, n, field->comp_value[i])))
        PLIV_SL_Err("Failed to find one and only one origin object.\nOrigin ignored");
    }
  }
  if (!pos || !con) {
    PLIV_SL_Err("%s: Failed to find necessary objects", fname);
    return false;
  }
  // The types are settled before the casts further down: datap carries no type of its own, and
  // positions are read as float and connections as int.
  if (PLIV_CTypeName2VarType(pos->type) != PLIV_float)
    return PLIV_SL_Err("%s: Expected floats for positions", fname), false;
  if (pos->bad_data || !pos->datap) return PLIV_SL_Err("%s: Problem reading data for positions", fname), false;
  if (pos->rank != 1) return PLIV_SL_Err("%s: Expected rank of 1 for positions", fname), false;
  if (pos->shape != 3) return PLIV_SL_Err("%s: Expected rank of 3 for positions", fname), false;
  if (PLIV_CTypeName2VarType(con->type) != PLIV_int)
    return PLIV_SL_Err("%s: Expected ints for connections", fname), false;
  if (con->bad_data || !con->datap) return PLIV_SL_Err("%s: Problem reading data for connections", fname), false;
  if (con->rank != 1) return PLIV_SL_Err("%s: Expected rank of 1 for connections", fname), false;
  if (con->shape != 3) return PLIV_SL_Err("%s: Expected rank of 3 for connections", fname), false;
  if (pos->items < 0 || con->items < 0) return PLIV_SL_Err("Negative item counts in %s", fname), false;
  if (org && PLIV_CTypeName2VarType(org->type) != PLIV_float) {
    PLIV_SL_Err("Expected floats for origin.\nOrigin ignored");
    org = nullptr;
  }
  // Three values in all are accepted in either layout: one item of shape 3, or three items of
  // shape 1.
  if (org && (!org->datap || org->bad_data || org->shape * org->items != 3)) {
    PLIV_SL_Err("Unknown origin format, ignoring origin");
    org = nullptr;
  }
  const int *tri = static_cast<const int *>(con->datap);  // a triangle outside the positions fails the read
  // The product is taken in 64 bits because 3 * items leaves the int range above 715827882 items.
  // Dividing by 3 turns the index back into its triangle, so k = 7 is reported as triangle 2.
  for (long long k = 0; k < 3LL * con->items; ++k) {
    if (tri[k] < 0 || tri[k] >= pos->items) {
      PLIV_SL_Err("Triangle %lld of %s names node %d, outside 0..%d.", k / 3, fname, tri[k], pos->items - 1);
      return false;
    }
  }
  SO->FileType = PLIV_OPENDX_MESH;
  SO->FileFormat = PLIV_ASCII;
  SO->NodeDim = pos->shape;
  SO->N_Node = pos->items;
  std::free(SO->NodeList);
  SO->NodeList = static_cast<float *>(pos->datap);
  // Clearing the pointer passes ownership to the surface; the object array is released after this
  // function returns and must no longer reach these values.
  pos->datap = nullptr;
  SO->FaceSetDim = con->shape;
  SO->N_FaceSet = con->items;
  std::free(SO->FaceSetList);
  SO->FaceSetList = static_cast<int *>(con->datap);
  con->datap = nullptr;
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  if (org) {
    const float *o = static_cast<const float *>(org->datap);
    // With an origin of (10, 0, -5), the node (1, 2, 3) becomes (11, 2, -2).
    for (int i = 0; i < SO->N_Node; ++i)
      for (int a = 0; a < 3; ++a) SO->NodeList[3 * static_cast<size_t>(i) + a] += o[a];
  }
  return true;
}

}  // namespace

bool PLIV_OpenDX_Read_SO(const char *fname, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_OpenDX_Read_SO"};
  if (!fname || !SO) {
    PLIV_SL_Err("NULL fname || NULL SO!");
    return false;
  }
  int n = 0;
  PLIV_OPENDX_STRUCT **dxv = PLIV_OpenDX_Read(fname, &n);
  if (!dxv) {
    PLIV_SL_Err("%s: Failed to read DX file.", fname);
    return false;
  }
  const bool ok = read_body(FuncName, fname, SO, dxv, n);
  PLIV_Free_OpenDX_StructVec(dxv, n);
  return ok;
}

bool PLIV_OpenDX_Write(const char *fname, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_OpenDX_Write"};
  (void)fname;
  (void)SO;
  PLIV_SL_Err("Not supported yet");
  return false;
}
