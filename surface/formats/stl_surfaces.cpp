/*
 * Reads STL triangle files, ASCII or little-endian binary, into a surface object and writes such
 * an object back out. Reading loads the whole file, picks the format from its size and first
 * bytes, and collects facet normals and corners into two flat vectors. A shared last step turns
 * these into nodes, triangles and normals, joining corners at the same position. Writing checks
 * the surface before any file is opened, computes normals if facet normals are absent, then sends
 * one triangle after another through a temporary name. The byte helpers at the top serve both
 * directions, so the files come out the same on hosts of either byte order.
 */
#include "surface/formats/stl_surfaces.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "runtime/whole_file_read.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"

namespace {

// Bytes of the binary header, of the count and of one triangle record.
constexpr size_t kHeaderBytes = 80;
// Twelve 4-byte floats (the normal, then three corners) and two trailing bytes: 48 + 2. The reader
// skips the trailing two, the writer sets them to zero.
constexpr size_t kRecordBytes = 50;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Built from shifts rather than a cast, so neither the host's byte order nor the alignment of p
// matters. Bytes 12, 1, 0, 0 give 12 + 256 = 268.
uint32_t little_endian_word(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

float little_endian_float(const unsigned char *p) {
  const uint32_t u = little_endian_word(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The result of fwrite is not looked at here; the stream keeps its error flag, which
// PLIV_STL_Write tests once before closing.
void put_little_endian_float(std::FILE *fp, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  std::fwrite(b, 1, 4, fp);
}

// The white-space separated words of a text, walked one by one.
class Words {
 public:
  // Holds a view, not a copy: the text must outlive this object and the words it hands out.
  explicit Words(std::string_view text) : text_(text) {}
  // On false, w keeps its former value. A zero byte ends a word just as a blank does, and one
  // standing where a word would start yields an empty word with a true result.
  bool next(std::string_view &w) {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != '\0') ++pos_;
    w = text_.substr(start, pos_ - start);
    // Stepping over the zero byte is what moves the walk on. Without it the next call would start
    // on the same byte and return empty words without end.
    if (pos_ < text_.size() && text_[pos_] == '\0') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A word as a finite number.
bool to_float(std::string_view w, float &v) {
  // strtod needs a terminated string, and a view into the file's text has no terminator of its
  // own.
  std::string s(w);
  errno = 0;
  char *end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  // The empty test is needed because strtod on "" stops at the end of the string, which looks like
  // a full match. The end test refuses words with a tail, such as "1.5x"; ERANGE refuses "1e999".
  if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(d)) return false;
  v = static_cast<float>(d);
  return true;
}

void set_name(PLIV_SurfaceObject *SO, const char *f_name) {
  // The name is split before the old parts are freed, so f_name may point into them. The surface
  // then owns the new parts, which the next call frees.
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
}

// The key of a corner's position: its three coordinates' bits, with -0
// taken as 0 so that the same point written either way is one node.
struct CornerKey {
  uint32_t b[3];
  // Comparing bits rather than floats lets a NaN corner from a binary file equal itself, which a
  // map key must do. It also means that corners differing in the last bit stay separate nodes.
  bool operator==(const CornerKey &o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
};
struct CornerKeyHash {
  size_t operator()(const CornerKey &k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : k.b) h = (h ^ v) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
CornerKey key_of(const float *p) {
  CornerKey k{};
  for (int c = 0; c < 3; ++c) {
    // -0.0f == 0.0f holds, so both signs are stored with the bits of +0. ASCII files can contain
    // both, since "%f" prints a tiny negative value as -0.000000.
    const float v = p[c] == 0.0f ? 0.0f : p[c];
    std::memcpy(&k.b[c], &v, 4);
  }
  return k;
}

// Moves the facets into the surface.  Corners at the same position become
// one node (numbered in order of first appearance), so neighbouring facets
// share their edges as in the mesh the file was made from; a node's normal
// is the mean direction of the normals of its facets.  False when memory
// runs out.
bool fill_surface(PLIV_SurfaceObject *SO, const std::vector<float> &normals, const std::vector<float> &corners) {
  // Expects three normal values and nine corner values per facet. Both readers stop at INT32_MAX /
  // 9 = 238609294 facets, so even 9 x nt fits an int and the casts below lose nothing.
  const size_t nt = normals.size() / 3;
  std::unordered_map<CornerKey, int, CornerKeyHash> node_of;
  node_of.reserve(nt * 3 / 2 + 1);
  std::vector<int> triangles(3 * nt);
  std::vector<float> nodes;
  nodes.reserve(corners.size() / 2 + 3);
  for (size_t c = 0; c < 3 * nt; ++c) {
    const float *p = corners.data() + 3 * c;
    // The index offered is the next free one; emplace ignores it when the position is known and
    // returns the stored entry. Corners A B C and C B D give triangles 0 1 2 and 2 1 3 over four
    // nodes.
    const auto got = node_of.emplace(key_of(p), static_cast<int>(nodes.size() / 3));
    if (got.second) nodes.insert(nodes.end(), p, p + 3);
    triangles[c] = got.first->second;
  }
  const size_t nn = nodes.size() / 3;
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_FaceSet = static_cast<int>(nt);
  SO->N_Node = static_cast<int>(nn);
  // The + 1 keeps a request from being zero bytes, for which calloc may return null and look like
  // a failure. Old pointers are overwritten, not freed, so the surface must arrive without lists.
  // After a failure the lists that were obtained stay in it for the caller to release.
  SO->NodeList = static_cast<float *>(std::calloc(3 * nn + 1, sizeof(float)));
  SO->NodeNormList = static_cast<float *>(std::calloc(3 * nn + 1, sizeof(float)));
  SO->FaceNormList = static_cast<float *>(std::calloc(3 * nt + 1, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::calloc(3 * nt + 1, sizeof(int)));
  if (!SO->NodeList || !SO->NodeNormList || !SO->FaceNormList || !SO->FaceSetList) return false;
  if (nn > 0) std::memcpy(SO->NodeList, nodes.data(), nodes.size() * sizeof(float));
  if (nt > 0) {
    std::memcpy(SO->FaceNormList, normals.data(), normals.size() * sizeof(float));
    std::memcpy(SO->FaceSetList, triangles.data(), triangles.size() * sizeof(int));
  }
  std::vector<double> sum(3 * nn, 0.0);
  // Corner c belongs to facet c / 3: corner 7 adds normals[6..8] to its node. Each facet counts
  // with its normal as the file gives it, without weighting by area.
  for (size_t c = 0; c < 3 * nt; ++c)
    for (int k = 0; k < 3; ++k) sum[3 * static_cast<size_t>(triangles[c]) + k] += normals[3 * (c / 3) + k];
  for (size_t i = 0; i < nn; ++i) {
    const double len =
        std::sqrt(sum[3 * i] * sum[3 * i] + sum[3 * i + 1] * sum[3 * i + 1] + sum[3 * i + 2] * sum[3 * i + 2]);
    // Normals (1,0,0) and (0,1,0) sum to (1,1,0), of length 1.414, and give about (0.707, 0.707,
    // 0). Where normals cancel, are zero or are not finite, the node keeps the zeros from calloc.
    if (len > 0.0 && std::isfinite(len))
      for (int k = 0; k < 3; ++k) SO->NodeNormList[3 * i + k] = static_cast<float>(sum[3 * i + k] / len);
  }
  return true;
}

// The facets of an ASCII file.  False after a message naming the file.
// A missing word or number fails the read rather than becoming 0 and a
// count of errors: a partly zero surface is never returned as read.
bool parse_ascii(const char *FuncName, const char *f_name, std::string_view text, std::vector<float> &normals,
                 std::vector<float> &corners) {
  Words words(text);
  std::string_view w;
  bool solid = false;
  // Words ahead of "solid" are skipped. The match is on a whole word, so text holding it just as
  // part of a longer word ends in the message below, although the caller's search accepted it.
  while (words.next(w)) {
    if (w == "solid") {
      solid = true;
      break;
    }
  }
  if (!solid) {
    PLR_Err("File %s: no \"solid\" keyword.", f_name);
    return false;
  }
  // Words of the name run up to the first facet or the end of the solid.
  bool have = words.next(w);
  while (have && w != "facet" && w != "endsolid") have = words.next(w);
  // Both helpers read into the shared w. The facet number in their messages counts from 0 and is
  // the facet being read, as normals grows only after a complete facet.
  auto expect = [&](const char *key) {
    if (words.next(w) && w == key) return true;
    PLR_Err("File %s: facet %zu: expected \"%s\", found \"%.*s\".", f_name, normals.size() / 3, key,
                static_cast<int>(w.size()), w.data());
    return false;
  };
  // Values are appended as they are read, so a failure can leave part of a triangle in out. That
  // does no harm because the caller then gives up the whole read.
  auto numbers = [&](std::vector<float> &out, const char *what) {
    for (int k = 0; k < 3; ++k) {
      float v = 0;
      if (!words.next(w) || !to_float(w, v)) {
        PLR_Err("File %s: facet %zu: %s value \"%.*s\" is not a number.", f_name, normals.size() / 3, what,
                    static_cast<int>(w.size()), w.data());
        return false;
      }
      out.push_back(v);
    }
    return true;
  };
  while (have && w == "facet") {
    if (normals.size() / 3 >= static_cast<size_t>(INT32_MAX / 9)) {
      PLR_Err("File %s: too many facets.", f_name);
      return false;
    }
    if (!expect("normal")) return false;
    // Kept aside until "endfacet" has been seen, so that normals.size() / 3 remains the count of
    // complete facets used by the limit and the messages.
    std::vector<float> n;
    if (!numbers(n, "normal")) return false;
    if (!expect("outer") || !expect("loop")) return false;
    for (int c = 0; c < 3; ++c)
      if (!expect("vertex") || !numbers(corners, "vertex")) return false;
    if (!expect("endloop") || !expect("endfacet")) return false;
    normals.insert(normals.end(), n.begin(), n.end());
    have = words.next(w);
  }
  // Reading ends at the first "endsolid"; what follows it is ignored. A solid without facets
  // passes here and is refused by PLIV_STL_Read.
  if (!have || w != "endsolid") {
    PLR_Err("File %s: facet %zu: expected \"facet\" or \"endsolid\"%s.", f_name, normals.size() / 3,
                have ? "" : " before the end of the file");
    return false;
  }
  return true;
}

}  // namespace

// Up to the format decision the surface is untouched. After that the name, type and format are set
// before the facets are parsed, so a failed read can leave them changed.
bool PLIV_STL_Read(const char *f_name, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_STL_Read"};
  if (!f_name || !SO) {
    PLR_Err("NULL input");
    return false;
  }
  std::string text, why;
  if (!ORNU_read_whole_file(f_name, text, why)) {
    if (ORNU_regular_file_problem(f_name).empty()) {  // it opens, but its bytes cannot be read
      PLIV_SL_Err("Failed to read file %s", f_name);
      return false;
    }
    std::fprintf(stderr, "Error %s: Failed to find/read %s.\n(%s: it %s)\n", FuncName, f_name, f_name, why.c_str());
    return false;
  }
  const auto *b = reinterpret_cast<const unsigned char *>(text.data());
  // Exact size is binary despite "solid" in the header: our writer puts the label there, else its own file fails.
  // Without "solid" a file is binary when its records are all there (bytes after them are not read).
  uint32_t count = 0;
  // Zero marks a file too short to hold a header and a count; otherwise the size is at least 84. A
  // count of 12 gives 84 + 600 = 684.
  size_t binary_size = 0;
  if (text.size() >= kHeaderBytes + 4) {
    count = little_endian_word(b + kHeaderBytes);
    binary_size = kHeaderBytes + 4 + kRecordBytes * static_cast<size_t>(count);
  }
  const std::string_view head(text.data(), std::min(text.size(), kHeaderBytes));
  const size_t solid_at = head.find("solid");
  // With a count of 12, a file of 684 bytes is binary whatever its header says. One of 700 bytes
  // is binary only if "solid" is absent from the first 80, and one of 600 bytes without "solid" is
  // refused as truncated.
  const bool binary = binary_size > 0 &&
                      (text.size() == binary_size || (solid_at == std::string_view::npos && text.size() > binary_size));
  if (!binary && solid_at == std::string_view::npos) {
    if (text.size() < kHeaderBytes + 4) {
      PLR_Err("File %s: %zu bytes, too short for a binary STL file and without \"solid\".", f_name, text.size());
    } else {
      PLR_Err("File %s: binary STL of %u triangles needs %zu bytes but holds %zu (truncated or not STL).", f_name,
                  count, kHeaderBytes + 4 + kRecordBytes * static_cast<size_t>(count), text.size());
    }
    return false;
  }
  set_name(SO, f_name);
  SO->FileType = PLIV_STL;
  std::vector<float> normals, corners;
  if (binary) {
    SO->FileFormat = PLIV_BINARY_LE;
    if (count > static_cast<uint32_t>(INT32_MAX / 9)) {
      PLR_Err("File %s: %u triangles are more than a surface can hold.", f_name, count);
      return false;
    }
    // The file is already known to hold all count records, so these reservations of 48 bytes per
    // triangle stay below the size of the text in memory.
    normals.reserve(3 * static_cast<size_t>(count));
    corners.reserve(9 * static_cast<size_t>(count));
    // The third record (t = 2) starts at byte 84 + 100 = 184, with its normal there and its
    // corners from byte 196.
    const unsigned char *p = b + kHeaderBytes + 4;
    for (uint32_t t = 0; t < count; ++t, p += kRecordBytes) {
      for (int k = 0; k < 3; ++k) normals.push_back(little_endian_float(p + 4 * k));
      for (int k = 0; k < 9; ++k) corners.push_back(little_endian_float(p + 12 + 4 * k));
    }
  } else {
    SO->FileFormat = PLIV_ASCII;
    // An offset of 0 to 3 passes without a word; a later one just warns, and parse_ascii decides
    // whether the text holds up.
    if (solid_at >= 4)
      PLR_Warn("term solid found but far from beginning of line...Still assuming it is ascii format");
    if (!parse_ascii(FuncName, f_name, text, normals, corners)) return false;
  }
  // Catches a binary file with a count of 0 as well as an ASCII solid without facets.
  if (normals.empty()) {
    PLR_Err("File %s holds no facets: there is no surface to read.", f_name);
    return false;
  }
  if (!fill_surface(SO, normals, corners)) {
    PLR_Err("Failed to allocate for FaceSetList or NodeList...\n");
    return false;
  }
  return true;
}

// May change the surface: when facet normals are absent, the node normals are replaced along with
// them.
bool PLIV_STL_Write(const char *f_name, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_STL_Write"};
  if (!f_name) {
    std::fprintf(stderr, "Error %s: NULL filename\n", FuncName);
    return false;
  }
  if (!SO || !SO->NodeList || (SO->N_FaceSet > 0 && !SO->FaceSetList)) {
    PLR_Err("NULL input");
    return false;
  }
  char *name_p = PLIV_Extension(f_name, ".stl", 0);
  const std::string name = name_p ? name_p : "";
  std::free(name_p);
  // Tested on the name with its ending, since that is the file that would be replaced.
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(name.c_str())) {
    std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, name.c_str());
    return false;
  }
  if (SO->NodeDim != 3) {
    std::fprintf(stderr, "Error %s: SO->NodeDim != 3.\n", FuncName);
    return false;
  }
  if (SO->FaceSetDim != 3) {
    std::fprintf(stderr, "Error %s: Must have NodeDim and FaceSetDim = 3.\n", FuncName);
    return false;
  }
  const bool binary = SO->FileFormat == PLIV_BINARY || SO->FileFormat == PLIV_BINARY_LE;
  if (SO->FileFormat == PLIV_BINARY_BE) {
    PLR_Err("BINARY_BE not supported");
    return false;
  }
  // The index is a long long because 3 x N_FaceSet can exceed an int. The check must precede the
  // normals and the output, which use these numbers to index NodeList; entry 7 is reported as
  // triangle 2.
  for (long long k = 0; k < 3LL * SO->N_FaceSet; ++k) {
    if (SO->FaceSetList[k] < 0 || SO->FaceSetList[k] >= SO->N_Node) {
      PLR_Err("Triangle %lld names node %d, outside 0..%d: %s not written.", k / 3, SO->FaceSetList[k],
                  SO->N_Node - 1, name.c_str());
      return false;
    }
  }
  if (!SO->FaceNormList) {
    std::free(SO->NodeNormList);
    PLIV_SurfNorm_set_warned(1);
    const PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
    // The old node normals were freed above, so both names are pointed at the new list together.
    // They share one block of memory, which must be freed once.
    SO->NodeNormList = SO->glar_NodeNormList = r.NodeNormList;
    SO->FaceNormList = SO->glar_FaceNormList = r.FaceNormList;
  }
  return PLIV_write_replacing(name, ".stl", FuncName, [&](const std::string &tmp) {
    // Binary output needs "wb": where text mode translates line ends, extra bytes would break the
    // exact size of 84 + 50 x count by which PLIV_STL_Read knows the file.
    std::FILE *fp = std::fopen(tmp.c_str(), binary ? "wb" : "w");
    if (!fp) {
      PLR_Err("Failed to open %s for writing", name.c_str());
      return false;
    }
    const char *label = SO->Label ? SO->Label : "(nil)";
    const float *nl = SO->NodeList;
    if (binary) {
      char head[kHeaderBytes];
      std::memset(head, ' ', sizeof head);
      char text[60];
      const int len = std::snprintf(text, sizeof text, "SO Label: %s, Written by PLIV", label);
      // snprintf returns the length before cutting: a label of 100 characters gives 127, of which
      // text holds 59. The min keeps the copy inside text and leaves out its terminator, so blanks
      // follow the words.
      std::memcpy(head, text, std::min<size_t>(len < 0 ? 0 : static_cast<size_t>(len), 59));
      head[kHeaderBytes - 1] = '\0';
      std::fwrite(head, 1, sizeof head, fp);
      const uint32_t n = static_cast<uint32_t>(SO->N_FaceSet);
      const unsigned char nb[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
      std::fwrite(nb, 1, 4, fp);
      for (int t = 0; t < SO->N_FaceSet; ++t) {
        for (int k = 0; k < 3; ++k) put_little_endian_float(fp, SO->FaceNormList[3 * static_cast<size_t>(t) + k]);
        for (int c = 0; c < 3; ++c) {
          const size_t node = static_cast<size_t>(SO->FaceSetList[3 * static_cast<size_t>(t) + c]);
          for (int k = 0; k < 3; ++k) put_little_endian_float(fp, nl[3 * node + k]);
        }
        const unsigned char zero[2] = {0, 0};
        std::fwrite(zero, 1, 2, fp);
      }
    } else {
      std::fprintf(fp, "solid %s\n", label);
      for (int t = 0; t < SO->N_FaceSet; ++t) {
        const float *fn = SO->FaceNormList + 3 * static_cast<size_t>(t);
        const int *tri = SO->FaceSetList + 3 * static_cast<size_t>(t);
        // "%f" keeps six decimals, so coordinates 0.0000001 and 0.0000004 both become 0.000000,
        // and nodes that differ by no more than this are joined when the file is read again. The
        // binary form keeps the exact bits.
        std::fprintf(fp, "facet normal %f %f %f\n", static_cast<double>(fn[0]), static_cast<double>(fn[1]),
                     static_cast<double>(fn[2]));
        std::fprintf(fp, "   outer loop\n");
        for (int c = 0; c < 3; ++c) {
          const float *p = nl + 3 * static_cast<size_t>(tri[c]);
          std::fprintf(fp, "      vertex %f %f %f\n", static_cast<double>(p[0]), static_cast<double>(p[1]),
                       static_cast<double>(p[2]));
        }
        std::fprintf(fp, "   endloop\n");
        std::fprintf(fp, "endfacet\n");
      }
      std::fprintf(fp, "endsolid %s\n", label);
    }
    // The error flag has to be read while the stream is open. fclose writes out what is still
    // buffered and can fail by itself, for example on a full disk; it stands first in the
    // condition so that the file is closed even after an earlier error.
    const bool ok = !std::ferror(fp);
    if (std::fclose(fp) != 0 || !ok) {
      PLR_Err("Failed in writing %s", name.c_str());
      return false;
    }
    return true;
  });
}
