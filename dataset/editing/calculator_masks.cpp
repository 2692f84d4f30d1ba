/*
 * Turns a command text of letter bindings and an expression into a byte mask. EDT_calcmask splits
 * the text, read_options fills a CalcState by opening datasets and noting shifts, and the
 * expression is then run over the voxels in blocks. Letters index the state's arrays as 0 to 25,
 * and a letter is bound to a dataset or to a shifted view of one, never both. Options act in the
 * order given, so a dataset must come before the shifts of it. When the first dataset has a node
 * list, EDT_calcmask_to_nodes finally spreads the voxel mask onto node numbers.
 */
#include "dataset/editing/calculator_masks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/open_dataset.h"
#include "dataset/records.h"
#include "image/integer_lists.h"
#include "numeric/expression_parser.h"
#include "runtime/arg_lists.h"
#include "runtime/trace.h"

namespace {

// What a shifted index outside the grid reads: the nearest edge voxel, the voxel wrapped round
// from the other side, or the value 0.
enum EdgeMode { EDGE_STOP = 0, EDGE_WRAP = 1, EDGE_ZERO = 2 };

// A letter that reads another letter's dataset at a fixed voxel offset. The mode is copied when
// the shift is read, so a later -ds option does not change it.
struct Shift {
  bool on = false;
  int source = -1;
  int di = 0, dj = 0, dk = 0;
  int mode = EDGE_STOP;
};

// The state of one call.
struct CalcState {
  THD_3DIM_DATASET* ds[26] = {nullptr};
  THD_3DIM_DATASET* grid = nullptr;  // the empty copy that gives the predefined letters' grid
  int kind[26] = {0};
  float fac[26] = {0};
  // Points into the first brick of the dataset in ds, so it is not freed here. It stays null for
  // types other than byte, short and float, and such a letter then evaluates as 0.
  const void* data[26] = {nullptr};
  Shift shift[26];
  int used[26] = {0};
  PARSER_codeblock* code = nullptr;
  // -1 until the first dataset is opened; each later one must have the same number of voxels.
  int nvox = -1;
  int mode = EDGE_STOP;

  // Runs on every return from EDT_calcmask, which is why the early returns while reading options
  // free nothing themselves.
  ~CalcState() {
    for (auto*& d : ds) {
      THD_free_dataset(d);
      d = nullptr;
    }
    THD_free_dataset(grid);
    std::free(code);
  }
};

// The command's words, split by the shared argument-list splitter.
std::vector<std::string> split_tokens(const char* text) {
  std::vector<std::string> tok;
  int n = 0;
  char** words = nullptr;
  args_append_tokens(text, 0, nullptr, &n, &words);
  for (int i = 0; words != nullptr && i < n; ++i) tok.emplace_back(words[i]);
  free_arg_list(n, words);
  return tok;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Scales in float before widening to double: a short 3 with factor 0.5 gives 1.5. L must be a
// letter with a dataset and non-null data.
double stored_value(const CalcState& st, int L, long n) {
  switch (st.kind[L]) {
    case MRI_byte: return static_cast<float>(static_cast<const unsigned char*>(st.data[L])[n]) * st.fac[L];
    case MRI_short: return static_cast<float>(static_cast<const short*>(st.data[L])[n]) * st.fac[L];
    case MRI_float: return static_cast<const float*>(st.data[L])[n] * st.fac[L];
    default: return 0.0;
  }
}

// Binds letter L to the shift described by arg; false after a message.
bool read_shift(CalcState& st, int L, const std::string& arg) {
  int src = arg[0] - 'a';
  // A shift letter has no dataset of its own, so it cannot be the source of another shift.
  if (st.ds[src] == nullptr) {
    std::fprintf(stderr, "** -cmask: Must define dataset %c before using it in %s\n", arg[0], arg.c_str());
    return false;
  }
  int sh[4] = {0, 0, 0, 0};
  if (arg[1] == '[') {
    // Negative offsets are allowed for this one parse, then switched off again so that other
    // integer lists are read as before.
    THD_set_intlist_negative_ok(1);
    int* list = THD_intlist_parse(9999, arg.c_str() + 1);
    THD_set_intlist_negative_ok(0);
    // The list starts with its count, and there must be exactly four offsets: i, j, k and time.
    // For a[1,0,-1,0] the shift is +1 in i and -1 in k.
    if (list == nullptr || list[0] != 4) {
      std::free(list);
      std::fprintf(stderr, "** -cmask: Illegal differential subscripting %s\n", arg.c_str());
      return false;
    }
    for (int i = 0; i < 4; ++i) sh[i] = list[i + 1];
    std::free(list);
  } else {
    // The short form moves one step along one axis: a-k sets the k offset to -1.
    int d = arg[1] == '+' ? 1 : -1;
    switch (arg[2]) {
      case 'i': sh[0] = d; break;
      case 'j': sh[1] = d; break;
      case 'k': sh[2] = d; break;
      case 'l': sh[3] = d; break;
      default: std::fprintf(stderr, "** -cmask: Bad differential subscripting %s\n", arg.c_str()); return false;
    }
  }
  // One volume per dataset is used, so a time offset is dropped with a warning and the rest of the
  // shift still counts.
  if (sh[3] != 0) {
    std::fprintf(stderr, "++ -cmask: Warning: differential time shifting %s not allowed\n", arg.c_str());
    sh[3] = 0;
  }
  if (sh[0] == 0 && sh[1] == 0 && sh[2] == 0)
    std::fprintf(stderr, "++ -cmask: differential subscript %s is all zero\n", arg.c_str());
  Shift& s = st.shift[L];
  s.on = true;
  s.source = src;
  s.di = sh[0];
  s.dj = sh[1];
  s.dk = sh[2];
  s.mode = st.mode;
  return true;
}

// Binds letter L to the dataset named by arg; false after a message.
bool read_dataset(CalcState& st, int L, const std::string& arg) {
  // Without a selector just the first volume is opened. With one, the first volume it selects is
  // the one used, as everything below reads index 0.
  std::string name = arg.find('[') != std::string::npos ? arg : arg + "[0]";
  THD_3DIM_DATASET* ds = THD_open_dataset(name.c_str());
  if (ds == nullptr) {
    std::fprintf(stderr, "** -cmask: can't open dataset %s\n", name.c_str());
    return false;
  }
  // Stored before the checks that can fail, so that the state's destructor frees it then too.
  st.ds[L] = ds;
  long nv = static_cast<long>(DSET_NVOX(ds));
  if (st.nvox < 0) {
    st.nvox = static_cast<int>(nv);
  } else if (nv != st.nvox) {
    std::fprintf(stderr, "** -cmask: dataset %s differs in size from others\n", arg.c_str());
    return false;
  }
  if (!THD_load_datablock(ds->dblk) || THD_count_databricks(ds->dblk) != DSET_NVALS(ds)) {
    std::fprintf(stderr, "** -cmask: Can't read data brick for dataset %s\n", arg.c_str());
    return false;
  }
  st.kind[L] = DSET_BRICK_TYPE(ds, 0);
  float f = DSET_BRICK_FACTOR(ds, 0);
  // A factor of 0 means the stored values are unscaled, so it becomes 1 rather than wiping them
  // out.
  st.fac[L] = f == 0.0f ? 1.0f : f;
  if (st.kind[L] == MRI_byte || st.kind[L] == MRI_short || st.kind[L] == MRI_float) st.data[L] = DSET_ARRAY(ds, 0);
  return true;
}

bool read_options(CalcState& st, const std::vector<std::string>& tok) {
  ENTRY("CALC_read_opts");
  // Reading stops at the first word without a leading dash. An option's argument is consumed by
  // its own branch, so an expression such as -a is not mistaken for an option.
  for (size_t k = 0; k < tok.size() && tok[k][0] == '-'; ++k) {
    const std::string& t = tok[k];
    if (t.compare(0, 4, "-exp") == 0) {
      if (st.code != nullptr) {
        std::fprintf(stderr, "** -cmask: cannot have 2 -expr options!\n");
        return false;
      }
      if (++k >= tok.size()) {
        std::fprintf(stderr, "** -cmask: need argument after -expr!\n");
        return false;
      }
      st.code = PARSER_generate_code(tok[k].c_str());
      if (st.code == nullptr) {
        std::fprintf(stderr, "** -cmask: illegal expression!\n");
        return false;
      }
      PARSER_flag_used_symbols(st.code, st.used);
    } else if (t.compare(0, 6, "-dsSTO") == 0) {
      st.mode = EDGE_STOP;
    } else if (t.compare(0, 6, "-dsWRA") == 0) {
      st.mode = EDGE_WRAP;
    } else if (t.compare(0, 6, "-dsZER") == 0) {
      st.mode = EDGE_ZERO;
    } else if (t.size() == 2 && is_lower(t[1])) {
      int L = t[1] - 'a';
      if (st.ds[L] != nullptr || st.shift[L].on) {
        std::fprintf(stderr, "** -cmask: Can't define %c symbol twice\n", t[1]);
        return false;
      }
      if (++k >= tok.size()) {
        std::fprintf(stderr, "** -cmask: need argument after %s\n", t.c_str());
        return false;
      }
      const std::string& arg = tok[k];
      // The shift forms are tried before a dataset name, so an argument such as b[2] is read as a
      // subscript of letter b and not as a dataset called b.
      bool subscript = arg.size() >= 3 && is_lower(arg[0]) && arg[1] == '[';
      bool relative = arg.size() == 3 && is_lower(arg[0]) && (arg[1] == '+' || arg[1] == '-');
      if (subscript || relative) {
        if (!read_shift(st, L, arg)) return false;
      } else if (!read_dataset(st, L, arg)) {
        return false;
      }
    } else {
      std::fprintf(stderr, "** -cmask: Unknown option: %s\n", t.c_str());
      return false;
    }
  }
  return true;
}

// With n = 64, index -1 becomes 0 in stop mode and 63 in wrap mode. The second modulo is needed
// because % keeps the sign of a negative index. The zero flag is set but never cleared, so the
// caller must start it at false.
int wrap_index(int v, int n, int mode, bool* zero) {
  if (v >= 0 && v < n) return v;
  if (mode == EDGE_STOP) return v < 0 ? 0 : n - 1;
  if (mode == EDGE_WRAP) return ((v % n) + n) % n;
  *zero = true;
  return 0;
}

}  // namespace

// The result is indexed by node number, and the caller frees it. Voxels {1, 0, 1} with nodes {2,
// 5, 7} give 8 bytes with nodes 2 and 7 set; a forced length of 10 gives 10 bytes with the same
// nodes set.
unsigned char* EDT_calcmask_to_nodes(const unsigned char* vmask, int nvox, const int* node_list, int nnodes,
                                     int forced_mask_length, int* nmask) {
  if (nmask) *nmask = 0;
  if (vmask == nullptr || node_list == nullptr || nnodes <= 0) return nullptr;
  int nodemax = *std::max_element(node_list, node_list + nnodes);
  if (forced_mask_length > 0) {
    if (nodemax >= forced_mask_length) {
      std::fprintf(stderr,
                   "** nodemax(+1) of %d(+1) is larger than the forced_mask_length of %d\n"
                   "   -cmask datasets may be inappropriate for surface used\n",
                   nodemax, forced_mask_length);
      return nullptr;
    }
    nodemax = forced_mask_length - 1;
  }
  // The loop below reads one node per voxel, so the list must be at least nvox long, and distinct
  // nodes need at least nvox places in the result.
  if (nodemax + 1 < nvox || nnodes < nvox) {
    std::fprintf(stderr,
                 "** Gosh darn it Brodwin! Now how on earth can that happen?\n"
                 "   nodemax(+1) is %d(+1) and CALC_nvox is %d\n   Tamsek was right now, all along!\n",
                 nodemax, nvox);
    return nullptr;
  }
  auto* m = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(nodemax) + 1, 1));
  if (m == nullptr) return nullptr;
  for (int n = 0; n < nvox; ++n)
    if (vmask[n] && node_list[n] >= 0) m[node_list[n]] = 1;
  if (nmask) *nmask = nodemax + 1;
  return m;
}

// Returns a malloc'd array of 0 and 1 that the caller frees, or null on failure. Despite its name,
// ninmask receives the length of the mask, not the number of voxels set.
unsigned char* EDT_calcmask(const char* cmd, int* ninmask, int forced_mask_length) {
  ENTRY("EDT_calcmask");
  if (cmd == nullptr) return nullptr;
  std::vector<std::string> tok = split_tokens(cmd);
  if (tok.empty()) return nullptr;
  CalcState st;
  if (!read_options(st, tok)) return nullptr;
  // The first dataset by letter, not by place in the command, supplies the coordinate grid and the
  // node list.
  int first = -1;
  for (int L = 0; L < 26 && first < 0; ++L)
    if (st.ds[L] != nullptr) first = L;
  if (first < 0) {
    std::fprintf(stderr, "** -cmask: No actual input datasets given!\n");
    return nullptr;
  }
  if (st.code == nullptr) {
    std::fprintf(stderr, "** -cmask: No expression given!\n");
    return nullptr;
  }
  int npredef = 0;
  bool predef[26] = {false};
  for (int L = 0; L < 26; ++L) {
    bool bound = st.ds[L] != nullptr || st.shift[L].on;
    if (bound && !st.used[L]) {
      std::fprintf(stderr, "++ -cmask: input '%c' is not used in the expression\n", 'a' + L);
    } else if (!bound && st.used[L]) {
      // Unbound i, j, k stand for voxel indices and x, y, z for coordinates; binding one of them
      // to a dataset replaces that meaning. Other unbound letters draw a warning and evaluate as
      // 0.
      if (std::strchr("ijkxyz", 'a' + L) != nullptr) {
        predef[L] = true;
        ++npredef;
      } else {
        std::fprintf(stderr, "++ -cmask: symbol %c is used but not defined\n", 'a' + L);
      }
    }
  }
  // The grid of the predefined letters: an empty copy of the first bound dataset.
  st.grid = EDIT_empty_copy(st.ds[first]);
  const THD_3DIM_DATASET* g = st.grid;
  const int gnx = DSET_NX(g), gny = DSET_NY(g);
  const float org[3] = {g->daxes->xxorg, g->daxes->yyorg, g->daxes->zzorg};
  const float del[3] = {g->daxes->xxdel, g->daxes->yydel, g->daxes->zzdel};

  // Surface nodes: check the forced length before any work.
  const THD_DATABLOCK* blk = st.ds[first]->dblk;
  const bool nodes = blk->node_list != nullptr && blk->nnodes > 0;
  if (nodes && forced_mask_length > 0) {
    int nodemax = *std::max_element(blk->node_list, blk->node_list + blk->nnodes);
    if (nodemax >= forced_mask_length) {
      std::fprintf(stderr,
                   "** nodemax(+1) of %d(+1) is larger than the forced_mask_length of %d\n"
                   "   -cmask datasets may be inappropriate for surface used\n",
                   nodemax, forced_mask_length);
      if (ninmask) *ninmask = 0;
      return nullptr;
    }
  }

  const int nvox = st.nvox;
  const int kBlock = 1024;
  // Each letter owns a run of 1024 doubles that starts as zeros, and letters skipped below keep
  // them. The buffer must not be resized, since arrays points into it.
  std::vector<double> buf(26 * static_cast<size_t>(kBlock), 0.0), out(kBlock);
  const double* arrays[26];
  for (int L = 0; L < 26; ++L) arrays[L] = buf.data() + static_cast<size_t>(L) * kBlock;
  // At least one byte is requested because malloc(0) may return null, which would look like a
  // failure.
  auto* mask = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(nvox > 0 ? nvox : 1)));
  if (mask == nullptr) return nullptr;
  for (int b0 = 0; b0 < nvox; b0 += kBlock) {
    // The last block may be short: 2500 voxels run as 1024, 1024 and 452.
    const int nb = std::min(kBlock, nvox - b0);
    for (int L = 0; L < 26; ++L) {
      double* v = buf.data() + static_cast<size_t>(L) * kBlock;
      if (st.shift[L].on) {
        const Shift& s = st.shift[L];
        const THD_3DIM_DATASET* S = st.ds[s.source];
        if (st.data[s.source] == nullptr) continue;
        const int nx = DSET_NX(S), ny = DSET_NY(S), nz = DSET_NZ(S);
        for (int q = 0; q < nb; ++q) {
          long n = b0 + q, src = n;
          if (s.di || s.dj || s.dk) {
            bool zero = false;
            // The linear index is split into i, j, k, shifted, then joined again. With nx = 4 and
            // ny = 3, voxel 17 is (1, 1, 1); a shift of +1 in i reads voxel 18.
            int i = wrap_index(static_cast<int>(n % nx) + s.di, nx, s.mode, &zero);
            int j = wrap_index(static_cast<int>((n / nx) % ny) + s.dj, ny, s.mode, &zero);
            int k = wrap_index(static_cast<int>(n / (static_cast<long>(nx) * ny)) + s.dk, nz, s.mode, &zero);
            if (zero) {
              v[q] = 0.0;
              continue;
            }
            src = (static_cast<long>(k) * ny + j) * nx + i;
          }
          v[q] = stored_value(st, s.source, src);
        }
      } else if (st.ds[L] != nullptr) {
        if (st.data[L] == nullptr) continue;
        for (int q = 0; q < nb; ++q) v[q] = stored_value(st, L, b0 + q);
      } else if (predef[L] && npredef > 0) {
        const char c = static_cast<char>('a' + L);
        for (int q = 0; q < nb; ++q) {
          long n = b0 + q;
          long idx[3] = {n % gnx, (n / gnx) % gny, n / (static_cast<long>(gnx) * gny)};
          if (c == 'i' || c == 'j' || c == 'k')
            v[q] = static_cast<double>(idx[c - 'i']);
          else {
            // x, y and z follow the grid's first, second and third axes, whatever their
            // orientation. Origin -90 and spacing 3 put index 2 at -84.
            int a = c - 'x';
            v[q] = static_cast<double>(org[a] + static_cast<float>(idx[a]) * del[a]);
          }
        }
      }
    }
    PARSER_evaluate_vector(st.code, arrays, nb, out.data());
    // Negative and fractional results count as inside the mask, and so does NaN, since it compares
    // unequal to 0.
    for (int q = 0; q < nb; ++q) mask[b0 + q] = out[q] != 0.0 ? 1 : 0;
  }

  int len = nvox;
  if (nodes) {
    unsigned char* m = EDT_calcmask_to_nodes(mask, nvox, blk->node_list, blk->nnodes, forced_mask_length, &len);
    // The voxel mask is finished with whether or not the node mask could be made, so it is freed
    // before the test.
    std::free(mask);
    if (m == nullptr) {
      if (ninmask) *ninmask = 0;
      return nullptr;
    }
    mask = m;
  }
  if (ninmask) *ninmask = len;
  return mask;
}
