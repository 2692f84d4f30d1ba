/*
 * Parses Wavefront text into a record of growing arrays and turns such a record into a surface.
 * Vertex numbers stay 1-based in the record; on conversion the face numbers are checked against
 * the vertex count and then lowered by one in place. The vertex and face arrays change owner
 * instead of being copied, so the record must give up its pointers before it is freed. Point
 * records do not become geometry: they end up as sphere markers on the finished surface.
 */
#include "surface/formats/obj_surfaces.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/mesh_file_reads.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

constexpr int kGrowBy = 1000;

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_line_end(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0'; }

// Appends n values to a growing array (grown by kGrowBy records).
template <typename T>
bool append(T *&array, int &count, int &alloc, int per, const T *values) {
  // The first call arrives with a null array and alloc 0, where realloc acts as malloc. For 2500
  // vertices the array grows three times, to 3000 records.
  if (count >= alloc) {
    // Keeps alloc * per within an int after the growth; with per 3 growth stops once alloc is
    // above 715826882.
    if (alloc > INT32_MAX / per - kGrowBy) return false;
    // The result goes to a separate pointer, so on failure the old block still belongs to the
    // record and is freed with it.
    T *grown = static_cast<T *>(std::realloc(array, sizeof(T) * per * static_cast<size_t>(alloc + kGrowBy)));
    if (!grown) return false;
    array = grown;
    alloc += kGrowBy;
  }
  std::memcpy(array + static_cast<size_t>(count) * per, values, sizeof(T) * per);
  ++count;
  return true;
}

template <typename T>
void shrink(T *&array, int count, int &alloc, int per) {
  // A count of 0 is left alone, since realloc to size 0 could free the block or return null. If
  // shrinking fails, the larger block stays in use.
  if (count == 0 || count == alloc) return;
  T *less = static_cast<T *>(std::realloc(array, sizeof(T) * per * static_cast<size_t>(count)));
  if (less) array = less;
  alloc = count;
}

// A single pass over text that it borrows: the string must outlive the parser. The terminating
// null of c_str() stops strtod at the end of the text.
class Parser {
 public:
  Parser(const char *FuncName, const char *f_name, const std::string &text)
      : FuncName(FuncName), f_name_(f_name), s_(text.c_str()), n_(text.size()) {}

  // A record is a letter with a space right after it. "vn 0 0 1" therefore fails the test at its
  // "n" and is passed over word by word, as is everything else that is not a comment. The first
  // bad record ends the parse, and the arrays filled so far stay in obj for the caller to free.
  bool run(PLIV_OBJ *obj) {
    while (pos_ < n_) {
      while (pos_ < n_ && is_white(s_[pos_])) ++pos_;
      if (pos_ >= n_) break;
      const char c = s_[pos_];
      if (c == '#') {
        while (pos_ < n_ && !(s_[pos_] == '\n' || s_[pos_] == '\f' || s_[pos_] == '\r')) ++pos_;
      } else if ((c == 'v' || c == 'f' || c == 'p') && pos_ + 1 < n_ && s_[pos_ + 1] == ' ') {
        if (!record(obj, c)) return false;
      } else {
        skip_word();
      }
    }
    return true;
  }

 private:
  const char *FuncName;
  const char *f_name_;
  const char *s_;
  size_t n_;
  size_t pos_ = 0;
  // Where the current record begins, so that a message can quote it from its letter on.
  size_t start_ = 0;
  // Limits the slash warning to one per file, as a mesh may carry slashes on every face.
  bool warned_slash_ = false;

  // Blanks inside quotes do not end the word, so a quoted name such as "part v 1" is not mistaken
  // for a record.
  void skip_word() {
    char quote = 0;
    while (pos_ < n_) {
      const char c = s_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (is_white(c)) {
        break;
      }
      ++pos_;
    }
  }

  // Quotes at most 100 characters, cut to what is left of the text. Its constant false lets
  // callers report and return in one statement.
  bool fail(const char *what) {
    const int len = static_cast<int>(std::min<size_t>(100, n_ - start_));
    PLR_Err("%s at %.*s ...\n(file %s)", what, len, s_ + start_, f_name_);
    return false;
  }

  bool number(double &v) {
    errno = 0;
    char *end = nullptr;
    v = std::strtod(s_ + pos_, &end);
    // Refuses a missing number, one out of range such as 1e999, and the words "inf" and "nan",
    // which strtod accepts. The position moves only on success.
    if (end == s_ + pos_ || errno == ERANGE || !std::isfinite(v)) return false;
    pos_ = static_cast<size_t>(end - s_);
    return true;
  }

  bool vertex_number(int &k) {
    double d = 0;
    // The limit keeps the conversion to int defined. Zero and negative numbers pass here; for
    // faces numbers_in_range refuses them later.
    if (!number(d) || std::fabs(d) > 2e9) return false;
    k = static_cast<int>(d);
    // Of "7/2/5" the 7 is kept and the rest skipped up to the next white space.
    if (pos_ < n_ && s_[pos_] == '/') {
      if (!warned_slash_) PLR_Warn("Ignoring additional face parameters");
      warned_slash_ = true;
      while (pos_ < n_ && !is_white(s_[pos_])) ++pos_;
    }
    return true;
  }

  // Only blanks and tabs may follow a record on its line.
  bool line_clean() {
    while (pos_ < n_ && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    return pos_ >= n_ || is_line_end(s_[pos_]);
  }

  bool record(PLIV_OBJ *obj, char kind) {
    start_ = pos_;
    // Steps over the letter and the space that run() has already seen.
    pos_ += 2;
    if (kind == 'v') {
      float xyz[3];
      static const char *missing[3] = {"Failed to get X coord", "Failed to get Y coord", "Failed to get Z coord"};
      for (int k = 0; k < 3; ++k) {
        double d = 0;
        if (!number(d)) return fail(missing[k]);
        xyz[k] = static_cast<float>(d);
      }
      if (!line_clean()) return fail("Unexplained jibberish on line");
      if (!append(obj->vertices, obj->N_vertices, obj->N_vertices_alloc, 3, xyz)) return fail("Out of memory");
    } else if (kind == 'f') {
      int tri[3];
      static const char *missing[3] = {"Failed to get node 1", "Failed to get node 2", "Failed to get node 3"};
      for (int k = 0; k < 3; ++k)
        if (!vertex_number(tri[k])) return fail(missing[k]);
      // After three corners only the line end may follow, so "f 1 2 3 4" fails at the 4 instead of
      // losing a corner silently.
      if (!line_clean()) return fail("Face is not for triangle");
      if (!append(obj->faces, obj->N_faces, obj->N_faces_alloc, 3, tri)) return fail("Out of memory");
    } else {
      int k = 0;
      if (!vertex_number(k)) return fail("Failed to get point index");
      if (!line_clean()) return fail("Unexplained jibberish on line");
      if (!append(obj->points, obj->N_points, obj->N_points_alloc, 1, &k)) return fail("Out of memory");
    }
    return true;
  }
};

// Every number in values lies in 1..n.
bool numbers_in_range(const char *FuncName, const char *f_name, const int *values, long long count, int n,
                      const char *what) {
  // Here k counts single values, not triangles: face value 7 is the second corner of the third
  // triangle. It is a long long because three times the face count can exceed an int.
  for (long long k = 0; k < count; ++k) {
    if (values[k] < 1 || values[k] > n) {
      PLR_Err("File %s: %s %lld names vertex %d, outside 1..%d.", f_name ? f_name : "(memory)", what, k, values[k], n);
      return false;
    }
  }
  return true;
}

// The point records as markers: a small sphere object on every point node
// of SO, and, when sphdo is given, one free-standing sphere per point at its
// node's coordinates.  Failures are reported and skipped.
void mark_points(const char *FuncName, const char *f_name, PLIV_SurfaceObject *SO, PLIV_OBJ *obj, void **sphdo) {
  // Changes the record's point numbers to 0-based in place, so this may run only once for a
  // record.
  for (int k = 0; k < obj->N_points; ++k) --obj->points[k];
  char text[1023];
  std::snprintf(text, sizeof text,
                "<nido_head coord_type = 'mobile'\ndefault_SO_label = '%s'\nbond = 'surface'\nidcode_str = '%s' />\n"
                "<S rad = '0.1' col = '0.9 0.1 0.61' />",
                SO->Label ? SO->Label : "", SO->idcode_str ? SO->idcode_str : "");
  PLIV_NIDO *ball = PLIV_ReadNIDO(text, SO->idcode_str);
  if (!ball) {
    PLR_Err("Failed to create ball datum");
  } else {
    // The ball is only the pattern for the per-node objects and is released below whether or not
    // this succeeds. The surface's previous objects are freed only once the new array exists.
    PLIV_NIDO **per_node = PLIV_Multiply_NodeNIDOObjects(SO, ball, NIDO_type, obj->points, obj->N_points);
    if (per_node) {
      if (SO->NodeNIDOObjects)
        for (int n = 0; n < SO->N_Node; ++n) PLIV_free_NIDO(SO->NodeNIDOObjects[n]);
      std::free(SO->NodeNIDOObjects);
      SO->NodeNIDOObjects = per_node;
    }
    PLIV_free_NIDO(ball);
  }
  if (!sphdo) return;
  PLR_Warn("Losing link of points to node ids here");
  PLIV_SphereDO *sdo = PLIV_Alloc_SphereDO(obj->N_points, f_name, nullptr, SP_type);
  // The caller's pointer then stays null, and the read as a whole still succeeds.
  if (!sdo) return;
  for (int k = 0; k < obj->N_points; ++k) {
    const int n = obj->points[k];
    // A point outside the surface keeps its centre at the origin.
    if (n < 0 || n >= SO->N_Node) continue;
    // The sphere receives the coordinates but no node number, which is the lost link the warning
    // speaks of.
    for (int c = 0; c < 3; ++c) sdo->cxyz[3 * k + c] = SO->NodeList[3 * n + c];
  }
  *sphdo = sdo;
}

}  // namespace

PLIV_OBJ *PLIV_OBJ_Read(const char *f_name) {
  static const char FuncName[] = {"PLIV_OBJ_Read"};
  std::string text;
  if (!PLIV_read_mesh_file(FuncName, f_name, text, "Failed to read file.")) return nullptr;
  if (text.empty()) {
    PLIV_SL_Err("Failed to read file.\n(%s)", f_name);
    return nullptr;
  }
  // Zeroed memory gives the null arrays and zero counts that append() starts from, and lets
  // PLIV_Free_OBJ release a half-filled record.
  auto *obj = static_cast<PLIV_OBJ *>(std::calloc(1, sizeof(PLIV_OBJ)));
  if (!obj) return nullptr;
  Parser parser(FuncName, f_name, text);
  if (!parser.run(obj)) return PLIV_Free_OBJ(obj);
  shrink(obj->vertices, obj->N_vertices, obj->N_vertices_alloc, 3);
  shrink(obj->faces, obj->N_faces, obj->N_faces_alloc, 3);
  shrink(obj->points, obj->N_points, obj->N_points_alloc, 1);
  return obj;
}

bool PLIV_OBJ_Read_SO(const char *f_name, PLIV_SurfaceObject *SO, void **sphdo) {
  static const char FuncName[] = {"PLIV_OBJ_Read_SO"};
  if (!f_name || !SO) return false;
  if (sphdo && *sphdo) {
    PLR_Err("*sphdo must be NULL at input");
    return false;
  }
  PLIV_OBJ *obj = PLIV_OBJ_Read(f_name);
  if (!obj) {
    PLR_Err("Failed in PLIV_OBJ_Read");
    return false;
  }
  // Done before the surface is touched, so a bad face number leaves it unchanged. It also
  // guarantees that lowering the numbers by one gives 0 to N_Node - 1.
  if (!numbers_in_range(FuncName, f_name, obj->faces, 3LL * obj->N_faces, obj->N_vertices, "face value")) {
    PLIV_Free_OBJ(obj);
    return false;
  }
  SO->FileType = PLIV_OBJ_MESH;
  SO->FileFormat = PLIV_ASCII;
  SO->NodeDim = 3;
  SO->N_Node = obj->N_vertices;
  SO->NodeList = obj->vertices;
  // Ownership has moved to the surface; without this the PLIV_Free_OBJ below would free the nodes
  // it now uses.
  obj->vertices = nullptr;
  SO->FaceSetDim = 3;
  SO->N_FaceSet = obj->N_faces;
  SO->FaceSetList = obj->faces;
  obj->faces = nullptr;
  for (long long k = 0; k < 3LL * SO->N_FaceSet; ++k) --SO->FaceSetList[k];
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  if (!SO->idcode_str)
    SO->idcode_str = UNIQ_hashcode(f_name);
  else
    PLR_Err("newcode pointer must be null");
  // Has to come after the nodes and the identifier are in place, since the markers use both, and
  // before the record with the points is freed.
  if (obj->N_points > 0) mark_points(FuncName, f_name, SO, obj, sphdo);
  PLIV_Free_OBJ(obj);
  return true;
}

PLIV_SurfaceObject *PLIV_OBJ_2_SO(PLIV_OBJ *obj) {
  static const char FuncName[] = {"PLIV_OBJ_2_SO"};
  if (!obj) return nullptr;
  if (!numbers_in_range(FuncName, nullptr, obj->faces, 3LL * obj->N_faces, obj->N_vertices, "face value"))
    return nullptr;
  // Lowered in place because the array itself is handed over. If no surface can be made, the loop
  // below raises the numbers again, so the record is 1-based as before.
  for (long long k = 0; k < 3LL * obj->N_faces; ++k) --obj->faces[k];
  PLIV_SurfaceObject *SO = PLIV_NewSO(&obj->vertices, obj->N_vertices, &obj->faces, obj->N_faces, nullptr);
  if (!SO) {
    for (long long k = 0; k < 3LL * obj->N_faces; ++k) ++obj->faces[k];
    PLR_Err("Failed to get new SO");
    return nullptr;
  }
  SO->FileType = PLIV_OBJ_MESH;
  SO->FileFormat = PLIV_ASCII;
  return SO;
}

// Arrays that were never filled or have moved to a surface are null here, which free() accepts.
PLIV_OBJ *PLIV_Free_OBJ(PLIV_OBJ *obj) {
  if (!obj) return nullptr;
  std::free(obj->vertices);
  std::free(obj->faces);
  std::free(obj->points);
  std::free(obj);
  return nullptr;
}

char *PLIV_OBJ_Info(const PLIV_OBJ *obj, const char *title) {
  std::string s;
  if (title) s = std::string(title) + "\n";
  if (!obj) {
    s += "NULL obj";
  } else {
    char line[200];
    std::snprintf(line, sizeof line, "%d vertices at %p (%d alloc)\n", obj->N_vertices,
                  static_cast<const void *>(obj->vertices), obj->N_vertices_alloc);
    s += line;
    std::snprintf(line, sizeof line, "%d faces at %p (%d alloc)\n", obj->N_faces, static_cast<const void *>(obj->faces),
                  obj->N_faces_alloc);
    s += line;
    std::snprintf(line, sizeof line, "%d points at %p (%d alloc)\n", obj->N_points,
                  static_cast<const void *>(obj->points), obj->N_points_alloc);
    s += line;
  }
  return PLIV_copy_string(s.c_str());
}

void PLIV_Show_OBJ(const PLIV_OBJ *obj, const char *title, int detail, FILE *out) {
  (void)detail;
  char *s = PLIV_OBJ_Info(obj, title);
  // The text may be null if it could not be copied; fputs must not receive a null pointer.
  std::fputs(s ? s : "", out ? out : stderr);
  std::free(s);
}
