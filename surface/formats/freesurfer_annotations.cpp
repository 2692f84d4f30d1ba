#include "surface/formats/freesurfer_annotations.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/formats/freesurfer_colour_tables.h"
#include "surface/formats/mesh_file_reads.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/mesh/text_file_writes.h"

namespace {

// The annotation file in memory, read as 4-byte integers of one byte order.
struct AnnotBytes {
  std::vector<unsigned char> data;
  size_t pos = 0;
  bool big_endian = true;

  size_t left() const { return data.size() - pos; }
  int32_t decode(size_t at) const {
    const unsigned char *b = data.data() + at;
    const uint32_t u = big_endian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                                  : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return static_cast<int32_t>(u);
  }
  bool next(int32_t *v) {
    if (left() < 4) return false;
    *v = decode(pos);
    pos += 4;
    return true;
  }
  bool bytes(size_t n, std::string *out) {
    if (left() < n) return false;
    out->assign(reinterpret_cast<const char *>(data.data() + pos), n);
    pos += n;
    return true;
  }
};

// The text up to its first NUL.
std::string until_nul(const std::string &s) { return s.substr(0, s.find('\0')); }

void set_name(PLIV_FS_ColorTableEntry *e, const std::string &name) {
  const std::string s = until_nul(name);
  std::memset(e->name, 0, sizeof e->name);
  std::memcpy(e->name, s.data(), s.size() < sizeof e->name - 1 ? s.size() : sizeof e->name - 1);
}

enum class TableRead { none, table, failed };

// The older table form after tag 1 and its bin count: name length, name,
// then per bin name length (0..50), name, r, g, b, flag.
TableRead read_table_v1(const char *FuncName, const char *fname, AnnotBytes &in, int nbins, PLIV_FS_ColorTable **ctp) {
  int32_t len = 0;
  if (!in.next(&len)) {
    PLR_Err("Truncated color table in %s", fname);
    return TableRead::failed;
  }
  if (nbins < 1 || nbins > 500 || len < 1 || len > 500) {
    PLR_Warn(
        "bad nbins (%d) or len (%d).\nColor table will not be created, \nand annotation values will be used "
        "instead \nof indices into a colormap.\n\nYou can use -FScmap option to specify\na colormap in an external "
        "file.\n\n(file %s)",
        nbins, len, fname);
    return TableRead::none;
  }
  PLIV_FS_ColorTable *ct = PLIV_CreateFS_ColorTable(nbins, len, nullptr);
  if (ct == nullptr) return TableRead::failed;
  *ctp = ct;
  std::string text;
  if (!in.bytes(static_cast<size_t>(len), &text)) {
    PLR_Err("Truncated color table in %s", fname);
    return TableRead::failed;
  }
  const std::string stored = until_nul(text);
  std::memcpy(ct->fname, stored.c_str(), stored.size() + 1);
  for (int k = 0; k < nbins; ++k) {
    PLIV_FS_ColorTableEntry &e = ct->bins[k];
    e.iLabel = k;
    int32_t nlen = 0;
    if (!in.next(&nlen)) {
      PLR_Err("Truncated color table in %s", fname);
      return TableRead::failed;
    }
    if (nlen < 0 || nlen > 50) {
      PLIV_SL_Err("Too long a name\n(%s)", fname);
      return TableRead::failed;
    }
    int32_t v[4];
    if (!in.bytes(static_cast<size_t>(nlen), &text) || !in.next(&v[0]) || !in.next(&v[1]) || !in.next(&v[2]) ||
        !in.next(&v[3])) {
      PLR_Err("Truncated color table in %s", fname);
      return TableRead::failed;
    }
    set_name(&e, text);
    e.r = v[0];
    e.g = v[1];
    e.b = v[2];
    e.flag = v[3];
  }
  return TableRead::table;
}

// The versioned table form (version -2) after tag 1 and the version: the
// largest structure number + 1, the table's file name (length, bytes), the
// number of entries, then per entry its structure number, name (length,
// bytes), r, g, b, flag.
TableRead read_table_v2(const char *FuncName, const char *fname, AnnotBytes &in, PLIV_FS_ColorTable **ctp) {
  int32_t maxstruct = 0, len = 0, nentries = 0;
  std::string text;
  if (!in.next(&maxstruct) || !in.next(&len) || len < 0 || !in.bytes(static_cast<size_t>(len), &text) ||
      !in.next(&nentries)) {
    PLR_Err("Truncated or bad color table in %s", fname);
    return TableRead::failed;
  }
  // Every entry takes at least 24 bytes.
  if (nentries < 1 || static_cast<size_t>(nentries) > in.left() / 24) {
    PLR_Err("Bad number of color table entries (%d) in %s", nentries, fname);
    return TableRead::failed;
  }
  const std::string stored = until_nul(text);
  PLIV_FS_ColorTable *ct = PLIV_CreateFS_ColorTable(nentries, static_cast<int>(stored.size()), nullptr);
  if (ct == nullptr) return TableRead::failed;
  *ctp = ct;
  std::memcpy(ct->fname, stored.c_str(), stored.size() + 1);
  for (int k = 0; k < nentries; ++k) {
    PLIV_FS_ColorTableEntry &e = ct->bins[k];
    int32_t idx = 0, nlen = 0, v[4];
    if (!in.next(&idx) || !in.next(&nlen) || nlen < 0 || !in.bytes(static_cast<size_t>(nlen), &text) ||
        !in.next(&v[0]) || !in.next(&v[1]) || !in.next(&v[2]) || !in.next(&v[3])) {
      PLR_Err("Truncated or bad color table entry %d in %s", k, fname);
      return TableRead::failed;
    }
    e.iLabel = idx;
    set_name(&e, text);
    e.r = v[0];
    e.g = v[1];
    e.b = v[2];
    e.flag = v[3];
  }
  return TableRead::table;
}

// Writes text beside path and renames it into place (the overwrite check
// has been made); false, with the old file left alone, after the message.
bool write_output(const char *FuncName, const char *path, const std::string &text) {
  return PLIV_write_replacing(
      path, "", FuncName,
      [&](const std::string &tmp) {
        FILE *f = std::fopen(tmp.c_str(), "w");
        if (f == nullptr) {
          PLIV_SL_Err("Failed to open file for writing.\n(%s)", path);
          return false;
        }
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !ok) {
          PLR_Err("Failed to write %s", path);
          return false;
        }
        return true;
      },
      true);
}

void appendf(std::string *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string *s, const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) s->append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

float unit(int c) { return static_cast<float>(c) / 255.0f; }

// The node records of an annotation: node index, annotation value and the
// value's colour bytes.
struct AnnotNodes {
  std::vector<int> node, annot, r, g, b;
};

// One reading of an annotation file, step by step; a step that fails has
// given its message. The colour table always goes with the reading; the
// dataset and the files written go too unless the reading succeeded.
struct AnnotRead {
  static constexpr char FuncName[] = "PLIV_readFSannot";

  const char *f_name;
  const char *ctfile;
  PLIV_FS_ColorTable *ct = nullptr;
  PLIV_DSET *out = nullptr;
  bool dataset_begun = false;  // out is freed (also when null) from here on
  std::vector<std::string> written{};
  AnnotBytes in{};
  int32_t N = 0;
  AnnotNodes nodes{};

  AnnotRead(const char *name, const char *table) : f_name(name), ctfile(table) {}
  AnnotRead(const AnnotRead &) = delete;
  AnnotRead &operator=(const AnnotRead &) = delete;
  ~AnnotRead() {
    for (const std::string &w : written) std::remove(w.c_str());
    if (dataset_begun) PLIV_FreeDset(out);
    PLIV_FreeFS_ColorTable(ct);
  }

  // The colour table file, and outputs that may be written.
  bool inputs(const char *f_ROI, const char *f_cmap, const char *f_col) {
    if (ctfile != nullptr && !PLIV_readFScolorLUT(ctfile, &ct)) {
      PLR_Err("Failed to read FS color table %s\n", ctfile);
      return false;
    }
    for (const char *o : {f_ROI, f_cmap, f_col}) {
      if (o != nullptr && PLIV_output_name_taken(o) && !THD_overwrite_allowed()) {
        std::fprintf(stderr, "Error %s: File %s exists, will not overwrite.\n", FuncName, o);
        return false;
      }
    }
    return true;
  }

  // The file's bytes, its byte order and node count.
  bool header() {
    {
      std::string bytes;
      if (!PLIV_read_mesh_file(FuncName, f_name, bytes)) {
        PLIV_SL_Err("Failed to open file for reading.\n");
        return false;
      }
      in.data.assign(bytes.begin(), bytes.end());
    }
    if (in.data.size() < 4) {
      PLR_Err("File %s is too short for an annotation file (%zu bytes)", f_name, in.data.size());
      return false;
    }
    // The format is big-endian; a little-endian file is accepted only when
    // its node count fits the file and the big-endian one does not. Host order
    // reversed only above 500,000 would misread every big-endian count whose
    // reversal is 500,000 or less (256 nodes read as 65,536): a valid file refused.
    const size_t room = (in.data.size() - 4) / 8;
    auto fits = [room](int32_t n) { return n >= 0 && static_cast<size_t>(n) <= room; };
    N = in.decode(0);
    if (!fits(N)) {
      in.big_endian = false;
      const int32_t little = in.decode(0);
      if (!fits(little)) {
        in.big_endian = true;
        PLR_Err("Node count %d of %s is negative or larger than the file holds (room for %zu records)", N, f_name,
                    room);
        return false;
      }
      N = little;
    }
    in.pos = 4;
    return true;
  }

  bool node_records() {
    const size_t n = static_cast<size_t>(N);
    for (std::vector<int> *v : {&nodes.node, &nodes.annot, &nodes.r, &nodes.g, &nodes.b}) v->resize(n);
    for (size_t i = 0; i < n; ++i) {
      int32_t idx = 0, val = 0;
      (void)in.next(&idx);  // the count was checked against the file size
      (void)in.next(&val);
      if (idx < 0 || idx >= N) {
        std::fprintf(stderr, "Error %s:\n Read a node index of %d. Bad because  < 0 or > %d\n(file %s)\n", FuncName,
                     idx, N, f_name);
        return false;
      }
      nodes.node[i] = idx;
      nodes.annot[i] = val;
      nodes.r[i] = val & 0xFF;
      nodes.g[i] = (val >> 8) & 0xFF;
      nodes.b[i] = (val >> 16) & 0xFF;
    }
    return true;
  }

  // The colour table after the records (tag 1), the first one only; none
  // is read when a table file was given.
  bool embedded_table() {
    if (ctfile != nullptr) return true;
    bool have = false;
    while (in.left() > 0) {
      int32_t tag = 0;
      if (!in.next(&tag)) {
        PLR_Err("Truncated tag at the end of %s", f_name);
        return false;
      }
      if (tag != 1) continue;
      if (have) {
        PLR_Warn(
            "Already have a color table\nignoring second one in file.\nIf you want it, post a message to\nORNU's "
            "message board\n");
        break;
      }
      int32_t nbins = 0;
      if (!in.next(&nbins)) {
        PLR_Err("Truncated color table in %s", f_name);
        return false;
      }
      // Version -2 is the table FreeSurfer and nibabel write today, and the only
      // one their annotations hold: it is read, or no such file would keep its
      // label names and colours. Every other bin count below 1 gets the warning.
      const TableRead got =
          nbins == -2 ? read_table_v2(FuncName, f_name, in, &ct) : read_table_v1(FuncName, f_name, in, nbins, &ct);
      if (got == TableRead::failed) return false;
      if (got == TableRead::none) break;
      have = true;
    }
    // A repeated label is reported and left out of the hash; not a failure.
    if (ct != nullptr) (void)PLIV_FS_ColorTable_BuildHash(ct);
    return true;
  }

  // The label dataset of the nodes with the table as its label table.
  bool label_dataset(int lbl1, int lbl2) {
    PLIV_COLOR_MAP *cm = PLIV_FScolutToColorMap_eng(ct, ctfile ? lbl1 : -1, ctfile ? lbl2 : -1, 0, 0);
    if (cm == nullptr) {
      PLR_Err("Failed to make a colour map of the table for %s", f_name);
      return false;
    }
    dataset_begun = true;
    out = PLIV_CreateDsetPointer("PLIV_readFSannot", PLIV_NODE_LABEL, nullptr, nullptr, N);
    if (out == nullptr || !PLIV_AddDsetNelCol(out, "node index", Node_Index, nodes.node.data(), nullptr, 1) ||
        !PLIV_AddDsetNelCol(out, "node label", Node_Index_Label, nodes.annot.data(), nullptr, 1)) {
      PLIV_Free_ColorMap(cm);
      PLR_Err("Failed to add the node columns of %s (repeated node index?)", f_name);
      return false;
    }
    if (!PLIV_SetUniqueValsAttr(out, 0, 1)) {
      PLIV_Free_ColorMap(cm);
      PLR_Err("Failed to add unique vals attribute");
      return false;
    }
    NI_group *lt = PLIV_CmapToNICmap(cm);
    PLIV_Free_ColorMap(cm);
    if (lt == nullptr) {
      PLR_Err("Failed to attach the label table to the dataset of %s", f_name);
      return false;
    }
    NI_add_to_group(out->ngr, lt);
    return true;
  }

  // Writes one output file; it is removed again when a later step fails.
  bool write(const char *path, const std::string &text) {
    dataset_begun = true;  // a failed write frees the dataset too, also when none was made
    if (!write_output(FuncName, path, text)) return false;
    written.emplace_back(path);
    return true;
  }

  std::string cmap_text() const {
    std::string text;
    if (ct == nullptr) return text;
    appendf(&text,
            "#Cmap from %s.\n#Comment line content:\n  #name (ilabel) (r g b) (surf annotation)\n#Data line "
            "content:\n  #bin  r  g  b  flag \n",
            ctfile ? ctfile : "annotation file");
    for (int k = 0; k < ct->nbins; ++k) {
      const PLIV_FS_ColorTableEntry &e = ct->bins[k];
      const long long packed = e.r + 256LL * e.g + 65536LL * e.b;
      appendf(&text, "#%s (%d) (%d %d %d) (%lld)\n", e.name, e.iLabel, e.r, e.g, e.b, packed);
      appendf(&text, "%d   %f %f %f %d\n", k, static_cast<double>(unit(e.r)), static_cast<double>(unit(e.g)),
              static_cast<double>(unit(e.b)), e.flag);
    }
    return text;
  }

  // One ROI line: the node, its label and its colour.
  void roi_line(std::string *text, size_t i, int label) const {
    appendf(text, "%d  %d  %f %f %f   \n", nodes.node[i], label, static_cast<double>(unit(nodes.r[i])),
            static_cast<double>(unit(nodes.g[i])), static_cast<double>(unit(nodes.b[i])));
  }

  // The ROI lines label each node by the lowest bin of its colour, or by
  // its annotation value when no bin has it (or there is no table).
  std::string roi_text() const {
    std::string text;
    const size_t n = nodes.node.size();
    if (ct == nullptr) {
      text = "#NodeID  Annotation  r  g  b \n";
      for (size_t i = 0; i < n; ++i) roi_line(&text, i, nodes.annot[i]);
      return text;
    }
    if (ctfile)
      appendf(&text, "#NodeID  ROI(indexed into labels cmap %s)  r  g  b \n", ctfile);
    else
      text = "#NodeID  ROI(indexed into labels cmap)  r  g  b \n";
    std::unordered_map<int64_t, int> lowest_bin;
    for (int k = ct->nbins - 1; k >= 0; --k) {
      const PLIV_FS_ColorTableEntry &e = ct->bins[k];
      const bool bytes = e.r >= 0 && e.r < 256 && e.g >= 0 && e.g < 256 && e.b >= 0 && e.b < 256;
      if (bytes) lowest_bin[e.r + 256LL * e.g + 65536LL * e.b] = k;
    }
    static bool warned = false;  // once in a run of the program
    for (size_t i = 0; i < n; ++i) {
      const auto it = lowest_bin.find(nodes.r[i] + 256LL * nodes.g[i] + 65536LL * nodes.b[i]);
      int label = nodes.annot[i];
      if (it != lowest_bin.end()) {
        label = it->second;
      } else if (!warned) {
        PLIV_SL_Warn(
            "Node Color (label) not found in cmap.\nMarking with annotation value.\nFurther occurrences will not "
            "be reported.\n(file %s)",
            f_name);
        warned = true;
      }
      roi_line(&text, i, label);
    }
    return text;
  }

  std::string colour_text() const {
    std::string text = "#NodeID  r  g  b \n";
    for (size_t i = 0; i < nodes.node.size(); ++i)
      appendf(&text, "%d  %f %f %f   \n", nodes.node[i], static_cast<double>(unit(nodes.r[i])),
              static_cast<double>(unit(nodes.g[i])), static_cast<double>(unit(nodes.b[i])));
    return text;
  }
};

}  // namespace

bool PLIV_readFSannot(const char *f_name, const char *f_ROI, const char *f_cmap, const char *f_col, int Showct,
                      const char *ctfile, int lbl1, int lbl2, PLIV_DSET **dset) {
  static const char FuncName[] = "PLIV_readFSannot";
  if (dset != nullptr) *dset = nullptr;
  if (f_name == nullptr || !PLIV_filexists(f_name)) {
    PLR_Err("File %s does not exist or cannot be read.\n", f_name ? f_name : "(null)");
    return false;
  }
  AnnotRead rd(f_name, ctfile);
  if (!rd.inputs(f_ROI, f_cmap, f_col) || !rd.header() || !rd.node_records() || !rd.embedded_table()) return false;
  // Everything is read; build the products in memory first.
  if (dset != nullptr && rd.ct != nullptr && !rd.label_dataset(lbl1, lbl2)) return false;
  if (f_cmap != nullptr && !rd.write(f_cmap, rd.cmap_text())) return false;
  if (f_ROI != nullptr && !rd.write(f_ROI, rd.roi_text())) return false;
  if (f_col != nullptr && !rd.write(f_col, rd.colour_text())) return false;
  if (Showct) {
    if (rd.ct != nullptr)
      (void)PLIV_Show_FS_ColorTable(rd.ct, nullptr);
    else
      std::fprintf(stdout, "No color table found.\n");
  }
  // The files stay, the dataset is the caller's (made only when asked for).
  rd.written.clear();
  if (dset != nullptr) *dset = rd.out;
  rd.out = nullptr;
  rd.dataset_begun = false;
  return true;
}
