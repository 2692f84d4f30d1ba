/*
 * Keeps tables of labelled colours and turns them into colour maps. A look-up text is read whole,
 * split into entries by LutText, stored in a table that grows 256 bins at a time, then scaled to
 * 0..255, trimmed and hashed by label. The conversion walks label numbers, not bins, and finds
 * each bin through that hash, so the hash must match the bins; resizing a table therefore drops
 * it.
 */
#include "surface/formats/freesurfer_colour_tables.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/raw_file_reads.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/trace_stack.h"

// Maps a label number to the index of the first bin that carries it, as the bins stood when the
// hash was built.
struct PLIV_FS_LabelHash {
  std::unordered_map<int, int> bin_of;
};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The look-up table text with a read position.
struct LutText {
  const char *p;
  const char *end;

  void skip_blanks() {
    while (p < end && is_blank(*p)) ++p;
  }
  // Skips blanks and "#" comment lines; false at the end of the text.
  bool next_entry() {
    // The # is looked for where an entry would begin, so a remark after the fourth colour value of
    // a line is skipped too, while a # inside a name belongs to the name.
    for (;;) {
      skip_blanks();
      if (p >= end) return false;
      if (*p != '#') return true;
      while (p < end && *p != '\n') ++p;
    }
  }
  // One white-space delimited token read as a finite decimal number.
  bool number(double *v) {
    skip_blanks();
    const char *q = p;
    while (q < end && !is_blank(*q)) ++q;
    if (q == p) return false;
    const std::string tok(p, q);
    char *stop = nullptr;
    const double x = std::strtod(tok.c_str(), &stop);
    // The whole token must be used up: 12 passes, while 12abc, nan and inf do not. The position
    // moves on success alone, so a refused token is still there for the next call.
    if (stop == tok.c_str() || *stop != '\0' || !std::isfinite(x)) return false;
    p = q;
    *v = x;
    return true;
  }
  // A name token; quotes protect white space and stay part of the name.
  bool name(std::string *out) {
    skip_blanks();
    const char *q = p;
    char quote = 0;
    // A quote may open in the middle of a token: Left" "Hand is one name of eleven characters. A
    // quote that is not closed takes the rest of the text.
    while (q < end) {
      const char c = *q;
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (is_blank(c)) {
        break;
      }
      ++q;
    }
    if (q == p) return false;
    out->assign(p, q);
    p = q;
    return true;
  }
};

}  // namespace

PLIV_FS_ColorTable *PLIV_CreateFS_ColorTable(int nbins, int flen, PLIV_FS_ColorTable *ct) {
  static const char FuncName[] = "PLIV_CreateFS_ColorTable";
  if (nbins < 0) nbins = 0;
  const size_t bytes = static_cast<size_t>(nbins) * sizeof(PLIV_FS_ColorTableEntry);
  if (ct == nullptr) {
    ct = static_cast<PLIV_FS_ColorTable *>(std::calloc(1, sizeof(PLIV_FS_ColorTable)));
    if (ct == nullptr) {
      PLIV_SL_Crit("Failed to allocate for ct");
      return nullptr;
    }
    ct->bins = nbins > 0 ? static_cast<PLIV_FS_ColorTableEntry *>(
                               std::calloc(static_cast<size_t>(nbins), sizeof(PLIV_FS_ColorTableEntry)))
                         : nullptr;
    ct->fname = static_cast<char *>(std::calloc(static_cast<size_t>(flen > 0 ? flen : 0) + 1, 1));
    if ((nbins > 0 && ct->bins == nullptr) || ct->fname == nullptr) {
      PLIV_SL_Crit("Failed to allocate for ct fields");
      PLIV_report(MLK_Notice, 0, FuncName, __FILE__, __LINE__, "%s", FuncName);
      PLIV_print_trace_stack();
      std::free(ct->bins);
      std::free(ct->fname);
      std::free(ct);
      return nullptr;
    }
    ct->nbins = nbins;
    return ct;
  }
  // The hash holds bin indices, which may point past the end after shrinking and miss bins after
  // growing. It has to be rebuilt once the bins are final.
  if (ct->labelHash != nullptr) {
    PLIV_SL_Note("Wiping out old hash");
    delete ct->labelHash;
    ct->labelHash = nullptr;
  }
  // Handled apart because realloc to zero bytes may return null, which below would read as a
  // failure.
  if (nbins == 0) {
    std::free(ct->bins);
    ct->bins = nullptr;
    ct->nbins = 0;
    return ct;
  }
  auto *bins = static_cast<PLIV_FS_ColorTableEntry *>(std::realloc(ct->bins, bytes));
  if (bins == nullptr) {
    PLIV_SL_Crit("Failed to allocate for ct fields");
    return nullptr;
  }
  // realloc does not clear what it adds: going from 256 to 512 bins, bins 256 to 511 are zeroed
  // here.
  if (nbins > ct->nbins)
    std::memset(bins + ct->nbins, 0, static_cast<size_t>(nbins - ct->nbins) * sizeof(PLIV_FS_ColorTableEntry));
  ct->bins = bins;
  ct->nbins = nbins;
  return ct;
}

PLIV_FS_ColorTable *PLIV_FreeFS_ColorTable(PLIV_FS_ColorTable *ct) {
  if (ct == nullptr) return nullptr;
  std::free(ct->bins);
  std::free(ct->fname);
  // Made with new, so it needs delete, where the other fields are released with free.
  delete ct->labelHash;
  std::free(ct);
  return nullptr;
}

bool PLIV_FS_ColorTable_BuildHash(PLIV_FS_ColorTable *ct, bool stop_at_first) {
  static const char FuncName[] = "PLIV_FS_ColorTable_BuildHash";
  if (ct == nullptr) return false;
  delete ct->labelHash;
  ct->labelHash = new PLIV_FS_LabelHash;
  bool ok = true;
  for (int k = 0; k < ct->nbins; ++k) {
    // emplace leaves an existing key alone, so of two bins with label 7 the lower index stays in
    // the hash and the higher one is reported.
    if (!ct->labelHash->bin_of.emplace(ct->bins[k].iLabel, k).second) {
      PLIV_S_Err("iLabel %d already in hash table!\n(table %s)", ct->bins[k].iLabel, ct->fname ? ct->fname : "");
      ok = false;
      if (stop_at_first) break;
    }
  }
  return ok;
}

int PLIV_FS_ColorTable_FindLabel(const PLIV_FS_ColorTable *ct, int iLabel) {
  // Without a hash no label is found, even one present in the bins, so the hash must be built
  // first.
  if (ct == nullptr || ct->labelHash == nullptr) return -1;
  const auto it = ct->labelHash->bin_of.find(iLabel);
  return it == ct->labelHash->bin_of.end() ? -1 : it->second;
}

char *PLIV_FS_ColorTable_Info(PLIV_FS_ColorTable *ct) {
  if (ct == nullptr) return strdup("NULL ct");
  std::string s;
  char buf[160];
  if (ct->fname != nullptr) {
    s = "FS fname: ";
    s += ct->fname;
    std::snprintf(buf, sizeof buf, "\nnbins: %d\n", ct->nbins);
  } else {
    std::snprintf(buf, sizeof buf, "fname: NULL\nnbins: %d\n", ct->nbins);
  }
  s += buf;
  if (ct->bins == nullptr) {
    s += "NULL bins\n";
  } else {
    for (int k = 0; k < ct->nbins; ++k) {
      const PLIV_FS_ColorTableEntry &e = ct->bins[k];
      std::snprintf(buf, sizeof buf, "bin[%d]: %d   %d %d %d %d : ", k, e.iLabel, e.r, e.g, e.b, e.flag);
      s += buf;
      s += e.name;
      s += "\n";
    }
  }
  return strdup(s.c_str());
}

bool PLIV_Show_FS_ColorTable(PLIV_FS_ColorTable *ct, FILE *out) {
  static const char FuncName[] = "PLIV_Show_FS_ColorTable";
  char *s = PLIV_FS_ColorTable_Info(ct);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_FS_ColorTable_Info");
    return false;
  }
  std::fprintf(out ? out : stdout, "%s\n", s);
  std::free(s);
  return true;
}

// Once the table is stored in *ctp, a failure leaves it for the caller to free. A table given up
// at a bad entry has no hash, colours still 0 and its allocated number of bins, since scaling,
// trimming and hashing come after the last entry.
bool PLIV_readFScolorLUT(const char *fname, PLIV_FS_ColorTable **ctp) {
  static const char FuncName[] = "PLIV_readFScolorLUT";
  std::string name;
  if (fname != nullptr) {
    name = fname;
  } else {
    const char *home = std::getenv("FREESURFER_HOME");
    if (home == nullptr) {
      PLIV_S_Err("FREESURFER_HOME environment variable not set");
      return false;
    }
    name = std::string(home) + "/FreeSurferColorLUT.txt";
  }
  if (ctp == nullptr || *ctp != nullptr) {
    PLIV_S_Err("Colortable pointer pointer must point to null!");
    return false;
  }
  if (!PLIV_filexists(name.c_str())) {
    PLIV_S_Err("File %s not found.\n", name.c_str());
    return false;
  }
  int64_t nraw = 0;
  char *raw = PLIV_file_suck(name.c_str(), &nraw);
  if (nraw <= 0 || raw == nullptr) {
    std::free(raw);
    PLIV_S_Err("Faile to read %s\n", name.c_str());
    return false;
  }
  const std::string text(raw, static_cast<size_t>(nraw));
  std::free(raw);

  PLIV_FS_ColorTable *ct = PLIV_CreateFS_ColorTable(256, static_cast<int>(name.size()), nullptr);
  if (ct == nullptr) return false;
  std::memcpy(ct->fname, name.c_str(), name.size() + 1);
  *ctp = ct;

  // Colour values held as trunc(value x 1000) until the scale is known.
  std::vector<int64_t> held;
  LutText in{text.data(), text.data() + text.size()};
  int k = 0;
  while (in.next_entry()) {
    // The bins may move when the table grows, so the reference to the current bin is taken
    // afterwards. The second argument is ignored for an existing table.
    if (k == ct->nbins) {
      if (PLIV_CreateFS_ColorTable(ct->nbins + 256, -1, ct) == nullptr) return false;
    }
    double v = 0;
    // The range is tested while the value is a double, because converting one outside int is
    // undefined. A fraction is cut off: 3.7 becomes label 3.
    if (!in.number(&v) || v < INT_MIN || v > INT_MAX) {
      PLIV_S_Err("Failed to read i\n(%s)", name.c_str());
      return false;
    }
    PLIV_FS_ColorTableEntry &e = ct->bins[k];
    e.iLabel = static_cast<int>(v);
    // With no name token left, the entry goes on to its colour values.
    std::string tok;
    (void)in.name(&tok);
    if (tok.size() > 5000) PLIV_SL_Warn("Unexpectedly large field!");
    std::memset(e.name, 0, sizeof e.name);
    // At most 48 characters go into the 52 zeroed bytes, which leaves a terminator in place.
    std::memcpy(e.name, tok.data(), tok.size() < PLIV_FS_CT_NAME_KEEP ? tok.size() : PLIV_FS_CT_NAME_KEEP);
    static const char *const what[] = {"Failed to read r", "Failed to read g", "Failed to read b", "Failed to read v"};
    for (int c = 0; c < 4; ++c) {
      // |value| at most 2e6 keeps every held and scaled value an int.
      if (!in.number(&v) || std::fabs(v) > 2.0e6) {
        PLIV_S_Err("%s\n(%s)", what[c], name.c_str());
        return false;
      }
      held.push_back(static_cast<int64_t>(std::trunc(v * 1000.0)));
    }
    ++k;
  }
  if (k > 0) {
    // The largest of all values, the fourth ones included, picks one scale for the whole table.
    // Below 1100 they are fractions: 0.5 is held as 500 and becomes 127. Otherwise 200 is held as
    // 200000 and becomes 200. A table holding nothing above 1 thus counts as fractions.
    int64_t top = held[0];
    for (const int64_t s : held) top = s > top ? s : top;
    const float factor = top < 1100 ? 0.255f : 0.001f;
    for (int i = 0; i < k; ++i) {
      int *dst[4] = {&ct->bins[i].r, &ct->bins[i].g, &ct->bins[i].b, &ct->bins[i].flag};
      for (int c = 0; c < 4; ++c) {
        // The product is rounded to float before it is truncated, which is what makes 1000 x 0.255
        // come out as 255 and not 254.
        const float prod = static_cast<float>(held[static_cast<size_t>(4 * i + c)]) * factor;
        *dst[c] = static_cast<int>(prod);
      }
    }
  }
  // Drops the unused bins, leaving none for a text without entries. This must precede the hash,
  // because resizing would delete it.
  if (PLIV_CreateFS_ColorTable(k, -1, ct) == nullptr) return false;
  return PLIV_FS_ColorTable_BuildHash(ct, true);
}

PLIV_COLOR_MAP *PLIV_FScolutToColorMap(const char *fname, int lbl1, int lbl2, int show, int idbase) {
  static const char FuncName[] = "PLIV_FScolutToColorMap";
  PLIV_FS_ColorTable *ct = nullptr;
  if (!PLIV_readFScolorLUT(fname, &ct)) {
    PLIV_FreeFS_ColorTable(ct);
    PLIV_S_Err("Failed baby, failed.");
    return nullptr;
  }
  PLIV_COLOR_MAP *cm = PLIV_FScolutToColorMap_eng(ct, lbl1, lbl2, show, idbase);
  // The map holds its own copies of names and colours, so the table can go.
  PLIV_FreeFS_ColorTable(ct);
  return cm;
}

PLIV_COLOR_MAP *PLIV_FScolutToColorMap_eng(PLIV_FS_ColorTable *ct, int lbl1, int lbl2, int show, int idbase) {
  static const char FuncName[] = "PLIV_FScolutToColorMap_eng";
  if (ct == nullptr) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  if (show) (void)PLIV_Show_FS_ColorTable(ct, nullptr);
  // The result is ignored: with a repeated label the first bin is used. The hash stays in the
  // caller's table.
  if (ct->labelHash == nullptr) (void)PLIV_FS_ColorTable_BuildHash(ct);
  int start = -1, S = 0;
  if (ct->nbins > 0 && ct->bins != nullptr) {
    if (lbl1 < 0) {
      start = 0;
      S = ct->bins[0].iLabel;
    } else {
      // Finds the first bin, in file order, that reaches lbl1; S is lbl1 itself even if no bin has
      // that label. With bins labelled 0, 2, 5 and bounds 1 and 4, start is 1, S is 1, E is 4, and
      // of the four rows just the one for label 2 is defined.
      for (int k = 0; k < ct->nbins && start < 0; ++k)
        if (ct->bins[k].iLabel >= lbl1) start = k;
      S = lbl1;
    }
  }
  if (start < 0) {
    PLIV_S_Err("Could not find start");
    return nullptr;
  }
  // This is the last bin in file order, which need not carry the largest label.
  int E = ct->bins[ct->nbins - 1].iLabel;
  if (lbl2 >= 0) {
    for (int k = start; k < ct->nbins; ++k)
      if (ct->bins[k].iLabel >= lbl2) {
        E = lbl2;
        break;
      }
  }
  // Worked out in 64 bits, since the difference of two ints can overflow an int.
  const int64_t n64 = static_cast<int64_t>(E) - S + 1;
  if (n64 < 1) {
    PLIV_S_Err("Last label %d below first label %d\n(table %s)", E, S, ct->fname ? ct->fname : "");
    return nullptr;
  }
  if (n64 > INT_MAX / 4) {
    PLIV_S_Err("Too many labels (%d to %d) for a colour map\n(table %s)", S, E, ct->fname ? ct->fname : "");
    return nullptr;
  }
  const int N = static_cast<int>(n64);
  auto *cm = static_cast<PLIV_COLOR_MAP *>(std::calloc(1, sizeof(PLIV_COLOR_MAP)));
  if (cm == nullptr) {
    PLIV_SL_Crit("Failed to allocate for colour map");
    return nullptr;
  }
  cm->N_Col = N;
  cm->N_Comp = 4;
  cm->M = static_cast<float **>(PLIV_allocate2D(N, 4, 4));
  cm->cname = static_cast<char **>(std::calloc(static_cast<size_t>(N), sizeof(char *)));
  cm->idvec = static_cast<int *>(std::calloc(static_cast<size_t>(N), sizeof(int)));
  char tail[64];
  std::snprintf(tail, sizeof tail, "-%d_%d", S, E);
  const std::string mapname = std::string(PLIV_FnameGet(ct->fname ? ct->fname : "", "fne", nullptr)) + tail;
  cm->Name = strdup(mapname.c_str());
  if (cm->M == nullptr || cm->cname == nullptr || cm->idvec == nullptr || cm->Name == nullptr) {
    PLIV_SL_Crit("Failed to allocate for colour map");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  for (int i = 0; i < N; ++i) {
    const int L = S + i;
    const int k = PLIV_FS_ColorTable_FindLabel(ct, L);
    if (k >= 0) {
      const PLIV_FS_ColorTableEntry &e = ct->bins[k];
      cm->M[i][0] = static_cast<float>(e.r) / 255.0f;
      cm->M[i][1] = static_cast<float>(e.g) / 255.0f;
      cm->M[i][2] = static_cast<float>(e.b) / 255.0f;
      cm->M[i][3] = 1.0f;
      cm->cname[i] = strdup(e.name);
      // Red 25, green 5, blue 25 gives 25 + 1280 + 1638400 = 1639705. The sum is made in 64 bits
      // because the reader accepts components beyond 255.
      cm->idvec[i] = idbase ? e.iLabel : static_cast<int>(static_cast<int64_t>(e.r) + 256LL * e.g + 65536LL * e.b);
    } else {
      cm->M[i][0] = cm->M[i][1] = cm->M[i][2] = 0.54321f;
      cm->M[i][3] = 0.0f;
      cm->cname[i] = strdup("undefined");
      cm->idvec[i] = 0;
    }
    if (cm->cname[i] == nullptr) {
      PLIV_SL_Crit("Failed to allocate for colour map");
      PLIV_Free_ColorMap(cm);
      return nullptr;
    }
  }
  for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
  return cm;
}
