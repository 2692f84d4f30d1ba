/*
 * Turns a text of free-form numbers into a surface and a surface back into such text. The reader
 * holds the whole file in memory and moves one pointer through it, so each block is found only by
 * having consumed the one before it, with the two counts telling how many values follow. It fills
 * the surface as it goes and sets the type, format and name last. The writer computes node normals
 * when they are absent, formats all blocks in the same order in memory, and then hands the text
 * over in one call.
 */
#include "surface/formats/mni_obj_surfaces.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads one number at *p; false when nothing parses.
bool next_double(const char *&p, double &v) {
  char *end = nullptr;
  v = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  return true;
}

// A count: non-digits are skipped, then the integer part of a number.
// -1 when no number is left or it is 1e9 or more.
long next_count(const char *&p) {
  while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  double v = 0;
  // A value of 1e9 or more comes back as exactly 1e9 and a missing number as 0, so the callers'
  // range test refuses both.
  if (!next_double(p, v) || v >= 1e9) return v >= 1e9 ? long(1e9) : 0;
  return long(v);
}

void set_file_name(PLIV_SurfaceObject *SO, const char *f_name) {
  // The split comes before the frees, so f_name may itself point at one of the names being
  // replaced. The surface takes over both new strings.
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
}

}  // namespace

bool PLIV_MNI_OBJ_Read(const char *f_name, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_MNI_OBJ_Read"};
  if (f_name == nullptr || SO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  char *text = nullptr;
  if (PLIV_suck_file(f_name, &text) <= 0 || text == nullptr) {
    std::free(text);
    PLIV_SL_Err("Failed to read file.\n%s", f_name);
    return false;
  }
  // Frees the text on every return below. The pointer p runs inside this text and is valid only as
  // long as it is held.
  struct Holder {
    char *t;
    ~Holder() { std::free(t); }
  } hold{text};

  const char *p = std::strchr(text, 'P');
  if (p == nullptr) {
    PLIV_S_Err("Failed to find 'P' in %s", f_name);
    return false;
  }
  // Passes over the whole word that holds the P, up to the first blank outside quotes, so that the
  // next thing parsed is the first property.
  char quote = 0;
  while (*p && (quote || !is_blank(*p))) {
    if (quote && *p == quote)
      quote = 0;
    else if (!quote && (*p == '\'' || *p == '"'))
      quote = *p;
    ++p;
  }
  // Four properties must parse. The fifth may fail: p then stays where it is and next_count moves
  // on to the next digit.
  double v = 0;
  for (int i = 0; i < 4; ++i)
    if (!next_double(p, v)) {
      PLIV_S_Err("Don't understand format of %s", f_name);
      return false;
    }
  (void)next_double(p, v);

  const long nn = next_count(p);
  if (nn <= 0 || nn >= long(1e9)) {
    PLIV_S_Err("Bad N_Node of %ld\nin %s", nn, f_name);
    return false;
  }
  SO->N_Node = int(nn);
  SO->NodeDim = 3;
  // Counted in size_t because three values for each of nearly 1e9 nodes would overflow an int.
  const size_t n3 = size_t(nn) * 3;
  SO->NodeList = static_cast<float *>(std::calloc(n3, sizeof(float)));
  if (SO->NodeList == nullptr) {
    PLIV_S_Err("Failed to read node XYZ of %s", f_name);
    return false;
  }
  // A file that ends or holds a non-number among its values fails the read
  // rather than leaving the missing values 0.
  for (size_t i = 0; i < n3; ++i) {
    if (!next_double(p, v)) {
      PLIV_S_Err("Failed to read node XYZ of %s: the file ends or holds a non-number after %zu of %zu values", f_name,
                  i, n3);
      return false;
    }
    SO->NodeList[i] = float(v);
  }
  SO->NodeNormList = static_cast<float *>(std::calloc(n3, sizeof(float)));
  if (SO->NodeNormList == nullptr) {
    PLIV_S_Err("Failed to allocate for the node normals of %s", f_name);
    return false;
  }
  for (size_t i = 0; i < n3; ++i) {
    if (!next_double(p, v)) {
      PLIV_S_Err("Failed to read node normals of %s: the file ends or holds a non-number after %zu of %zu values",
                  f_name, i, n3);
      return false;
    }
    SO->NodeNormList[i] = float(v);
  }
  // The pointer now stands right after the last normal, so the next digits are the triangle count.
  const long nf = next_count(p);
  if (nf <= 0 || nf >= long(1e9)) {
    PLIV_S_Err("Bad N_FaceSet of %ld\nin %s", nf, f_name);
    return false;
  }
  SO->N_FaceSet = int(nf);
  SO->FaceSetDim = 3;
  // colour flag, four colour numbers and the end indices
  for (long i = 0; i < nf + 5; ++i)
    if (!next_double(p, v) && i < nf + 4) {
      // With 2 triangles the loop passes over 7 values, i from 0 to 6. A failure at the last one
      // is not reported here: p does not move, and the triangle loop stops at the same place with
      // its own message.
      PLIV_S_Err("Don't understand format of %s", f_name);
      return false;
    }
  const size_t f3 = size_t(nf) * 3;
  SO->FaceSetList = static_cast<int *>(std::calloc(f3, sizeof(int)));
  if (SO->FaceSetList == nullptr) {
    PLIV_S_Err("Failed to allocate for the triangles of %s", f_name);
    return false;
  }
  for (size_t i = 0; i < f3; ++i) {
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would
    // condemn a good index.
    errno = 0;
    const long k = std::strtol(p, &end, 10);
    if (end == p) {
      PLIV_S_Err("Failed to read triangles of %s: the file ends or holds a non-integer after %zu of %zu indices",
                  f_name, i, f3);
      return false;
    }
    p = end;
    if (errno != 0 || k < 0 || k >= nn) {  // an index outside the surface fails the read
      PLIV_S_Err("Triangle %zu of %s names node %ld, outside [0, %ld]", i / 3, f_name, k, nn - 1);
      return false;
    }
    SO->FaceSetList[i] = int(k);
  }
  SO->FileType = PLIV_MNI_OBJ;
  SO->FileFormat = PLIV_ASCII;
  set_file_name(SO, f_name);
  return true;
}

bool PLIV_MNI_OBJ_Write(const char *f_name, PLIV_SurfaceObject *SO, void *unused1, int unused2) {
  static const char FuncName[] = {"PLIV_MNI_OBJ_Write"};
  (void)unused1;
  (void)unused2;
  if (SO == nullptr || SO->NodeList == nullptr || SO->FaceSetList == nullptr) {
    PLIV_S_Err("Null or incomplete surface");
    return false;
  }
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    PLIV_S_Err("NodeDim and FaceSetDim must be 3\n");
    return false;
  }
  if (SO->NodeNormList == nullptr) {
    // The normals code stops the program on a bad index: refuse first.
    for (long k = 0; k < 3L * SO->N_FaceSet; ++k)
      if (SO->FaceSetList[k] < 0 || SO->FaceSetList[k] >= SO->N_Node) {
        PLIV_S_Err("Triangle %ld names node %d, outside the surface's %d nodes; %s not written", k / 3,
                    SO->FaceSetList[k], SO->N_Node, f_name ? f_name : "(null)");
        return false;
      }
    // The normals code delivers face normals along with the node normals, so the old array is
    // released before its pointer is replaced.
    std::free(SO->FaceNormList);
    SO->FaceNormList = nullptr;
    (void)PLIV_SurfNorm_set_warned(1);
    PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
    // Each glar_ pointer shares its array with the plain one: the memory has one owner and must be
    // freed once.
    SO->NodeNormList = SO->glar_NodeNormList = r.NodeNormList;
    SO->FaceNormList = SO->glar_FaceNormList = r.FaceNormList;
  }
  if (f_name == nullptr) {
    std::fprintf(stderr, "Error %s: NULL filename\n", FuncName);
    return false;
  }
  char *stem = PLIV_Extension(f_name, ".obj", 1);
  // Both "brain" and "brain.obj" end up as "brain.obj"; the existence test below must use this
  // final name, not f_name.
  std::string name = std::string(stem ? stem : f_name) + ".obj";
  std::free(stem);
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(name.c_str())) {
    std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, name.c_str());
    return false;
  }
  std::string out;
  char buf[128];
  // Five properties, then the node count, which is the sequence the reader steps through. The word
  // P must be followed by a blank to end it.
  std::snprintf(buf, sizeof buf, "P 0.3 0.3 0.4 10 1 %d\n", SO->N_Node);
  out += buf;
  // Coordinates first, then normals, in one layout. Six decimals are kept, so 0.1234567 is written
  // as 0.123457.
  for (const float *L : {SO->NodeList, SO->NodeNormList})
    for (int i = 0; i < SO->N_Node; ++i) {
      std::snprintf(buf, sizeof buf, " %f %f %f\n", double(L[3 * i]), double(L[3 * i + 1]), double(L[3 * i + 2]));
      out += buf;
    }
  std::snprintf(buf, sizeof buf, "\n %d\n", SO->N_FaceSet);
  out += buf;
  // The colour flag and one colour of four numbers: the five values the reader skips besides the
  // end indices.
  out += " 0 1 1 1 1\n";
  // There must be exactly one number per triangle here, because the reader skips that many before
  // it takes the triangles. A new line starts before every eighth, the first included.
  for (int i = 0; i < SO->N_FaceSet; ++i) {
    if (i % 8 == 0) out += '\n';
    std::snprintf(buf, sizeof buf, " %d", i);
    out += buf;
  }
  for (long k = 0; k < 3L * SO->N_FaceSet; ++k) {
    if (k % 8 == 0) out += '\n';
    std::snprintf(buf, sizeof buf, " %d", SO->FaceSetList[k]);
    out += buf;
  }
  out += '\n';
  if (!PLIV_write_text_file_whole(name.c_str(), out, FuncName)) {
    PLIV_S_Err("Could not open file for writing");
    return false;
  }
  return true;
}
