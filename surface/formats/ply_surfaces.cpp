/*
 * Moves surfaces between PLIV_SurfaceObject and PLY files, with property tables that map struct
 * members to file properties. The reader walks the elements in file order, stores vertices
 * directly and collects faces in a temporary list, which is checked and flattened once every
 * element has been read. The writer does its checks first, then declares both elements, completes
 * the header and puts vertices before faces. Reader and writer share the tables, so a change to a
 * struct or a table affects both directions.
 */
#include "surface/formats/ply_surfaces.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "runtime/whole_file_read.h"
#include "surface/formats/polygon_files.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

// One vertex and one face as the caller's records of the polygon layer.
struct Vertex {
  float x, y, z;
};
// Ownership of verts depends on the direction. When reading, each list is freed by release_faces
// after its values are copied; when writing, it points into the surface's FaceSetList and must not
// be freed.
struct Face {
  int nverts;
  int *verts;
};

// The layer reaches the members through these offsets, so the declared type of each entry must
// agree with the struct member it names.
const PLY_PROPERTY kVertexProps[] = {
    {const_cast<char *>("x"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, x), 0, 0, 0, 0},
    {const_cast<char *>("y"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, y), 0, 0, 0, 0},
    {const_cast<char *>("z"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, z), 0, 0, 0, 0},
};
// The list length is one unsigned byte in the file but an int in Face, which is why the writer
// limits a face to 255 vertices.
const PLY_PROPERTY kFaceProp = {const_cast<char *>("vertex_indices"),
                                PLY_INT,
                                PLY_INT,
                                offsetof(Face, verts),
                                1,
                                PLY_UCHAR,
                                PLY_INT,
                                offsetof(Face, nverts)};

// Releases the names and the handle whatever happens.
struct OpenFile {
  // Holds what the opener returns, so that each early return of the reader releases it. The handle
  // also owns the file name used in the messages, so that name must not be used after this object
  // is gone.
  PLY_HANDLE *ply = nullptr;
  char **names = nullptr;
  int n = 0;
  ~OpenFile() {
    for (int k = 0; names && k < n; ++k) std::free(names[k]);
    std::free(names);
    (void)ply_close(ply);
  }
};

// The smallest number of bytes an item of the element takes in the file.
long min_item_bytes(const PLY_PROPERTY *const *props, int nprops, int file_type) {
  long bytes = 0;
  for (int k = 0; k < nprops; ++k) {
    // A list may be empty, so just its count is certain to be present. In text a value takes at
    // least one character and a separator: x, y, z as floats need 6 bytes in ascii and 12 in
    // binary.
    const int t = props[k]->is_list ? props[k]->count_external : props[k]->external_type;
    bytes += file_type == PLY_ASCII ? 2 : ply_type_size(t);
  }
  return bytes;
}

}  // namespace

bool PLIV_Ply_Read(const char *f_name, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Ply_Read"};
  if (!f_name || !SO) {
    PLR_Err("NULL input");
    return false;
  }
  // The reader adds ".ply" to a name that is not a file; either is checked
  // first, so a directory or a device gives a clear reason.
  const std::string plain(f_name), named = PLIV_filexists(f_name) ? plain : plain + ".ply";
  const std::string why = ORNU_regular_file_problem(named.c_str());
  // A name that does not exist is let through, so that the opener reports it; the other problems
  // end the read here. The name tested is used for this check alone, and the opener receives
  // f_name as given.
  if (!why.empty() && why != "does not exist") {
    PLR_Err("Cannot read surface file %s: it %s.", named.c_str(), why.c_str());
    return false;
  }
  OpenFile of;
  int file_type = 0;
  float version = 0;
  of.ply = ply_open_for_reading(f_name, &of.n, &of.names, &file_type, &version);
  if (!of.ply) {
    std::fprintf(stderr, "Error %s: Failed to find/read %s.\n", FuncName, f_name);
    return false;
  }
  PLY_HANDLE *ply = of.ply;
  const char *file = ply->file_name;
  std::vector<Face> faces;
  // Faces own separately allocated vertex lists that the vector does not free, so the failure
  // exits below go through fail and the successful path calls this directly.
  auto release_faces = [&faces]() {
    for (Face &f : faces) std::free(f.verts);
    faces.clear();
  };
  auto fail = [&]() {
    release_faces();
    return false;
  };
  bool have_vertex = false;
  for (int e = 0; e < of.n; ++e) {
    const char *name = of.names[e];
    int count = 0, nprops = 0;
    PLY_PROPERTY **props = ply_get_element_description(ply, name, &count, &nprops);
    if (!props) return fail();
    bool types_ok = true;
    for (int k = 0; k < nprops; ++k) {
      const PLY_PROPERTY *p = props[k];
      // A size of 0 marks an unknown type. The loop goes on after a bad property so that each one
      // is reported before the read fails.
      if (ply_type_size(p->external_type) == 0 || (p->is_list && ply_type_size(p->count_external) == 0)) {
        PLR_Err(
            "File %s: property '%s' of element '%s' has a type that is not char, uint8, short, int, "
            "int32, uchar, ushort, uint, float, float32 or double.",
            file, p->name, name);
        types_ok = false;
      }
    }
    // Computed before the property descriptions are freed, as it reads them. If a type was unknown
    // the figure means nothing, but the types_ok test ends the read before it is used.
    const long need = static_cast<long>(count) * min_item_bytes(props, nprops, file_type);
    ply_free_properties(props, nprops);
    if (!types_ok) return fail();
    // Keeps a false count in the header from sizing the allocations below: 1000 ascii vertices
    // with x, y and z need at least 6000 bytes, so a file with 500 left is refused.
    if (need > ply->bytes_left) {
      PLR_Err("File %s: element '%s' declares %d items, more than the %ld bytes left can hold.", file, name, count,
                  ply->bytes_left);
      return fail();
    }
    if (ply_equal_strings(name, "vertex")) {
      // The layer finds an element by its first name match: a second "vertex" would read out of step, corrupting nodes.
      if (have_vertex) {
        PLR_Err("File %s: more than one 'vertex' element.", file);
        return fail();
      }
      have_vertex = true;
      std::free(SO->NodeList);
      // The extra float keeps the request above zero bytes for a count of 0, so a null result does
      // mean that allocation failed.
      SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(count) + 1, sizeof(float)));
      if (!SO->NodeList) {
        std::fprintf(stderr, "Error %s: Failed to allocate for SO->NodeList.\n", FuncName);
        return fail();
      }
      for (const PLY_PROPERTY &p : kVertexProps) {
        // All three coordinates are required, whereas other properties of the element need not be
        // requested.
        if (ply_get_property(ply, name, &p) != 0) {
          PLR_Err("File %s: element 'vertex' has no property '%s'.", file, p.name);
          return fail();
        }
      }
      SO->NodeDim = 3;
      SO->N_Node = count;
      for (int i = 0; i < count; ++i) {
        Vertex v{};
        if (ply_get_element(ply, &v) != 0) {
          PLR_Err("File %s: failed to read vertex %d.", file, i);
          return fail();
        }
        float *row = SO->NodeList + 3 * static_cast<size_t>(i);
        row[0] = v.x;
        row[1] = v.y;
        row[2] = v.z;
      }
    } else if (ply_equal_strings(name, "face")) {
      if (count == 0) {
        PLIV_SL_Err("PLIV_Ply_Read: invalid dimensions\n(file %s)", file);
        return fail();
      }
      // Without "vertex_indices" the layer warns and the faces read as empty,
      // which the dimension test below refuses.
      (void)ply_get_property(ply, name, &kFaceProp);
      faces.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        Face f{0, nullptr};
        if (ply_get_element(ply, &f) != 0) {
          PLR_Err("File %s: failed to read face %d.", file, i);
          return fail();
        }
        faces.push_back(f);
      }
    } else {
      // Items of other elements are read and dropped so that the elements
      // after them are found where they are.
      if (ply_get_element_setup(ply, name, 0, nullptr) != 0) return fail();
      for (int i = 0; i < count; ++i) {
        if (ply_get_element(ply, nullptr) != 0) {
          PLR_Err("File %s: failed to read item %d of element '%s'.", file, i, name);
          return fail();
        }
      }
    }
  }
  // Faces are checked after the walk because the file may list them before the vertices, when
  // N_Node is not yet known. A file without a face element skips this block and leaves the face
  // fields as they were.
  if (!faces.empty()) {
    // The first face sets the size for all: if it has 4 vertices, a later one with 3 fails the
    // read.
    SO->FaceSetDim = faces[0].nverts;
    SO->N_FaceSet = static_cast<int>(faces.size());
    if (SO->FaceSetDim == 0) {
      PLIV_SL_Err("PLIV_Ply_Read: invalid dimensions\n(file %s)", file);
      return fail();
    }
    std::free(SO->FaceSetList);
    SO->FaceSetList = static_cast<int *>(std::calloc(faces.size() * SO->FaceSetDim, sizeof(int)));
    if (!SO->FaceSetList) {
      PLR_Err("Failed to allocate for SO->NodeList.\n");
      std::free(SO->NodeList);
      SO->NodeList = nullptr;
      return fail();
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      // A face of the wrong size is marked bad before its indices are touched, since the inner
      // loop would otherwise run past the end of a shorter list.
      bool bad = faces[i].nverts != SO->FaceSetDim;
      if (bad) PLR_Err("All FaceSets must have the same dimension for PLIV.\n(file %s, face %zu)", file, i);
      for (int k = 0; !bad && k < SO->FaceSetDim; ++k) {
        const int v = faces[i].verts[k];
        if (v < 0 || v >= SO->N_Node) {
          PLR_Err("File %s: face %zu names vertex %d, outside 0..%d.", file, i, v, SO->N_Node - 1);
          bad = true;
        }
        // Faces lie one after another: with 3 vertices per face, vertex 1 of face 2 goes to index
        // 7.
        SO->FaceSetList[i * SO->FaceSetDim + k] = v;
      }
      if (bad) {
        // The pointers are cleared as well as freed, because the caller releases the surface after
        // a failure and would free them a second time.
        std::free(SO->NodeList);
        std::free(SO->FaceSetList);
        SO->NodeList = nullptr;
        SO->FaceSetList = nullptr;
        return fail();
      }
    }
  }
  release_faces();
  SO->FileType = PLIV_PLY;
  // An unrecognized type is logged but does not fail the read; FileFormat then keeps its earlier
  // value.
  switch (file_type) {
    case PLY_ASCII: SO->FileFormat = PLIV_ASCII; break;
    case PLY_BINARY_BE: SO->FileFormat = PLIV_BINARY_BE; break;
    case PLY_BINARY_LE: SO->FileFormat = PLIV_BINARY_LE; break;
    default: PLR_Err("PLY_TYPE %d not recognized.\n", file_type); break;
  }
  // The parts come from the name held by the handle, so they include an added ".ply". The old
  // strings are freed first, as the surface takes over the new ones.
  PLIV_PATH_FILE pf = PLIV_StripPath(file);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  int nc = 0, ni = 0;
  char **comments = ply_get_comments(ply, &nc);
  char **info = ply_get_obj_info(ply, &ni);
  // The comment and info texts are not kept, but the arrays and strings received here have to be
  // freed one by one.
  for (int k = 0; k < nc; ++k) std::free(comments[k]);
  std::free(comments);
  for (int k = 0; k < ni; ++k) std::free(info[k]);
  std::free(info);
  return true;
}

bool PLIV_Ply_Write(const char *f_name, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Ply_Write"};
  if (!f_name) {
    std::fprintf(stderr, "Error %s: NULL filename\n", FuncName);
    return false;
  }
  if (!SO || !SO->NodeList || (SO->N_FaceSet > 0 && !SO->FaceSetList)) {
    PLR_Err("NULL input");
    return false;
  }
  // The extension is taken off and put back, so "lh" and "lh.ply" both end up as "lh.ply".
  char *base_p = PLIV_Extension(f_name, ".ply", 1);
  const std::string base = base_p ? base_p : "";
  std::free(base_p);
  const std::string name = base + ".ply";
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(name.c_str())) {
    std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, name.c_str());
    return false;
  }
  if (SO->NodeDim != 3) {
    std::fprintf(stderr, "Error %s: SO->NodeDim != 3.\n", FuncName);
    return false;
  }
  // The size matters just when there are faces; a surface of nodes alone passes with any
  // FaceSetDim.
  if (SO->N_FaceSet > 0 && (SO->FaceSetDim < 1 || SO->FaceSetDim > 255)) {
    PLR_Err("%s: %d nodes per face set cannot be written (1 to 255).", name.c_str(), SO->FaceSetDim);
    return false;
  }
  std::vector<Face> faces(static_cast<size_t>(SO->N_FaceSet));
  // Each record borrows its row of FaceSetList: with 3 vertices per face, face 2 starts at index
  // 6. The surface must therefore stay unchanged until writing ends.
  for (size_t i = 0; i < faces.size(); ++i) faces[i] = Face{SO->FaceSetDim, SO->FaceSetList + i * SO->FaceSetDim};
  int type = PLY_ASCII;
  // Plain BINARY is written big-endian, and codes that neither test matches keep the ascii
  // default.
  if (SO->FileFormat == PLIV_BINARY || SO->FileFormat == PLIV_BINARY_BE) type = PLY_BINARY_BE;
  if (SO->FileFormat == PLIV_BINARY_LE) type = PLY_BINARY_LE;
  const char *const elem_names[] = {"vertex", "face"};
  float version = 0;
  // The body writes to the name it is handed, not to the final one, and reports the outcome
  // through its return value.
  return PLIV_write_replacing(name, ".ply", FuncName, [&](const std::string &tmp) {
    PLY_HANDLE *ply = ply_open_for_writing(tmp.c_str(), 2, elem_names, type, &version);
    if (!ply) {
      std::fprintf(stderr, "Error %s: Failed to create %s.ply\n", FuncName, base.c_str());
      return false;
    }
    // Each step runs only if the ones before it succeeded. Counts and properties must all be
    // declared before the header is completed, and the bodies then follow in the order of
    // elem_names.
    bool ok = ply_element_count(ply, "vertex", SO->N_Node) == 0;
    for (const PLY_PROPERTY &p : kVertexProps) ok = ok && ply_describe_property(ply, "vertex", &p) == 0;
    ok = ok && ply_element_count(ply, "face", SO->N_FaceSet) == 0;
    ok = ok && ply_describe_property(ply, "face", &kFaceProp) == 0;
    ply_put_comment(ply, "polygon file layer after the PLY format of Greg Turk");
    ply_put_obj_info(ply, "random information");
    ok = ok && ply_header_complete(ply) == 0;
    ok = ok && ply_put_element_setup(ply, "vertex") == 0;
    for (int i = 0; ok && i < SO->N_Node; ++i) {
      const float *p = SO->NodeList + static_cast<size_t>(i) * SO->NodeDim;
      const Vertex v{p[0], p[1], p[2]};
      ok = ply_put_element(ply, &v) == 0;
    }
    ok = ok && ply_put_element_setup(ply, "face") == 0;
    for (size_t i = 0; ok && i < faces.size(); ++i) ok = ply_put_element(ply, &faces[i]) == 0;
    // The close stands outside the chain of ok tests so that the handle is released after a failed
    // step too. A failing close also fails the write, since buffered output may not reach the file
    // until then.
    if (ply_close(ply) != 0) ok = false;
    if (!ok) PLR_Err("Failed in writing %s", name.c_str());
    return ok;
  });
}
