/*
 * Reads a BrainVoyager surface by loading the whole file into memory and walking it as a sequence
 * of 4-byte words. The header is decoded in both byte orders to choose one, and the counts are
 * checked against the file size before any array is allocated. Positions are then copied, normals
 * and neighbour lists stepped over, and triangles checked against the node count. Hidden nodes may
 * finally cost the mesh some triangles. A failed read can leave partly filled arrays in the
 * surface, which stay the caller's to release.
 */
#include "surface/formats/brainvoyager_surfaces.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/formats/mesh_file_reads.h"
#include "surface/geometry/surface_patches.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

constexpr float kMaxVersion = 500000.0f;
// Header, node arrays (x, y, z, normals, colours), the eight ignored
// values and one neighbour count per node: 28 + 12N + 12N + 32 + 4N + 4N.
constexpr long long kFixedBytes = 60;
// Position 12, normal 12, colour 4 and neighbour count 4 bytes. The neighbour entries themselves
// are left out, since their number is unknown until the lists are walked.
constexpr long long kBytesPerNode = 32;

// The 4-byte words of the file in the chosen byte order.
class Words4 {
 public:
  // Keeps a reference to the bytes, so the string must outlive the reader. Neither word() nor
  // skip() checks the end; callers compare with left() or the file size first. Running past the
  // end would also make the unsigned subtraction in left() wrap to a huge value.
  Words4(const std::string &bytes, bool swap) : b_(bytes), swap_(swap) {}
  size_t left() const { return (b_.size() - pos_) / 4; }
  uint32_t word() {
    const auto *p = reinterpret_cast<const unsigned char *>(b_.data() + pos_);
    pos_ += 4;
    // Putting the value together byte by byte gives the same little-endian result on any host and
    // needs no alignment; the swap then yields the big-endian reading.
    uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (swap_) u = __builtin_bswap32(u);
    return u;
  }
  int32_t i() {
    const uint32_t u = word();
    int32_t v;
    // Copying the bits reinterprets the word without breaking the aliasing rules.
    std::memcpy(&v, &u, 4);
    return v;
  }
  float f() {
    const uint32_t u = word();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  void skip(size_t n_words) { pos_ += 4 * n_words; }

 private:
  const std::string &b_;
  bool swap_;
  size_t pos_ = 0;
};

struct Header {
  float version;
  int32_t n, f;
};

// Reads four words, so the caller must have made sure of the length. The second word is stepped
// over.
Header header_of(const std::string &bytes, bool swap) {
  Words4 w(bytes, swap);
  Header h;
  h.version = w.f();
  (void)w.word();
  h.n = w.i();
  h.f = w.i();
  return h;
}

// A NaN version fails both comparisons and so counts as implausible.
bool plausible(const Header &h) { return h.version >= 0.0f && h.version <= kMaxVersion && h.n >= 0 && h.f >= 0; }

// True when a file of `size` bytes can hold the arrays the counts call for.
bool fits(const Header &h, size_t size) {
  // Done in 64 bits, because 32 times a large node count overflows an int. For 10 nodes and 16
  // triangles the least size is 60 + 320 + 192 = 572 bytes. It is a lower bound, so the neighbour
  // lists and the triangles after them need checks of their own.
  return kFixedBytes + kBytesPerNode * static_cast<long long>(h.n) + 12LL * h.f <= static_cast<long long>(size);
}

}  // namespace

namespace {

bool read_body(const char *FuncName, const char *f_name, PLIV_SurfaceObject *SO, int debug, int hide) {
  if (!PLIV_filexists(f_name)) {
    std::fprintf(stderr, "Error %s: File %s does not exist or cannot be read.\n", FuncName, f_name);
    return false;
  }
  if (debug >= 2) std::fprintf(stderr, "%s: File %s exists and will be read.\n", FuncName, f_name);
  std::string bytes;
  if (!PLIV_read_mesh_file(FuncName, f_name, bytes, "Failed to open file for reading.\n")) return false;
  SO->N_Node = SO->N_FaceSet = 0;
  if (bytes.size() < 28) {
    PLIV_SL_Err("File %s holds %zu bytes, too few for a BrainVoyager header.", f_name, bytes.size());
    return false;
  }
  // Little-endian unless the header is implausible that way.
  const Header le = header_of(bytes, false), be = header_of(bytes, true);
  // A big-endian count of 1000 has the bytes 00 00 03 E8, which read as little-endian give
  // 0xE8030000, a negative number, so the other order is taken. That second header has not been
  // tested yet; the checks below do so.
  const bool swap = !plausible(le);
  const Header h = swap ? be : le;
  SO->N_Node = h.n;
  SO->N_FaceSet = h.f;
  // NaN needs its own test because it compares false with both limits.
  if (h.version < 0.0f || h.version > kMaxVersion || std::isnan(h.version)) {
    PLIV_SL_Err("Version number < 0 || > 500000 \nSeems like bad news to me, quitting...");
    return false;
  }
  if (h.n < 0 || h.f < 0) {
    PLIV_SL_Err("Negative values for N_Node and N_FaceSet.");
    return false;
  }
  // A truncated file is refused here, never read into a partly zero surface: the short-read warnings
  // of the node and colour arrays ("Failed to read all node X info" ...) cannot arise after it.
  if (!fits(h, bytes.size())) {
    PLIV_SL_Err("File %s is truncated: %zu bytes cannot hold %d nodes and %d triangles.", f_name, bytes.size(), h.n,
                h.f);
    return false;
  }
  const size_t N = static_cast<size_t>(h.n), F = static_cast<size_t>(h.f);
  Words4 w(bytes, swap);
  // Steps over the seven header words, the same 28 bytes required above.
  w.skip(4 + 3);
  SO->NodeDim = SO->FaceSetDim = 3;
  // The extra element keeps the request above zero bytes, so a null result means lack of memory
  // even when a count is 0.
  SO->NodeList = static_cast<float *>(std::calloc(3 * N + 1, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::calloc(3 * F + 1, sizeof(int)));
  if (!SO->NodeList || !SO->FaceSetList) {
    PLIV_SL_Crit("Failed to allocate.");
    return false;
  }
  // The file stores all x, then all y, then all z, while NodeList is interleaved: for two nodes,
  // x0 x1 y0 y1 z0 z1 becomes x0 y0 z0 x1 y1 z1.
  for (int a = 0; a < 3; ++a)
    for (size_t n = 0; n < N; ++n) SO->NodeList[3 * n + a] = w.f();
  // Passes the normals, three words per node, and the eight ignored words, which brings the reader
  // to the colours.
  w.skip(3 * N + 8);
  std::vector<unsigned char> visible(N);
  size_t V = 0;
  for (size_t n = 0; n < N; ++n) {
    // The sign of the colour word marks a hidden node; V counts the visible ones.
    visible[n] = w.i() >= 0;
    V += visible[n];
  }
  // The lists vary in length, so the triangles can be found only by stepping through every one of
  // them. The size check did not cover their entries, hence the test before each count is read.
  for (size_t n = 0; n < N; ++n) {
    if (w.left() < 1) {
      PLIV_SL_Err("File %s is truncated in the neighbour list of node %zu.", f_name, n);
      return false;
    }
    const int32_t k = w.i();
    // The sign is tested first, since a negative count cast to size_t would become huge.
    if (k < 0 || static_cast<size_t>(k) > w.left()) {
      PLIV_SL_Err("File %s: node %zu has a neighbour count of %d, %s.", f_name, n, k,
                  k < 0 ? "a negative count" : "past the end of the file");
      return false;
    }
    w.skip(static_cast<size_t>(k));
  }
  if (w.left() < 3 * F) {
    std::fprintf(stderr, "Error %s: Failed to read all faceset info.\nRead %zu values, expected %zu\n", FuncName,
                 w.left(), 3 * F);
    std::fprintf(stderr, "Error %s: File %s is truncated.\n", FuncName, f_name);
    return false;
  }
  for (size_t k = 0; k < 3 * F; ++k) {
    const int32_t v = w.i();
    // Later code uses these values as indices into the nodes. In a file with no nodes, any
    // triangle is refused here.
    if (v < 0 || static_cast<size_t>(v) >= N) {
      PLIV_SL_Err("Triangle %zu of %s names node %d, outside 0..%d.", k / 3, f_name, v, h.n - 1);
      return false;
    }
    SO->FaceSetList[k] = v;
  }
  if (hide && V < N) {
    std::fprintf(stderr, "%s: %zu nodes have negative colors \nand have been removed from mesh %s\n", FuncName, N - V,
                 f_name);
    // Keep the triangles whose three nodes are all visible, in their order.
    PLIV_MemberFaceSetsRecord *MF =
        PLIV_MemberFaceSets(static_cast<int>(N), SO->FaceSetList, static_cast<int>(F), 3, nullptr);
    if (!MF || !MF->NodeMemberOfFaceSet) {
      PLIV_Free_MemberFaceSets(MF);
      PLIV_SL_Crit("Failed to create Memb FaceSets!");
      return false;
    }
    std::vector<int> shown;
    shown.reserve(V);
    for (size_t n = 0; n < N; ++n)
      if (visible[n]) shown.push_back(static_cast<int>(n));
    PLIV_PATCH *patch = PLIV_getPatch(shown.data(), static_cast<int>(V), static_cast<int>(N), SO->FaceSetList,
                                      static_cast<int>(F), MF, 3, 0, 0);
    PLIV_Free_MemberFaceSets(MF);
    if (!patch) {
      // Not fatal: the full triangle list stays in place and the read still succeeds.
      PLIV_SL_Err("Failed to create patch, proceeding but mesh might be a mess.");
    } else {
      std::free(SO->FaceSetList);
      // The surface takes over the patch's array. The patch's pointer must be nulled before
      // PLIV_freePatch, or the array now in use could be freed with it. N_Node and NodeList are
      // unchanged, so node numbers keep their meaning.
      SO->FaceSetList = patch->FaceSetList;
      SO->N_FaceSet = patch->N_FaceSet;
      patch->FaceSetList = nullptr;
      PLIV_freePatch(patch);
    }
    if (debug > 0 && std::strstr(f_name, "FLAT")) {
      PLIV_S_Note(
          "\n****************************************************************\n"
          "Viewing BrainVoyager's Flat Maps:\n---------------------------------\n"
          "BV, it seems, shows both flattened cortical surfaces\nusing the same mesh. Each side of the flat surface \n"
          "represents another hemisphere.\nPLIV, which by default displays both backward and forward facing\n"
          "triangles, will display both sides simultaneously. To look at\neach side separately, set 'Backface "
          "Culling' to \n'cull the FrontFace'. Backface Culling modes are toggled\nwith the 'B' button. Read PLIV's "
          "GUI help 'ctrl+h' for reminder.\n****************************************************************\n\n");
    }
  }
  SO->FileType = PLIV_BRAIN_VOYAGER;
  SO->FileFormat = PLIV_BINARY;
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  // The old name strings are released before the new ones from PLIV_StripPath take their place;
  // this happens only once the read has succeeded.
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  return true;
}

}  // namespace

// Wraps the reader so that any failure ends with one message naming the file, after the specific
// one. Null arguments return false silently.
bool PLIV_BrainVoyager_Read(const char *f_name, PLIV_SurfaceObject *SO, int debug, int hide) {
  static const char FuncName[] = {"PLIV_BrainVoyager_Read"};
  if (!f_name || !SO) return false;
  if (read_body(FuncName, f_name, SO, debug, hide)) return true;
  std::fprintf(stderr, "Error %s: %s could not be read as a BrainVoyager surface.\n", FuncName, f_name);
  return false;
}
