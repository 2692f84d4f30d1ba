/*
 * Reads triangle meshes from text, patch and binary files into a PLIV_FreeSurferMesh, and writes a
 * surface object as a text surface or patch. The text reader takes the comment line and two
 * counts, allocates the arrays, and hands over to the surface or patch record reader according to
 * the comment. Patch nodes are then spread out so that a node's row is its number in the parent.
 * The readers attach arrays without releasing earlier ones, so each needs a fresh mesh, and a mesh
 * whose read failed still has to be freed.
 */
#include "surface/formats/freesurfer_surfaces.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "runtime/whole_file_read.h"
#include "surface/datasets/raw_file_reads.h"
#include "surface/formats/mesh_file_reads.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

// Largest node index a patch may name: beyond any real cortical mesh, small
// enough that laying the nodes out in the parent numbering stays modest.
constexpr long kMaxPatchNodeIndex = 1L << 24;
// The parent numbering holds every node up to the patch's largest id: a
// patch numbered beyond this many times its own node count (and beyond
// kPatchSpanFloor, which any cortical mesh fits) would size the mesh by one
// number in a small file, and is refused.
constexpr long kPatchSpanRatio = 64;
// A patch of 1000 nodes may thus use numbers up to 524287, since 64 x 1000 is below the floor; one
// of 10000 nodes may go up to 639999.
constexpr long kPatchSpanFloor = 1L << 19;
// Largest count the binary format allows.
constexpr uint32_t kMaxBinaryCount = 2000000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Walks the white-space separated words of a text.
class WordReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit WordReader(std::string_view text, size_t pos = 0) : text_(text), pos_(pos) {}
  // The next word; false at the end of the text.
  bool next(std::string &word) {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    word.assign(text_.substr(start, pos_ - start));
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_;
};

// A whole word as a finite decimal number.
bool word_to_double(const std::string &w, double &v) {
  // An empty string would pass the end test below, because strtod stops at its start, which is
  // also its end.
  if (w.empty()) return false;
  errno = 0;
  char *end = nullptr;
  v = strtod(w.c_str(), &end);
  return end == w.c_str() + w.size() && errno != ERANGE && std::isfinite(v);
}

// A whole word as an integer in the int range.
bool word_to_int(const std::string &w, int &v) {
  if (w.empty()) return false;
  errno = 0;
  char *end = nullptr;
  const long l = strtol(w.c_str(), &end, 10);
  // 7.0 is refused here, since strtol stops at the point. The limits matter where long is wider
  // than int.
  if (end != w.c_str() + w.size() || errno == ERANGE || l < INT32_MIN || l > INT32_MAX) return false;
  v = static_cast<int>(l);
  return true;
}

// A whole word as a number used as an index: a decimal number truncated
// toward zero.
bool word_to_index(const std::string &w, long &v) {
  double d = 0;
  // The bound keeps the conversion to long in range even when long has 32 bits. 12.7 gives 12, and
  // -0.5 gives 0.
  if (!word_to_double(w, d) || std::fabs(d) > 2e9) return false;
  v = static_cast<long>(d);
  return true;
}

template <typename T>
T *zeroed(size_t n) {
  // Asks for at least one element, so that null means failure and not an empty request. The mesh's
  // arrays are later released with free, which calloc matches.
  return static_cast<T *>(calloc(n ? n : 1, sizeof(T)));
}

void debug_note(const char *func, int line, const char *text) {
  fprintf(stderr, "##      %s (%s:%d  @%s):\n%s\n", func, PLIV_source_file_name(__FILE__), line, PLIV_time(), text);
}

// A 4-byte big-endian value of the file in host order: its bytes reversed
// on a little-endian host.
uint32_t big_endian_word(const unsigned char *p) {
  uint32_t u = 0;
  // p can sit at any offset in the file, so the bytes are copied instead of read through an
  // integer pointer. Bytes 0 0 1 2 give 258.
  memcpy(&u, p, 4);
  if constexpr (std::endian::native == std::endian::little) PLIV_swap_4bytes(&u);
  return u;
}

// Reads N_Node records of four numbers, then N_FaceSet records of four integers, starting at pos
// just after the counts. The arrays must already be allocated for those counts. On false the mesh
// is partly filled and its owner frees it.
bool read_surface_records(const char *FuncName, const char *f_name, std::string_view text, size_t pos,
                          PLIV_FreeSurferMesh *FS) {
  WordReader rd(text, pos);
  std::string w;
  for (int i = 0; i < FS->N_Node; ++i) {
    FS->NodeId[i] = i;
    for (int k = 0; k < 4; ++k) {
      if (!rd.next(w)) {
        fprintf(stderr, "Error %s: File %s; Expected %d nodes, %d read.\n", FuncName, f_name, FS->N_Node, i);
        return false;
      }
      double v = 0;
      if (!word_to_double(w, v)) {
        fprintf(stderr, "Error %s: File %s; node %d: \"%.40s\" is not a number.\n", FuncName, f_name, i, w.c_str());
        return false;
      }
      // The fourth number must be present and valid, but it is not kept.
      if (k < 3) FS->NodeList[3 * static_cast<size_t>(i) + k] = static_cast<float>(v);
    }
  }
  for (int j = 0; j < FS->N_FaceSet; ++j) {
    for (int k = 0; k < 4; ++k) {
      if (!rd.next(w)) {
        fprintf(stderr, "Error %s: File %s; expected %d FaceSets, %d read.\n", FuncName, f_name, FS->N_FaceSet, j);
        return false;
      }
      int v = 0;
      if (!word_to_int(w, v)) {
        fprintf(stderr, "Error %s: File %s; triangle %d: \"%.40s\" is not an integer.\n", FuncName, f_name, j,
                w.c_str());
        return false;
      }
      if (k == 3) continue;
      // With this test passed, the three coordinates of node v lie inside NodeList.
      if (v < 0 || v >= FS->N_Node) {
        fprintf(stderr, "Error %s: File %s; triangle %d names node %d, outside 0..%d.\n", FuncName, f_name, j, v,
                FS->N_Node - 1);
        return false;
      }
      FS->FaceSetList[3 * static_cast<size_t>(j) + k] = v;
    }
  }
  return true;
}

// Where the records of a patch file's text start: after the comment line
// (from its "#" to the first line feed, carriage return, form feed or the
// end), the white space after it, and the two counts.
size_t patch_records_start(const char *buf, size_t n) {
  // For a text of one comment line, then the counts 4 2 and the first record, the result is the
  // offset just past the 2.
  size_t p = 0;
  while (p < n && buf[p] != '#') ++p;
  while (p < n && buf[p] != '\n' && buf[p] != '\r' && buf[p] != '\f') ++p;
  auto white = [](char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; };
  while (p < n && white(buf[p])) ++p;
  for (int k = 0; k < 2 && p < n; ++k) {
    char *end = nullptr;
    (void)strtod(buf + p, &end);
    p = static_cast<size_t>(end - buf);
  }
  return p;
}

// Expects the arrays allocated for the header's counts, and on success replaces the node arrays
// and N_Node. Records are first stored in file order with their parent numbers, while K and M
// follow the largest number among the listed nodes and among the triangles' nodes. Then the nodes
// are moved to rows 0..M, so that the triangles, left as they are, index them directly.
bool read_patch_records(const char *FuncName, const char *f_name, PLIV_FreeSurferMesh *FS) {
  FS->FaceSetIndexInParent = zeroed<int>(static_cast<size_t>(FS->N_FaceSet));
  if (!FS->FaceSetIndexInParent) {
    fprintf(stderr, "Error %s: Could not allocate for FS->FaceSetIndexInParent\n", FuncName);
    return false;
  }
  // The patch records are read from the whole file, read again here.
  int64_t n_read = 0;
  std::unique_ptr<char, decltype(&free)> buf(PLIV_file_suck(f_name, &n_read), &free);
  if (!buf || n_read == 0) {
    PLIV_SL_Err("Failed to read patch file.");
    return false;
  }
  const std::string_view text(buf.get(), static_cast<size_t>(n_read));
  // The reader looks into buf, which is why buf is released after the last record and not before.
  WordReader rd(text, patch_records_start(buf.get(), text.size()));
  std::string w;
  auto bad = [&](const char *what, int i) {
    fprintf(stderr, "Error %s: File %s; %s %d: \"%.40s\" is not a valid number.\n", FuncName, f_name, what, i,
            w.c_str());
    return false;
  };
  long K = -1, M = -1;
  for (int i = 0; i < FS->N_Node; ++i) {
    if (!rd.next(w)) {
      fprintf(stderr, "Error %s: File %s; Expected %d nodes, %d read.\n", FuncName, f_name, FS->N_Node, i);
      return false;
    }
    // Both vno=12 and vno= 12 are accepted: when nothing follows the equals sign, the number is
    // the next word.
    if (w.compare(0, 4, "vno=") == 0) {
      w.erase(0, 4);
      if (w.empty() && !rd.next(w)) {
        fprintf(stderr, "Error %s: File %s; Expected %d nodes, %d read.\n", FuncName, f_name, FS->N_Node, i);
        return false;
      }
    }
    long id = 0;
    if (!word_to_index(w, id) || id < 0 || id >= kMaxPatchNodeIndex) return bad("patch node", i);
    FS->NodeId[i] = static_cast<int>(id);
    if (id > K) K = id;
    for (int k = 0; k < 3; ++k) {
      double v = 0;
      if (!rd.next(w)) {
        fprintf(stderr, "Error %s: File %s; Expected %d nodes, %d read.\n", FuncName, f_name, FS->N_Node, i);
        return false;
      }
      if (!word_to_double(w, v)) return bad("patch node", i);
      FS->NodeList[3 * static_cast<size_t>(i) + k] = static_cast<float>(v);
    }
  }
  for (int j = 0; j < FS->N_FaceSet; ++j) {
    for (int k = 0; k < 4; ++k) {
      long v = 0;
      if (!rd.next(w)) {
        fprintf(stderr, "Error %s: File %s; Expected %d FaceSets, %d read.\n", FuncName, f_name, FS->N_FaceSet, j);
        return false;
      }
      if (!word_to_index(w, v) || v < 0 || v >= kMaxPatchNodeIndex) return bad("patch triangle", j);
      // k 0 is the triangle's index in the parent and 1 to 3 are its nodes, hence the k - 1 below.
      if (k == 0) {
        FS->FaceSetIndexInParent[j] = static_cast<int>(v);
      } else {
        FS->FaceSetList[3 * static_cast<size_t>(j) + k - 1] = static_cast<int>(v);
        if (v > M) M = v;
      }
    }
  }
  buf.reset();
  // Rows run to M, so a listed node beyond M would be written past the end of the new array. The
  // reverse is allowed: a number named by a triangle but not listed keeps coordinates 0.
  if (K > M) {
    fprintf(stderr, "Error %s: Found NodeId in the NodeList larger than Ids found in FaceSetList.\n", FuncName);
    return false;
  }
  const size_t n = static_cast<size_t>(M) + 1;
  const long span = std::max(kPatchSpanFloor, kPatchSpanRatio * FS->N_Node);
  if (static_cast<long>(n) > span) {
    fprintf(stderr,
            "Error %s: File %s; the patch's %d nodes are numbered up to %ld: a patch numbered beyond %ld times its "
            "node count (and beyond %ld) is refused.\n",
            FuncName, f_name, FS->N_Node, M, kPatchSpanRatio, kPatchSpanFloor);
    return false;
  }
  // Listed nodes 2, 5 and 7 with M 7 give eight rows; rows 0, 1, 3, 4 and 6 stay zero.
  float *nodes = zeroed<float>(3 * n);
  int *ids = zeroed<int>(n);
  if (!nodes || !ids) {
    free(nodes);
    free(ids);
    fprintf(stderr, "Error %s: Could not allocate for NodeList or NodeId\n", FuncName);
    return false;
  }
  for (int i = 0; i < FS->N_Node; ++i)
    for (int k = 0; k < 3; ++k)
      nodes[3 * static_cast<size_t>(FS->NodeId[i]) + k] = FS->NodeList[3 * static_cast<size_t>(i) + k];
  for (size_t k = 0; k < n; ++k) ids[k] = static_cast<int>(k);
  // The old arrays go after both allocations have succeeded and the copy is done, so until here a
  // return leaves the mesh's arrays and count in step.
  free(FS->NodeList);
  free(FS->NodeId);
  FS->NodeList = nodes;
  FS->NodeId = ids;
  FS->N_Node = static_cast<int>(n);
  return true;
}

}  // namespace

// Zero-filled, so the pointers start as null and the mesh can be freed at any stage of a read.
// Null when memory runs out.
PLIV_FreeSurferMesh *PLIV_New_FreeSurfer(void) {
  return static_cast<PLIV_FreeSurferMesh *>(calloc(1, sizeof(PLIV_FreeSurferMesh)));
}

// Releases the arrays and the mesh itself, so FS must not be used afterwards. The result is true
// in either case.
bool PLIV_Free_FreeSurfer(PLIV_FreeSurferMesh *FS) {
  if (!FS) return true;
  free(FS->FaceSetList);
  free(FS->NodeList);
  free(FS->NodeId);
  free(FS->FaceSetIndexInParent);
  free(FS);
  return true;
}

// Prints the counts and the first and last records, leaving out records that have no array. With
// exactly three nodes the middle one appears in both groups; with one or two there is no second
// group.
void PLIV_Show_FreeSurfer(const PLIV_FreeSurferMesh *FS, FILE *out) {
  if (!out) out = stdout;
  if (!FS) return;
  fprintf(out, "Comment: %s\n", FS->comment);
  fprintf(out, "N_Node %d\n", FS->N_Node);
  const float *X = FS->NodeList;
  auto xyz = [&](int i, int k) { return static_cast<double>(X[3 * static_cast<size_t>(i) + k]); };
  const int nn = X ? FS->N_Node : 0;
  if (FS->NodeId) {
    if (nn >= 1) fprintf(out, "First 2 points [id] X Y Z:\n");
    for (int i = 0; i < nn && i < 2; ++i)
      fprintf(out, "\t[%d] %f %f %f\n", FS->NodeId[i], xyz(i, 0), xyz(i, 1), xyz(i, 2));
    if (nn >= 3) {
      fprintf(out, "Last 2 points [id] X Y Z:\n");
      for (int i = nn - 2; i < nn; ++i)
        fprintf(out, "\t[%d] %f %f %f\n", FS->NodeId[i], xyz(i, 0), xyz(i, 1), xyz(i, 2));
    }
  } else {
    fprintf(out, "NULL NodeId\n");
    if (nn >= 1) fprintf(out, "First 2 points X Y Z:\n");
    for (int i = 0; i < nn && i < 2; ++i) fprintf(out, "\t %f %f %f\n", xyz(i, 0), xyz(i, 1), xyz(i, 2));
    if (nn >= 3) {
      fprintf(out, "Last 2 points X Y Z:\n");
      for (int i = nn - 2; i < nn; ++i) fprintf(out, "\t %f %f %f\n", xyz(i, 0), xyz(i, 1), xyz(i, 2));
    }
  }
  fprintf(out, "N_FaceSet %d\n", FS->N_FaceSet);
  const int *T = FS->FaceSetList;
  const int nf = T ? FS->N_FaceSet : 0;
  if (nf < 1) return;
  auto t = [&](int j, int k) { return T[3 * static_cast<size_t>(j) + k]; };
  if (FS->isPatch && FS->FaceSetIndexInParent) {
    const int *P = FS->FaceSetIndexInParent;
    // Two triangles take the else branch too, which prints the first alone.
    if (nf >= 3) {
      fprintf(out, "First 2 polygons:\n\t[parent ID:%d] %d %d %d\n\t[parent ID:%d] %d %d %d\n", P[0], t(0, 0), t(0, 1),
              t(0, 2), P[1], t(1, 0), t(1, 1), t(1, 2));
      fprintf(out, "Last 2 polygons:\n\t[parent ID:%d]%d %d %d\n\t[parent ID:%d]%d %d %d\n", P[nf - 2], t(nf - 2, 0),
              t(nf - 2, 1), t(nf - 2, 2), P[nf - 1], t(nf - 1, 0), t(nf - 1, 1), t(nf - 1, 2));
    } else {
      fprintf(out, "First polygon:\n\t[parent ID:%d] %d %d %d\n", P[0], t(0, 0), t(0, 1), t(0, 2));
    }
  } else if (nf >= 3) {
    fprintf(out, "First 2 polygons:\n\t%d %d %d\n\t%d %d %d\n", t(0, 0), t(0, 1), t(0, 2), t(1, 0), t(1, 1), t(1, 2));
    fprintf(out, "Last 2 polygons:\n%d %d %d\n%d %d %d\n", t(nf - 2, 0), t(nf - 2, 1), t(nf - 2, 2), t(nf - 1, 0),
            t(nf - 1, 1), t(nf - 1, 2));
  } else {
    fprintf(out, "First polygon:\n\t%d %d %d\n", t(0, 0), t(0, 1), t(0, 2));
  }
}

bool PLIV_FreeSurfer_Read(const char *f_name, PLIV_FreeSurferMesh *FS) {
  return PLIV_FreeSurfer_Read_eng(f_name, FS, 1);
}

// Reads a text surface or patch whole, then parses it in memory. The counts are checked against
// the file's size before the arrays are allocated, and arrays attached before a failure stay with
// FS for PLIV_Free_FreeSurfer.
bool PLIV_FreeSurfer_Read_eng(const char *f_name, PLIV_FreeSurferMesh *FS, int debug) {
  static const char FuncName[] = {"PLIV_FreeSurfer_Read_eng"};
  if (!f_name || !FS) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (!PLIV_filexists(f_name)) {
    fprintf(stderr, "Error %s: File %s does not exist or cannot be read.\n", FuncName, f_name);
    return false;
  }
  if (debug > 1) fprintf(stderr, "%s: File %s exists and will be read.\n", FuncName, f_name);
  std::string text, why;
  if (!ORNU_read_whole_file(f_name, text, why)) {
    // The file's name and why it cannot be read (missing, a directory, a device) follow the text.
    PLIV_error_message(FuncName, ("Could not open input file " + std::string(f_name) + ": it " + why).c_str(), 0);
    return false;
  }
  snprintf(FS->name, sizeof(FS->name), "%s", f_name);

  size_t pos = 0;
  FS->comment[0] = '\0';
  // A comment is recognised at the very first character and covers one line; without it the counts
  // are expected at once.
  if (!text.empty() && text[0] == '#') {
    const size_t nl = text.find('\n');
    const size_t len = nl == std::string::npos ? text.size() : nl + 1;
    // len includes the line feed, and one byte must remain for the terminator.
    if (len >= PLIV_FS_MAX_COMMENT_LENGTH) {
      fprintf(stderr, "Error %s: Too long a comment in FS file, increase PLIV_FS_MAX_COMMENT_LENGTH\n", FuncName);
      return false;
    }
    memcpy(FS->comment, text.data(), len);
    FS->comment[len] = '\0';
    pos = len;
    fprintf(stderr, "Comment: %s\n", FS->comment);
  }
  // The word patch in the comment decides which record layout is expected, so the comment of a
  // plain surface must not hold it.
  FS->isPatch = PLIV_iswordin(FS->comment, "patch") == 1;

  WordReader rd(text, pos);
  std::string w;
  int nn = 0, nf = 0;
  bool counts_ok = rd.next(w) && word_to_int(w, nn);
  counts_ok = counts_ok && rd.next(w) && word_to_int(w, nf);
  if (!counts_ok || nn < 1 || nf < 1) {
    PLIV_SL_Crit("Trouble parsing FreeSurfer file.\nNull or negative number of nodes &/| facesets.\nFile %s", f_name);
    return false;
  }
  // Every node and triangle record needs at least four numbers of one
  // character and a separator each: refuse counts far beyond what the file
  // can hold before allocating for them (a file that is merely short fails
  // below with the count it holds).
  if ((static_cast<double>(nn) + nf) * 8.0 > 2.0 * static_cast<double>(text.size()) + 64.0) {
    fprintf(stderr, "Error %s: File %s; header counts of %d nodes and %d FaceSets exceed what the file holds.\n",
            FuncName, f_name, nn, nf);
    return false;
  }
  FS->N_Node = nn;
  FS->N_FaceSet = nf;
  // The records start after the two counts.
  size_t rec = pos;
  for (int k = 0; k < 2; ++k) {
    while (rec < text.size() && is_blank(text[rec])) ++rec;
    while (rec < text.size() && !is_blank(text[rec])) ++rec;
  }
  FS->NodeList = zeroed<float>(3 * static_cast<size_t>(nn));
  FS->FaceSetList = zeroed<int>(3 * static_cast<size_t>(nf));
  FS->NodeId = zeroed<int>(static_cast<size_t>(nn));
  if (!FS->NodeList || !FS->FaceSetList || !FS->NodeId) {
    fprintf(stderr, "Error %s: Could not allocate for FS->NodeList &/| FS->FaceSetList &/| FS->NodeId\n", FuncName);
    return false;
  }
  // The patch reader loads the file again and finds its own starting point, so rec serves the
  // plain surface below.
  if (FS->isPatch) return read_patch_records(FuncName, f_name, FS);
  FS->FaceSetIndexInParent = nullptr;
  return read_surface_records(FuncName, f_name, text, rec, FS);
}

// Reads the binary form: three identifying bytes, a comment ended by two line feeds, two counts,
// then three floats per node and three integers per triangle, big-endian. NodeId is left
// untouched, so a fresh mesh has none and PLIV_Show_FreeSurfer lists its nodes without numbers.
bool PLIV_FreeSurfer_ReadBin_eng(const char *f_name, PLIV_FreeSurferMesh *FS, int debug) {
  static const char FuncName[] = {"PLIV_FreeSurfer_ReadBin_eng"};
  if (!f_name || !FS) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (!PLIV_filexists(f_name)) {
    fprintf(stderr, "Error %s: File %s does not exist or cannot be read.\n", FuncName, f_name);
    return false;
  }
  if (debug > 1) fprintf(stderr, "%s: File %s exists and will be read.\n", FuncName, f_name);
  std::string text;
  if (!PLIV_read_mesh_file(FuncName, f_name, text, "Could not open input file ")) return false;
  const auto *b = reinterpret_cast<const unsigned char *>(text.data());
  const size_t size = text.size();
  if (debug) debug_note(FuncName, __LINE__, "Swapping needed");
  // The three bytes must be 255, 255, 254: 16711680 + 65280 + 254 = 16777214. They are read as
  // unsigned char, since signed ones would give negative terms. The size test comes first so that
  // b[2] exists.
  if (size < 3 || (b[0] * 65536 + b[1] * 256 + b[2]) != 16777214) {
    PLIV_SL_Err("Failed to identify magic number for a triangulated surface.\nFile %s", f_name);
    return false;
  }
  if (debug) debug_note(FuncName, __LINE__, "OK tri");
  size_t pos = 3;
  int n_comment = 0;
  while (true) {
    if (pos >= size) {
      PLIV_SL_Err("Premature end of file!\nFile %s", f_name);
      return false;
    }
    const unsigned char c = b[pos++];
    if (c == '\n') break;
    if (debug) fputc(c, stderr);
    if (++n_comment >= 5000) {
      PLIV_SL_Err("Unexpected tres tres long comment.\nFile %s", f_name);
      return false;
    }
  }
  if (debug) debug_note(FuncName, __LINE__, "End of comment");
  if (pos >= size || b[pos] != '\n') {
    PLIV_SL_Err("Failed to find second newline.\nFile %s", f_name);
    return false;
  }
  ++pos;
  if (debug) debug_note(FuncName, __LINE__, "Found end of comment");
  // pos is at most size here, so the unsigned difference cannot wrap.
  if (size - pos < 8) {
    PLIV_SL_Err("Premature end of file!\nFile %s", f_name);
    return false;
  }
  const uint32_t nn = big_endian_word(b + pos);
  const uint32_t nf = big_endian_word(b + pos + 4);
  pos += 8;
  FS->N_Node = static_cast<int>(nn);
  // The count is compared as unsigned, so a word that would be negative as an int is refused as
  // too large.
  if (nn > kMaxBinaryCount) {
    PLIV_SL_Err("Failed to get number of nodes\nFile %s", f_name);
    return false;
  }
  if (debug) fprintf(stderr, "%s: Expecting to read %d nodes.\n", FuncName, FS->N_Node);
  FS->N_FaceSet = static_cast<int>(nf);
  if (nf > kMaxBinaryCount) {
    PLIV_SL_Err("Failed to get number of triangles\nFile %s", f_name);
    return false;
  }
  if (debug) fprintf(stderr, "%s: Expecting to read %d triangles.\n", FuncName, FS->N_FaceSet);
  if (nn == 0 || nf == 0) {
    PLIV_SL_Err("File %s holds %u nodes and %u triangles: not a surface.", f_name, nn, nf);
    return false;
  }
  // A node and a triangle take 12 bytes each, and with both counts at most 2000000 the product
  // stays within 48000000. Once this passes, the two loops below need no end test; extra bytes at
  // the end are ignored.
  if (size - pos < 12 * (static_cast<size_t>(nn) + nf)) {
    PLIV_SL_Err("Premature end of file!\nFile %s", f_name);
    return false;
  }
  FS->NodeList = zeroed<float>(3 * static_cast<size_t>(nn));
  FS->FaceSetList = zeroed<int>(3 * static_cast<size_t>(nf));
  if (!FS->NodeList || !FS->FaceSetList) {
    PLIV_SL_Err("Failed to allocate");
    return false;
  }
  for (size_t i = 0; i < 3 * static_cast<size_t>(nn); ++i, pos += 4) {
    const uint32_t u = big_endian_word(b + pos);
    // The word is already in host order; copying its bits makes it the float, where a cast would
    // convert the integer's value.
    memcpy(&FS->NodeList[i], &u, 4);
  }
  for (size_t i = 0; i < 3 * static_cast<size_t>(nf); ++i, pos += 4) {
    const int32_t v = static_cast<int32_t>(big_endian_word(b + pos));
    if (v < 0 || v >= static_cast<int32_t>(nn)) {
      PLIV_SL_Err("File %s: triangle %zu names node %d, outside 0..%u.", f_name, i / 3, v, nn - 1);
      // Nulling the pointers after the release keeps PLIV_Free_FreeSurfer from releasing the
      // arrays a second time.
      free(FS->NodeList);
      free(FS->FaceSetList);
      FS->NodeList = nullptr;
      FS->FaceSetList = nullptr;
      return false;
    }
    FS->FaceSetList[i] = v;
  }
  if (debug) debug_note(FuncName, __LINE__, "Returning");
  return true;
}

// Writes the layout that read_surface_records expects, with coordinates to six decimals.
// FaceSetList may be null when there are no triangles.
bool PLIV_FS_Write(const char *fileNm, const PLIV_SurfaceObject *SO, const char *firstLine) {
  static const char FuncName[] = {"PLIV_FS_Write"};
  if (!fileNm || !SO || !SO->NodeList || (SO->N_FaceSet > 0 && !SO->FaceSetList)) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(fileNm)) {
    fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, fileNm);
    return false;
  }
  // The loops below step by three through both lists, which fits these dimensions alone.
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    fprintf(stderr, "Error %s: Must have NodeDim and FaceSetDim = 3.\n", FuncName);
    return false;
  }
  // The text is made in memory and written beside the name, then renamed into place.
  char *text = nullptr;
  size_t text_len = 0;
  FILE *fp = open_memstream(&text, &text_len);
  if (!fp) {
    fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", FuncName, fileNm);
    return false;
  }
  // firstLine is given without its #. It should not hold the word patch, which would make the text
  // reader take the file for one.
  fprintf(fp, "#%s\n", firstLine ? firstLine : "!ascii version of FreeSurfer surface");
  fprintf(fp, "%d %d\n", SO->N_Node, SO->N_FaceSet);
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = SO->NodeList + 3 * static_cast<size_t>(i);
    // The closing 0 is the fourth number that the reader requires in each record.
    fprintf(fp, "%f  %f  %f  0\n", static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
  }
  for (int j = 0; j < SO->N_FaceSet; ++j) {
    const int *t = SO->FaceSetList + 3 * static_cast<size_t>(j);
    fprintf(fp, "%d %d %d 0\n", t[0], t[1], t[2]);
  }
  return PLIV_write_memstream_whole(fp, &text, &text_len, fileNm, FuncName);
}

// Writes the triangles of SO that its parent also has, and the nodes they use, under the parent's
// numbers. SO must therefore share the parent's node numbering: the same t[0], t[1], t[2] index
// SO's nodes and are looked up in the parent's edge list. SO is not const because a missing Label
// is filled in and kept.
bool PLIV_FreeSurfer_WritePatch(const char *fileNm, PLIV_SurfaceObject *SO, const char *firstLine,
                                const PLIV_SurfaceObject *SOparent) {
  static const char FuncName[] = {"PLIV_FreeSurfer_WritePatch"};
  if (!fileNm || !SO || !SOparent || !SOparent->EL || !SO->NodeList || SOparent->N_Node < 1 ||
      (SO->N_FaceSet > 0 && !SO->FaceSetList)) {
    PLIV_SL_Err("NULL input params");
    return false;
  }
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(fileNm)) {
    PLIV_SL_Err("Output file exists, will not overwrite");
    return false;
  }
  // Our own mask and count of written triangles: with the patch's, a skipped triangle leaves a file the reader refuses.
  // The nodes the patch's triangles use, and the parent triangle of each.
  std::vector<unsigned char> used(static_cast<size_t>(SO->N_Node), 0);
  std::vector<int> parent_tri(static_cast<size_t>(SO->N_FaceSet), -1);
  int n_written = 0;
  for (int j = 0; j < SO->N_FaceSet; ++j) {
    const int *t = SO->FaceSetList + 3 * static_cast<size_t>(j);
    for (int k = 0; k < 3; ++k)
      if (t[k] < 0 || t[k] >= SO->N_Node) {
        PLIV_SL_Crit("Failed in PLIV_MaskOfNodesInPatch");
        return false;
      }
    const int pt = PLIV_whichTri(SOparent->EL, t[0], t[1], t[2], 0, false);
    parent_tri[static_cast<size_t>(j)] = pt;
    if (pt < 0) {
      PLIV_SL_Warn("Parent surface does not contain triangle in patch!\nTriangle skipped.");
      // A skipped triangle marks no nodes, so nodes that occur in such triangles alone are left
      // out of the file and of its count.
      continue;
    }
    ++n_written;
    for (int k = 0; k < 3; ++k) used[static_cast<size_t>(t[k])] = 1;
  }
  char *text = nullptr;
  size_t text_len = 0;
  FILE *fp = open_memstream(&text, &text_len);
  if (!fp) {
    PLIV_SL_Err("Failed to open file for writing.\nCheck permissions.");
    return false;
  }
  // Written as it stands, unlike in PLIV_FS_Write: it needs its own # and the word patch for the
  // text reader to see a patch.
  if (firstLine) {
    fprintf(fp, "%s\n", firstLine);
  } else {
    if (!SO->Label) {
      SO->Label = PLIV_SurfaceFileName(SO, false);
      if (!SO->Label) SO->Label = PLIV_copy_string("Ein_Lousy_Label");
    }
    fprintf(fp, "#!ascii version of patch %s\n", SO->Label);
  }
  int n_used = 0;
  for (unsigned char u : used) n_used += u;
  fprintf(fp, "%d %d\n", n_used, n_written);
  for (int i = 0; i < SO->N_Node; ++i) {
    if (!used[static_cast<size_t>(i)]) continue;
    const float *p = SO->NodeList + 3 * static_cast<size_t>(i);
    // Each record starts with the node's number. As just the nodes of written triangles are
    // listed, the largest listed number equals the largest one named by a triangle, which
    // satisfies the K and M test in read_patch_records.
    fprintf(fp, "%d\n%f\t%f\t%f\n", i, static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
  }
  for (int j = 0; j < SO->N_FaceSet; ++j) {
    if (parent_tri[static_cast<size_t>(j)] < 0) continue;
    const int *t = SO->FaceSetList + 3 * static_cast<size_t>(j);
    // The parent's triangle index comes first, where the patch reader takes FaceSetIndexInParent
    // from.
    fprintf(fp, "%d\n%d\t%d\t%d\n", parent_tri[static_cast<size_t>(j)], t[0], t[1], t[2]);
  }
  return PLIV_write_memstream_whole(fp, &text, &text_len, fileNm, FuncName);
}
