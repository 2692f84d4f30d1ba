/*
 * Reads SureFit coordinate, topology and parameter files into one PLIV_SureFitSurface record,
 * prints and frees that record, and writes a surface object back as coordinate and topology files.
 * Public readers hand their own name to a body function, which loads the whole text, checks the
 * header and the counts, and then fills arrays the record owns. The record carries state between
 * reads: the topology reader checks triangles against the N_Node and allzerocoord of an earlier
 * coordinate read, and the parameter reader looks at its caret_version. The coordinate file
 * therefore has to be read first for those checks to take effect.
 */
#include "surface/formats/surefit_surfaces.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "runtime/text_tools.h"
#include "surface/formats/surefit_text.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"

namespace {

// Bytes of the topology file searched for the header keys.
constexpr size_t kHeaderReach = 5000;
// Bytes after "EndHeader" searched for "tag-version".
constexpr size_t kTagReach = 500;

// Takes the destination as an array reference, so N comes from the field itself and a plain
// pointer does not compile. Longer text is cut and the result is zero-terminated: a 100-byte field
// keeps at most 99 characters.
template <size_t N>
void put_text(char (&dst)[N], std::string_view v) {
  const size_t n = v.size() < N - 1 ? v.size() : N - 1;
  std::memcpy(dst, v.data(), n);
  dst[n] = '\0';
}

// Header keys are matched as substrings of a word, so a key with other characters attached to it
// is still found.
bool contains(std::string_view w, std::string_view key) { return w.find(key) != std::string_view::npos; }

// A decimal number at text[pos] after leading blanks, ending at a blank,
// a zero byte or the end of the text; pos moves past it.  False, pos
// unchanged, when none stands there.
bool parse_number(const std::string &text, size_t &pos, double &v) {
  // The scan works on a copy of pos, so a failed parse leaves the caller where it was and another
  // interpretation can be tried from the same place. In "  12 40" from 0, p becomes 2 and e
  // becomes 4; v is 12 and pos ends at 4, ready for the 40.
  size_t p = pos;
  while (p < text.size() && PLIV_SF_is_blank(text[p])) ++p;
  if (p >= text.size()) return false;
  size_t e = p;
  while (e < text.size() && !PLIV_SF_is_blank(text[e]) && text[e] != '\0') ++e;
  // The whole word up to the next blank is handed over for conversion, not just a leading run of
  // digits.
  if (!PLIV_SF_to_double(std::string_view(text).substr(p, e - p), v)) return false;
  pos = e;
  return true;
}

// Turns a parsed double into an int without an out-of-range cast, which is undefined in C++. False
// leaves n untouched.
bool as_count(double v, int &n) {
  // The bounds lie one beyond the int range because truncation follows: 2147483647.5 passes and
  // becomes INT_MAX, while 2147483648 is refused. The negated form also refuses NaN, for which
  // both comparisons are false.
  if (!(v > INT_MIN - 1.0 && v < INT_MAX + 1.0)) return false;
  n = static_cast<int>(v);  // truncated toward zero
  return true;
}

// Moves words past the first word holding "BeginHeader"; false, with the
// message, when the file has none.
bool skip_past_begin_header(const char *FuncName, const char *f_name, PLIV_SF_Words &words) {
  // The words are consumed from the caller's own reader, so on success it stands just behind the
  // BeginHeader word and the caller's header loop carries on from there.
  std::string_view w;
  while (words.next(w))
    if (contains(w, "BeginHeader")) return true;
  std::fprintf(stderr,
               "Error %s: BeginHeader not found in %s.\nPerhaps you are using old versions of Caret/SureFit "
               "files.\n",
               FuncName, f_name);
  return false;
}

bool exists_message(const char *f_name) {
  if (PLIV_filexists(f_name)) return true;
  std::fprintf(stderr, "File %s does not exist or cannot be read.\n", f_name);
  return false;
}

// Value of a topology header key found at p, within the header ending at hend.
std::string_view header_value(std::string_view text, size_t p, size_t klen, size_t hend) {
  // The value starts directly behind the key, and e runs to the end of the line and then over the
  // blanks and zero bytes that follow it, without passing hend.
  const size_t q = p + klen;
  size_t e = q;
  while (e < hend && text[e] != '\n' && text[e] != '\f' && text[e] != '\r' && text[e] != '\0') ++e;
  while (e < hend && (PLIV_SF_is_blank(text[e]) || text[e] == '\0')) ++e;
  if (e <= q) return {};
  // The length e - q - 1 leaves out the last character passed, which is the newline when a single
  // newline separates the value from the next header line.
  std::string_view v = text.substr(q, e - q - 1);
  // Cutting to 99 characters is what lets the caller copy the value and its zero byte into a
  // 100-byte field with no check of its own.
  return v.substr(0, PLIV_SUREFIT_TEXT_SIZE - 1);
}

void free_neighbours(PLIV_SureFitSurface *SF) {
  if (SF->FN.FirstNeighb) PLIV_free2D(SF->FN.FirstNeighb, SF->FN.N_Node);
  std::free(SF->FN.N_Neighb);
  std::free(SF->FN.NodeId);
  SF->FN.FirstNeighb = nullptr;
  SF->FN.N_Neighb = SF->FN.NodeId = nullptr;
  if (SF->Specs_mat) PLIV_free2D(SF->Specs_mat, SF->N_Node_Specs);
  SF->Specs_mat = nullptr;
}

// Specs_mat and the neighbour arrays for n records.
bool allocate_specs(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF, int n) {
  // Must come before the counts are overwritten, since the old tables are released with the old
  // row counts.
  free_neighbours(SF);
  SF->N_Node_Specs = n;
  SF->FN.N_Node = n;
  SF->FN.N_Neighb_max = 0;
  // With n below 1 nothing is allocated, the pointers stay null and the test below fails. A file
  // that announces zero specifications is thus reported with the same message as an exhausted
  // memory.
  if (n >= 1) {
    SF->Specs_mat = static_cast<int **>(PLIV_allocate2D(n, 6, 4));
    SF->FN.FirstNeighb = static_cast<int **>(PLIV_allocate2D(n, PLIV_SUREFIT_NEIGHB_SLOTS, 4));
    // Zeroed counts mean that records not reached by an interrupted read have no neighbours, so
    // PLIV_Show_SureFit loops over none of their slots.
    SF->FN.N_Neighb = static_cast<int *>(std::calloc(n, sizeof(int)));
    SF->FN.NodeId = static_cast<int *>(std::calloc(n, sizeof(int)));
  }
  if (!SF->Specs_mat || !SF->FN.FirstNeighb || !SF->FN.N_Neighb || !SF->FN.NodeId) {
    std::fprintf(stderr,
                 "Error %s: Could not allocate space for SF->Specs_mat &/| SF->FN.FirstNeighb &/| "
                 "SF->FN.N_Neighb &/| SF->FN.NodeId.\n(file %s)\n",
                 FuncName, f_name);
    // A count is reset when its table is missing, so no row count describes a null table. Whatever
    // was allocated stays in the record and is released with it.
    if (!SF->Specs_mat) SF->N_Node_Specs = 0;
    if (!SF->FN.FirstNeighb) SF->FN.N_Node = 0;
    return false;
  }
  return true;
}

// Stores the neighbour count of record i; false after a message when it
// is negative or above 99.
bool set_neighbour_count(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF, int i, int node, int k) {
  // The node number is stored before the count is judged, so it is set even for a refused record.
  SF->FN.NodeId[i] = node;
  if (k < 0) {
    std::fprintf(stderr, "Error %s: Node %d of %s has a negative neighbor count (%d).\n", FuncName, node, f_name, k);
    return false;
  }
  SF->FN.N_Neighb[i] = k;
  // One of the 100 slots is kept for the closing -1, so 99 neighbours pass and 100 are refused.
  // The callers use the stored count as the loop limit for a row of FirstNeighb, which makes this
  // test their bounds check.
  if (k > PLIV_SUREFIT_NEIGHB_SLOTS - 1) {
    std::fprintf(stderr, "Error %s: %s: Node %d has more neighbors (%d) than the maximum allowed (%d)\n", FuncName,
                 f_name, node, k, PLIV_SUREFIT_NEIGHB_SLOTS - 1);
    // Resets the count so that it does not exceed the row that later loops over FirstNeighb would
    // walk.
    SF->FN.N_Neighb[i] = 0;
    return false;
  }
  if (k > SF->FN.N_Neighb_max) SF->FN.N_Neighb_max = k;
  return true;
}

// Checks the triangle indices against the coordinate read (when there was
// one) and removes the triangles that use an all-zero node.
bool settle_triangles(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF) {
  // Without a coordinate read there is nothing to compare with, and the triangles are accepted as
  // they are.
  if (SF->N_Node <= 0 || !SF->allzerocoord) return true;
  // Every index is checked before the removal pass, because that pass uses the indices to address
  // allzerocoord. The counter is 64-bit because three times the triangle count need not fit an
  // int.
  for (long long k = 0; k < 3LL * SF->N_FaceSet; ++k) {
    const int v = SF->FaceSetList[k];
    if (v < 0 || v >= SF->N_Node) {
      std::fprintf(stderr, "Error %s: Triangle %lld of %s names node %d, outside 0..%d.\n", FuncName, k / 3, f_name, v,
                   SF->N_Node - 1);
      return false;
    }
  }
  int removed = 0;
  int i = 0;
  // Removal overwrites the triangle with the last one and shortens the count, which costs one copy
  // but changes the triangle order. With 5 triangles and number 1 removed, number 4 moves to place
  // 1 and the count becomes 4. The array itself is not shrunk.
  while (i < SF->N_FaceSet) {
    int *t = SF->FaceSetList + 3 * static_cast<size_t>(i);
    if (SF->allzerocoord[t[0]] || SF->allzerocoord[t[1]] || SF->allzerocoord[t[2]]) {
      // Only the first removal is described; the total is printed after the loop. The index shown
      // is the place in the list at that moment.
      if (removed == 0) {
        PLIV_S_Note(
            "Triangle %d in %s has a node with all zero coords.\nTriangle removed from list.\n"
            "Similar messages will be muted.\n",
            i, f_name);
      }
      ++removed;
      --SF->N_FaceSet;
      const int *last = SF->FaceSetList + 3 * static_cast<size_t>(SF->N_FaceSet);
      t[0] = last[0];
      t[1] = last[1];
      t[2] = last[2];
    } else {
      // The index moves on only when the triangle is kept. After a removal the same place holds
      // the former last triangle, which has not been tested yet.
      ++i;
    }
  }
  if (removed) PLIV_S_Note("A total of %d triangles in %s with all zero coords were removed.\n", removed, f_name);
  return true;
}

}  // namespace

// Zeroed memory gives null pointers and empty texts, which the readers rely on when they free the
// old arrays before storing new ones.
PLIV_SureFitSurface *PLIV_New_SureFit(void) {
  auto *SF = static_cast<PLIV_SureFitSurface *>(std::calloc(1, sizeof(PLIV_SureFitSurface)));
  if (!SF) return nullptr;  // the caller reports it
  SF->caret_version = -1.0f;
  return SF;
}

namespace {
// Declared ahead because the public function calls it before its definition. The public function
// passes its own name down, and that name appears in the messages.
bool PLIV_SureFit_Read_Coord_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF);
}  // namespace

bool PLIV_SureFit_Read_Coord(const char *f_name, PLIV_SureFitSurface *SF) {
  static const char FuncName[] = {"PLIV_SureFit_Read_Coord"};
  return PLIV_SureFit_Read_Coord_body(FuncName, f_name, SF);
}

namespace {
bool PLIV_SureFit_Read_Coord_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF) {
  if (!f_name || !SF) return false;
  if (!exists_message(f_name)) return false;
  // The name is stored before the file is read, so it is set even when the read fails later on.
  put_text(SF->name_coord, f_name);
  std::string text;
  if (!PLIV_SF_read_file(f_name, text)) {
    PLIV_error_message(FuncName, "Could not open input file ", 0);
    return false;
  }
  PLIV_SF_Words words(text);
  if (!skip_past_begin_header(FuncName, f_name, words)) return false;
  std::string_view w;
  // Each known key takes the next word as its value, so a value containing blanks is kept only up
  // to the first one. Unknown words are skipped. If EndHeader never comes, the loop uses up the
  // text, the count stays 0 and the read ends at the test for too few nodes.
  while (words.next(w) && !contains(w, "EndHeader")) {
    std::string_view v;
    if (contains(w, "encoding")) {
      if (words.next(v)) put_text(SF->encoding_coord, v);
    } else if (contains(w, "configuration_id")) {
      if (words.next(v)) put_text(SF->configuration_id, v);
    } else if (contains(w, "coordframe_id")) {
      if (words.next(v)) put_text(SF->coordframe_id, v);
    } else if (contains(w, "caret-version") || contains(w, "Caret-Version")) {
      double d = 0;
      // A version that does not convert leaves caret_version as it was, which is -1 in a new
      // record.
      if (words.next(v) && PLIV_SF_to_double(v, d)) SF->caret_version = static_cast<float>(d);
    }
  }
  double d = 0;
  int n = 0;
  // A missing count, or a word that is not a number, leaves the count at 0.
  if (words.next(w) && PLIV_SF_to_double(w, d) && !as_count(d, n)) {
    std::fprintf(stderr, "Error %s: No node count after the header of %s.\n", FuncName, f_name);
    return false;
  }
  if (n <= 3) {
    PLIV_S_Err("%s: Too few nodes!", f_name);
    return false;
  }
  // Records are read into growing arrays first, so a false count cannot
  // ask for more memory than the file holds.
  std::vector<int> ids;
  std::vector<float> xyz;
  while (static_cast<int>(ids.size()) < n) {
    std::string_view f[4];
    int got = 0;
    while (got < 4 && words.next(f[got])) ++got;
    // A text that ends exactly between two records leaves the loop and is reported below as a
    // short file. One to three leftover words are a broken record and are reported as such here.
    if (got == 0) break;
    int id = 0;
    double c[3] = {0, 0, 0};
    bool ok = got == 4 && PLIV_SF_to_int(f[0], id);
    for (int k = 0; ok && k < 3; ++k) ok = PLIV_SF_to_double(f[k + 1], c[k]);
    if (!ok) {
      std::fprintf(stderr, "Error %s: Node record %zu of %s is not a node number and three coordinates.\n", FuncName,
                   ids.size(), f_name);
      return false;
    }
    ids.push_back(id);
    for (double v : c) xyz.push_back(static_cast<float>(v));
  }
  // Reading stops at n records, so this can only be equal to n or smaller. Text behind the last
  // expected record is ignored.
  const int nread = static_cast<int>(ids.size());
  if (nread < n) {
    const float *a = nread ? xyz.data() : nullptr;
    // Points at the last complete triplet: with 5 records read it starts at element 12.
    const float *b = nread ? xyz.data() + 3 * (nread - 1) : nullptr;
    std::fprintf(stderr,
                 "Error %s: %s: Expecting %d Nodes, read %d.\nFirst triplet: %f %f %f\nLast triplet: %f %f %f\n",
                 FuncName, f_name, n, nread, a ? a[0] : 0.0, a ? a[1] : 0.0, a ? a[2] : 0.0, b ? b[0] : 0.0,
                 b ? b[1] : 0.0, b ? b[2] : 0.0);
    return false;
  }
  // The old arrays are released only now that the new records have parsed completely, so a
  // malformed file leaves the coordinates of an earlier read in place.
  std::free(SF->NodeList);
  std::free(SF->NodeId);
  std::free(SF->allzerocoord);
  SF->N_Node = n;
  SF->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  SF->NodeId = static_cast<int *>(std::calloc(n, sizeof(int)));
  SF->allzerocoord = static_cast<unsigned char *>(std::calloc(n, 1));
  if (!SF->NodeList || !SF->NodeId || !SF->allzerocoord) {
    std::fprintf(stderr, "Error %s: Could not allocate space for NodeList &/| NodeId.\n", FuncName);
    return false;
  }
  std::memcpy(SF->NodeList, xyz.data(), xyz.size() * sizeof(float));
  // Records keep their file order. The triangle check addresses nodes by position, 0 to N_Node -
  // 1, and NodeId only keeps the number each record carried.
  std::memcpy(SF->NodeId, ids.data(), ids.size() * sizeof(int));
  for (int i = 0; i < n; ++i) {
    const float *p = SF->NodeList + 3 * static_cast<size_t>(i);
    // A node is flagged only when all three coordinates are tiny: (0, 0, 0.0000005) is flagged,
    // (0, 0, 0.001) is not. settle_triangles uses the flag to drop triangles touching such nodes.
    SF->allzerocoord[i] = std::fabs(static_cast<double>(p[0])) < 0.000001 &&
                          std::fabs(static_cast<double>(p[1])) < 0.000001 &&
                          std::fabs(static_cast<double>(p[2])) < 0.000001;
  }
  return true;
}
}  // namespace

namespace {
bool PLIV_SureFit_Read_Topo_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF);
}  // namespace

bool PLIV_SureFit_Read_Topo(const char *f_name, PLIV_SureFitSurface *SF) {
  static const char FuncName[] = {"PLIV_SureFit_Read_Topo"};
  return PLIV_SureFit_Read_Topo_body(FuncName, f_name, SF);
}

namespace {
bool PLIV_SureFit_Read_Topo_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF) {
  if (!f_name || !SF) return false;
  if (!exists_message(f_name)) return false;
  std::string text;
  if (!PLIV_SF_read_file(f_name, text) || text.empty()) {
    PLIV_SL_Err("%s: Failed to read file.", f_name);
    return false;
  }
  put_text(SF->name_topo, f_name);
  // Header keys are looked for only near the start, so a file of another kind is refused without a
  // search through its whole length.
  const size_t reach = text.size() < kHeaderReach ? text.size() : kHeaderReach;
  const size_t b = PLIV_SF_find_key(text, 0, reach, "BeginHeader", true);
  if (b == std::string::npos) {
    std::fprintf(stderr,
                 "Error %s: BeginHeader not found in %s.\nPerhaps you are using old versions of Caret/SureFit "
                 "files.\n",
                 FuncName, f_name);
    return false;
  }
  const size_t hb = b + std::strlen("BeginHeader");
  // The search starts behind BeginHeader, so an EndHeader standing before it does not count.
  const size_t e = PLIV_SF_find_key(text, hb, reach, "EndHeader", true);
  if (e == std::string::npos) {
    std::fprintf(stderr,
                 "Error %s: EndHeader not found in %s.\nPerhaps you are using old versions of Caret/SureFit "
                 "files.\n",
                 FuncName, f_name);
    return false;
  }
  const size_t he = e + std::strlen("EndHeader");
  // Pairs each key with its field in the record. These fields are PLIV_SUREFIT_TEXT_SIZE bytes
  // long, the size header_value cuts for; a smaller field added here would be overrun by the copy
  // below.
  struct {
    const char *key;
    char *dst;
  } keys[] = {{"encoding", SF->encoding_topo}, {"perimeter_id", SF->perimeter_id}, {"date", SF->date}};
  for (const auto &k : keys) {
    const size_t p = PLIV_SF_find_key(text, hb, he, k.key, true);
    // A key the header lacks leaves its field unchanged.
    if (p == std::string::npos) continue;
    const std::string_view v = header_value(text, p, std::strlen(k.key), he);
    std::memcpy(k.dst, v.data(), v.size());
    k.dst[v.size()] = '\0';
  }

  // What follows EndHeader decides the layout. A number is the count of node specifications;
  // anything else leaves pos in place, and the branch below looks for tag-version from the same
  // point.
  size_t pos = he;
  double d = 0;
  if (parse_number(text, pos, d)) {  // node specifications follow
    int n = 0;
    if (!as_count(d, n)) n = 0;
    // Marks the triangle count as not read yet; in this layout it stands behind the last node
    // record, and the test after the branches picks it up.
    SF->N_FaceSet = -1;
    SF->tag_version = -1.0f;
    // Each record takes at least 12 characters ("n k a b c d "), so a count
    // larger than that is false and is refused before any allocation.
    if (n > 0 && static_cast<size_t>(n) > (text.size() - pos) / 12 + 1) {
      std::fprintf(stderr, "Error %s: %s claims %d node specifications, more than the file holds.\n", FuncName, f_name,
                   n);
      return false;
    }
    if (!allocate_specs(FuncName, f_name, SF, n)) return false;
    // A record is six numbers followed by one position and node pair per neighbour. "0 2 0 0 0 0",
    // "0 5", "1 7" fills the Specs_mat row with 0 2 0 0 0 0, sets the neighbour count to 2 and
    // gives the FirstNeighb row 5, 7, -1.
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 6; ++c) {
        if (!parse_number(text, pos, d) || !as_count(d, SF->Specs_mat[i][c])) {
          std::fprintf(stderr, "Error %s: %s: Failed reading Specs_mat at number %d\n", FuncName, f_name, i);
          return false;
        }
      }
      // Has to succeed before the pairs are read, since the count taken from the file becomes the
      // limit for writing into the row.
      if (!set_neighbour_count(FuncName, f_name, SF, i, SF->Specs_mat[i][0], SF->Specs_mat[i][1])) return false;
      const int k = SF->FN.N_Neighb[i];
      for (int j = 0; j < k; ++j) {
        (void)parse_number(text, pos, d);  // the neighbour's position, not kept
        if (!parse_number(text, pos, d) || !as_count(d, SF->FN.FirstNeighb[i][j])) {
          std::fprintf(stderr, "Error %s: %s: Failed to read neighbor index! cnt = %d, i = %d\n", FuncName, f_name, i,
                       j);
          return false;
        }
      }
      // The count is at most 99, so the end mark fits the last slot at worst.
      SF->FN.FirstNeighb[i][k] = -1;
    }
  } else {
    const size_t to = he + kTagReach < text.size() ? he + kTagReach : text.size();
    // The tag is expected close behind the header, so only a short stretch is searched and not the
    // triangle data.
    const size_t t = PLIV_SF_find_key(text, he, to, "tag-version", false);
    if (t == std::string::npos) {
      PLIV_S_Err("%s: Don't know how to interpret file!", f_name);
      return false;
    }
    pos = t + std::strlen("tag-version");
    if (parse_number(text, pos, d)) {
      SF->tag_version = static_cast<float>(d);
      int tv = 0;
      // Another version only causes a warning and the read goes on. The number is truncated first,
      // so 1.5 counts as 1.
      if (!as_count(d, tv) || tv != 1)
        PLIV_S_Warn("tag-version not equal to 1.\nPLIV may not know how to read this file.\n");
    } else {
      SF->tag_version = 0.0f;
      // The rest of the tag line is skipped, so that its text does not stand in the way of the
      // triangle count on the next line.
      while (pos < text.size() && text[pos] != '\n' && text[pos] != '\f' && text[pos] != '\r' && text[pos] != '\0')
        ++pos;
    }
    int nf = 0;
    if (!parse_number(text, pos, d) || !as_count(d, nf)) {
      PLIV_S_Err("%s: No FaceSets number!", f_name);
      return false;
    }
    SF->N_FaceSet = nf;
    SF->N_Node_Specs = -1;
  }
  // Reached with the -1 set in the node specification branch; pos now stands behind the last
  // neighbour pair.
  if (SF->N_FaceSet < 0) {
    int nf = 0;
    if (!parse_number(text, pos, d) || !as_count(d, nf)) {
      PLIV_S_Err("%s: No FaceSets number!", f_name);
      return false;
    }
    SF->N_FaceSet = nf;
  }
  if (SF->N_FaceSet <= 2) {
    std::fprintf(stderr, "Error %s: %s: Too few (%d) triangles.\n", FuncName, f_name, SF->N_FaceSet);
    return false;
  }
  // A count the rest of the text cannot hold (a number and a blank at the
  // least each) is refused before it reaches an allocation.
  const long long want = 3LL * SF->N_FaceSet;
  if (want > INT_MAX || static_cast<unsigned long long>(want) > (text.size() - pos) / 2 + 1) {
    std::fprintf(stderr, "Error %s: %s claims %d triangles, more than the file holds.\n", FuncName, f_name,
                 SF->N_FaceSet);
    return false;
  }
  std::free(SF->FaceSetList);
  int nread = 0;
  // Parsing starts right behind the triangle count. The returned array becomes the record's own
  // and is later released with std::free.
  SF->FaceSetList = static_cast<int *>(PLIV_strtol_vec(text.c_str() + pos, static_cast<int>(want), &nread, 2, nullptr));
  if (!SF->FaceSetList || nread < want) {
    std::fprintf(stderr, "Error %s: %s: Failed to read all FaceSets. Expected %lld vals, read %d.\nOr NULL output.\n",
                 FuncName, f_name, want, nread);
    // A short list is dropped entirely, so the record does not keep an array with fewer indices
    // than N_FaceSet promises.
    std::free(SF->FaceSetList);
    SF->FaceSetList = nullptr;
    return false;
  }
  // Runs last because it needs the complete list, and it may lower N_FaceSet below the count given
  // in the file.
  return settle_triangles(FuncName, f_name, SF);
}
}  // namespace

namespace {
bool PLIV_SureFit_Read_Topo_old_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF);
}  // namespace

bool PLIV_SureFit_Read_Topo_old(const char *f_name, PLIV_SureFitSurface *SF) {
  static const char FuncName[] = {"PLIV_SureFit_Read_Topo_old"};
  return PLIV_SureFit_Read_Topo_old_body(FuncName, f_name, SF);
}

namespace {
bool PLIV_SureFit_Read_Topo_old_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF) {
  if (!f_name || !SF) return false;
  if (!exists_message(f_name)) return false;
  put_text(SF->name_topo, f_name);
  std::string text;
  if (!PLIV_SF_read_file(f_name, text)) {
    PLIV_error_message(FuncName, "Could not open input file ", 0);
    return false;
  }
  PLIV_SF_Words words(text);
  if (!skip_past_begin_header(FuncName, f_name, words)) return false;
  std::string_view w;
  while (words.next(w) && !contains(w, "EndHeader")) {
    std::string_view v;
    if (contains(w, "encoding")) {
      if (words.next(v)) put_text(SF->encoding_topo, v);
    } else if (contains(w, "perimeter_id")) {
      if (words.next(v)) put_text(SF->perimeter_id, v);
    } else if (contains(w, "date")) {
      if (words.next(v)) put_text(SF->date, v);
    }
  }
  if (!words.next(w)) w = {};
  // The word is a view into the text with no zero byte behind it; strtol and printf need a
  // terminated copy.
  const std::string word(w);
  // strtol gives 0 for a word that does not begin with a number and for an empty one, so a missing
  // count becomes 0 as well.
  const int n = static_cast<int>(std::strtol(word.c_str(), nullptr, 10));
  std::printf("Expecting %d Node_Specs (from string %s) .\n", n, word.c_str());
  // Shares w with the surrounding code: after a call w holds the word just taken, whether or not
  // it converted.
  auto next_int = [&](int &v) { return words.next(w) && PLIV_SF_to_int(w, v); };
  if (n != 0 && !contains(word, "tag-")) {
    // The bound uses the length of the whole text, which is looser than in PLIV_SureFit_Read_Topo
    // but still keeps a false count from asking for far more memory than the file size justifies.
    if (n > 0 && static_cast<size_t>(n) > text.size() / 12 + 1) {
      std::fprintf(stderr, "Error %s: %s claims %d node specifications, more than the file holds.\n", FuncName, f_name,
                   n);
      return false;
    }
    if (!allocate_specs(FuncName, f_name, SF, n)) return false;
    int i = 0;
    // The index i counts complete records. Both breaks leave it at the record that failed, which
    // is how the test after the loop detects and reports a short list.
    for (; i < n; ++i) {
      bool ok = true;
      for (int c = 0; ok && c < 6; ++c) ok = next_int(SF->Specs_mat[i][c]);
      if (!ok) break;
      if (!set_neighbour_count(FuncName, f_name, SF, i, SF->Specs_mat[i][0], SF->Specs_mat[i][1])) return false;
      const int k = SF->FN.N_Neighb[i];
      int j = 0, skip = 0;
      // The condition does the reading: it takes the neighbour's position into skip and then the
      // node into the row, and j advances only when both words were integers.
      for (; j < k && next_int(skip) && next_int(SF->FN.FirstNeighb[i][j]); ++j) {
      }
      // Closes the row behind the neighbours actually read. Since j does not exceed k, and k is at
      // most 99, the slot exists even when the row was cut short.
      SF->FN.FirstNeighb[i][j] = -1;
      if (j < k) break;
    }
    if (i < n) {
      std::fprintf(stderr, "Error %s: %s: Expecting %d NodeSpecs, read %d.\n", FuncName, f_name, n, i);
      return false;
    }
    // Moves to the word behind the last record, which is the triangle count.
    if (!words.next(w)) w = {};
  } else {
    std::printf("Looks like SF file is in new format (%s).\n", word.c_str());
    if (!words.next(w)) w = {};
  }
  int nf = 0;
  if (!PLIV_SF_to_int(w, nf)) nf = 0;
  SF->N_FaceSet = nf;
  std::printf("Expecting to read %d facesets.\n", nf);
  if (nf <= 2) {
    std::fprintf(stderr, "Error %s: %s: Too few (%d) triangles.\n", FuncName, f_name, nf);
    return false;
  }
  // The indices grow with the words present, so a false triangle count runs out of text instead of
  // reserving memory in advance. The comparison is made in 64 bits because 3 * nf can exceed an
  // int.
  std::vector<int> tri;
  int v = 0;
  while (static_cast<long long>(tri.size()) < 3LL * nf && next_int(v)) tri.push_back(v);
  if (static_cast<long long>(tri.size()) < 3LL * nf) {
    std::fprintf(stderr, "Error %s: %s: Expecting %d FaceSets, read %zu.\n", FuncName, f_name, nf, tri.size() / 3);
    return false;
  }
  // The previous list is replaced only after the full set of indices has been read.
  std::free(SF->FaceSetList);
  SF->FaceSetList = static_cast<int *>(std::malloc(tri.size() * sizeof(int)));
  if (!SF->FaceSetList) {
    std::fprintf(stderr, "Error %s: Could not allocate space for SF->FaceSetList.\n", FuncName);
    return false;
  }
  std::memcpy(SF->FaceSetList, tri.data(), tri.size() * sizeof(int));
  return true;
}
}  // namespace

namespace {
bool PLIV_Read_SureFit_Param_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF);
}  // namespace

bool PLIV_Read_SureFit_Param(const char *f_name, PLIV_SureFitSurface *SF) {
  static const char FuncName[] = {"PLIV_Read_SureFit_Param"};
  return PLIV_Read_SureFit_Param_body(FuncName, f_name, SF);
}

namespace {
bool PLIV_Read_SureFit_Param_body(const char *FuncName, const char *f_name, PLIV_SureFitSurface *SF) {
  if (!f_name || !SF) return false;
  if (!exists_message(f_name)) return false;
  put_text(SF->name_param, f_name);
  std::string text;
  if (!PLIV_SF_read_file(f_name, text)) {
    std::fprintf(stderr, "Error %s: Could not open input file ", FuncName);
    return false;
  }
  // Runs parallel to keys: entry k of one belongs to entry k of the other, so both must be changed
  // together.
  float *dst[12] = {&SF->AC_WholeVolume[0],
                    &SF->AC_WholeVolume[1],
                    &SF->AC_WholeVolume[2],
                    &SF->AC[0],
                    &SF->AC[1],
                    &SF->AC[2],
                    &SF->CropMin[0],
                    &SF->CropMin[1],
                    &SF->CropMin[2],
                    &SF->CropMax[0],
                    &SF->CropMax[1],
                    &SF->CropMax[2]};
  // The _WholeVolume names must stay ahead of the short ones. Words are matched by substring, and
  // "ACx_WholeVolume=90" also contains "ACx"; tested in the other order it would be stored in
  // AC[0].
  static const char *const keys[12] = {
      "ACx_WholeVolume", "ACy_WholeVolume", "ACz_WholeVolume", "ACx",      "ACy",      "ACz",
      "CropMinX",        "CropMinY",        "CropMinZ",        "CropMaxX", "CropMaxY", "CropMaxZ"};
  // Clears values of an earlier read, so a setting the file leaves out ends up as 0.
  for (float *p : dst) *p = 0.0f;
  PLIV_SF_Words words(text);
  std::string_view w;
  while (words.next(w)) {
    for (int k = 0; k < 12; ++k) {
      if (!contains(w, keys[k])) continue;
      const size_t eq = w.find('=');
      // The value has to be in the same word as its key: "ACx=90" is read, while "ACx = 90" leaves
      // the entry alone. When a key appears more than once, the last value wins.
      if (eq != std::string_view::npos && eq + 1 < w.size()) {
        std::string v(w.substr(eq + 1));
        // Keeps only what stands before a second equals sign, so "ACx=90=5" gives 90.
        v = v.substr(0, v.find('='));
        if (!v.empty()) *dst[k] = static_cast<float>(std::strtod(v.c_str(), nullptr));
      }
      // One word sets at most one entry; this is what makes the order of the keys decisive.
      break;
    }
  }
  // Compared in single precision, as the alignment does: a version read as
  // 5.2 is not below 5.2.
  if (SF->caret_version < 5.2f) {
    if (SF->AC[0] == 0.0f && SF->AC[1] == 0.0f && SF->AC[2] == 0.0f)
      std::fprintf(stderr, "Warning %s: All values for AC are 0.0.\n", FuncName);
    if (SF->AC_WholeVolume[0] == 0.0f && SF->AC_WholeVolume[1] == 0.0f && SF->AC_WholeVolume[2] == 0.0f)
      std::fprintf(stderr, "Warning %s: All values for AC_WholeVolume are 0.0. \n", FuncName);
    if (SF->AC[0] == SF->AC_WholeVolume[0] && SF->AC[1] == SF->AC_WholeVolume[1] && SF->AC[2] == SF->AC_WholeVolume[2])
      PLIV_SL_Warn(
          "Idetincal values for AC and AC_WholeVolume.\nCheck your params file if not using Talairach-ed "
          "surfaces.\n");
  }
  for (int a = 0; a < 3; ++a) {
    if (SF->AC[a] < 0.0f || SF->AC_WholeVolume[a] < 0.0f) {
      std::fprintf(stderr, "Error %s: %s: Negative values in AC or AC_WholeVolume. Check your params file.\n", FuncName,
                   f_name);
      return false;
    }
  }
  return true;
}
}  // namespace

// Prints a sample from both ends of each list, not the full contents, and copes with records that
// are only partly filled.
void PLIV_Show_SureFit(const PLIV_SureFitSurface *SF, FILE *out) {
  if (!SF) return;
  if (!out) out = stdout;
  std::fprintf(out, "\n%s: Coord Info\n", SF->name_coord);
  std::fprintf(out, "caret-version %f\n", SF->caret_version);
  std::fprintf(out, "N_Node %d\n", SF->N_Node);
  std::fprintf(out, "encoding_coord: %s\nconfiguration id: %s, coordframe_id: %s \n", SF->encoding_coord,
               SF->configuration_id, SF->coordframe_id);
  if (!SF->NodeId) std::fprintf(out, "NULL NodeId:\n");
  if (!SF->allzerocoord) std::fprintf(out, "NULL allzerocoord:\n");
  if (!SF->NodeList) std::fprintf(out, "NULL NodeList:\n");
  if (SF->NodeId && SF->NodeList && SF->N_Node >= 2) {
    const float *p = SF->NodeList;
    std::fprintf(out, "First 2 points [id] X Y Z:\n\t[%d] %f %f %f\n\t[%d] %f %f %f\n", SF->NodeId[0], p[0], p[1], p[2],
                 SF->NodeId[1], p[3], p[4], p[5]);
    // At least three nodes are needed for the second pair. With exactly three, the middle node
    // appears in both pairs.
    if (SF->N_Node >= 3) {
      const int a = SF->N_Node - 2, b = SF->N_Node - 1;
      const float *q = SF->NodeList + 3 * static_cast<size_t>(a);
      std::fprintf(out, "Last 2 points [id] X Y Z:\n\t[%d] %f %f %f\n\t[%d] %f %f %f\n", SF->NodeId[a], q[0], q[1],
                   q[2], SF->NodeId[b], q[3], q[4], q[5]);
    }
  }
  std::fprintf(out, "\n%s: Topo Info\n", SF->name_topo);
  std::fprintf(out, "N_Node_Specs %d\n", SF->N_Node_Specs);
  std::fprintf(out, "ecnoding_topo: %s, date %s\n", SF->encoding_topo, SF->date);
  std::fprintf(out, "N_FaceSet %d\n", SF->N_FaceSet);
  if (!SF->FaceSetList) {
    std::fprintf(out, "NULL SF->FaceSetList:\n");
  } else if (SF->N_FaceSet >= 3) {
    const int *f = SF->FaceSetList, *l = SF->FaceSetList + 3 * static_cast<size_t>(SF->N_FaceSet - 2);
    std::fprintf(out, "First 2 polygons:\n\t%d %d %d\n\t%d %d %d\n", f[0], f[1], f[2], f[3], f[4], f[5]);
    std::fprintf(out, "Last 2 polygons:\n\t%d %d %d\n\t%d %d %d\n", l[0], l[1], l[2], l[3], l[4], l[5]);
  } else if (SF->N_FaceSet >= 1) {
    const int *f = SF->FaceSetList;
    std::fprintf(out, "First polygon:\n\t%d %d %d\n", f[0], f[1], f[2]);
  }
  std::fprintf(out, "\nNode Specs (%d):\n", SF->N_Node_Specs);
  const bool have = SF->Specs_mat && SF->N_Node_Specs > 0;
  if (have) {
    const int *r = SF->Specs_mat[0];
    std::fprintf(out, "First Entry: \t%d %d %d %d %d %d\n", r[0], r[1], r[2], r[3], r[4], r[5]);
  } else {
    std::fprintf(out, "NULL SF->Specs_mat\n");
  }
  // The neighbour rows belong to the specification entry printed just above them, and the same
  // holds for the last entry further down. With a single record, both places show the same one.
  if (SF->FN.FirstNeighb && SF->FN.N_Neighb && SF->FN.N_Node > 0) {
    for (int j = 0; j < SF->FN.N_Neighb[0]; ++j) std::fprintf(out, "\t%d %d\n", j, SF->FN.FirstNeighb[0][j]);
  } else {
    std::fprintf(out, "NULL SF->FN.FirstNeighb\n");
  }
  if (have) {
    const int *r = SF->Specs_mat[SF->N_Node_Specs - 1];
    std::fprintf(out, "Last Entry: \t%d %d %d %d %d %d\n", r[0], r[1], r[2], r[3], r[4], r[5]);
  }
  if (SF->FN.N_Neighb && SF->FN.FirstNeighb && SF->FN.N_Node > 0) {
    const int l = SF->FN.N_Node - 1;
    for (int j = 0; j < SF->FN.N_Neighb[l]; ++j) std::fprintf(out, "\t%d %d\n", j, SF->FN.FirstNeighb[l][j]);
  }
}

bool PLIV_Free_SureFit(PLIV_SureFitSurface *SF) {
  if (!SF) return true;
  std::free(SF->NodeList);
  std::free(SF->NodeId);
  std::free(SF->allzerocoord);
  // Must run before the record itself is freed, because it reads the row counts from it.
  free_neighbours(SF);
  std::free(SF->FaceSetList);
  std::free(SF);
  return true;
}

bool PLIV_SureFit_Write(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_SureFit_Write"};
  if (!names || !SO) return false;
  const bool overwrite = THD_overwrite_allowed() != 0;
  // Both names are tested before either file is opened, so an existing topology file stops the
  // call before a new coordinate file is made.
  for (const char *f : {names->coord_name, names->topo_name}) {
    if (f[0] != '\0' && !overwrite && PLIV_output_name_taken(f)) {
      std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, f);
      return false;
    }
  }
  // The loops below write three coordinates per node and step through the triangles by three, so
  // other dimensions would give wrong records.
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    std::fprintf(stderr, "Error %s: Must have NodeDim and FaceSetDim = 3.\n", FuncName);
    return false;
  }
  if (names->coord_name[0] != '\0') {
    PLIV_TemporaryOutput out;
    if (!out.open(names->coord_name)) {
      std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", FuncName, names->coord_name);
      return false;
    }
    std::FILE *fp = out.fp();
    std::fprintf(fp, "BeginHeader\nconfiguration_id NA\ncoordframe_id NA\nencoding ASCII\nEndHeader\n");
    std::fprintf(fp, "%d\n", SO->N_Node);
    for (int i = 0; i < SO->N_Node; ++i) {
      const float *p = SO->NodeList + static_cast<size_t>(i) * SO->NodeDim;
      // The node number written is the position in NodeList, which is what the triangles refer to.
      // Six decimals are kept, so a coordinate of 0.0000004 comes out as 0.000000.
      std::fprintf(fp, "%d %f %f %f\n", i, p[0], p[1], p[2]);
    }
    if (!out.commit(overwrite)) {
      std::fprintf(stderr, "Error %s: Failed in writing %s.\n", FuncName, names->coord_name);
      return false;
    }
  }
  // The coordinate file, if one was asked for, has already been committed at this point; a failure
  // from here on does not take it back.
  if (names->topo_name[0] != '\0') {
    PLIV_TemporaryOutput out;
    if (!out.open(names->topo_name)) {
      std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", FuncName, names->topo_name);
      return false;
    }
    if (!SO->FN) {
      std::fprintf(stderr, "%s: Must compute Node Neighborhood list.\n", FuncName);
      // The neighbour list is tested again after the call, because a reported success alone does
      // not show that SO->FN was filled. The pointer is fetched only afterwards for the same
      // reason.
      if (!PLIV_Mensoral(SO, "EdgeList", nullptr) || !SO->FN) {
        std::fprintf(stderr, "Error %s: Failed in PLIV_Mensoral.\n", FuncName);
        return false;
      }
    }
    const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
    std::FILE *fp = out.fp();
    std::fprintf(fp, "BeginHeader\ndate NA\nencoding ASCII\nperimeter_id NA\nEndHeader\n");
    // A plain number behind EndHeader is what makes PLIV_SureFit_Read_Topo take its node
    // specification branch when the file is read back.
    std::fprintf(fp, "%d\n", SO->N_Node);
    for (int i = 0; i < SO->N_Node; ++i) {
      if (i >= FN->N_Node) {  // a node the neighbour record does not cover
        std::fprintf(fp, "%d 0 0 0 0 0\n", i);
        continue;
      }
      // Writes the six-number record and then one line per neighbour. Node 3 with neighbours 10
      // and 12 becomes "3 2 0 0 0 0", "0 10", "1 12"; the four zeros fill specification columns
      // for which no values are computed here.
      std::fprintf(fp, "%d %d 0 0 0 0\n", FN->NodeId[i], FN->N_Neighb[i]);
      for (int j = 0; j < FN->N_Neighb[i]; ++j) std::fprintf(fp, "%d %d\n", j, FN->FirstNeighb[i][j]);
    }
    std::fprintf(fp, "%d\n", SO->N_FaceSet);
    for (int t = 0; t < SO->N_FaceSet; ++t) {
      const int *f = SO->FaceSetList + 3 * static_cast<size_t>(t);
      std::fprintf(fp, "%d %d %d\n", f[0], f[1], f[2]);
    }
    // The file counts as written only once commit succeeds, so its result decides the return value
    // and not the individual fprintf calls.
    if (!out.commit(overwrite)) {
      std::fprintf(stderr, "Error %s: Failed in writing %s.\n", FuncName, names->topo_name);
      return false;
    }
  }
  return true;
}
