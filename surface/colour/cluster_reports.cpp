/*
 * Turns a linked list of surface clusters into a text table, a markup element and datasets, and
 * rebuilds a command line from the options. The table, the element and the rank dataset each walk
 * the list from its head and take a cluster's rank from its place there, counted from 1, so their
 * ranks agree as long as the list is not reordered between calls. A null entry still uses up its
 * rank. The masking routine works differently: it gets a per-node array from PLIV_ClustList2Mask
 * and turns it into row and column masks for a dataset copy.
 */
#include "surface/colour/cluster_reports.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/text_buffer.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// printf into a std::string.
__attribute__((format(printf, 2, 3))) void add(std::string &s, const char *fmt, ...) {
  // The first pass tries a stack buffer. The return value is the full length even when the text
  // was cut: 511 characters fit with their terminator, while 512 or more are formatted again into
  // a heap buffer of n + 1 bytes. A negative result is a formatting error and adds nothing.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    s += buf;
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  // The first vsnprintf used up ap, so the argument list has to be started again before the second
  // pass.
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  s += big.data();
}

const char *rank_suffix(int r) {
  switch (r) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// Uses malloc because the text is released with free, as PLIV_Show_Brenlow_list does. Copying
// size() + 1 bytes brings the terminator along. Null means that memory ran out.
char *dup_text(const std::string &s) {
  char *r = static_cast<char *>(std::malloc(s.size() + 1));
  if (r != nullptr) std::memcpy(r, s.c_str(), s.size() + 1);
  return r;
}

struct TableColumn {
  const char *title;
  int width;
};
// Order and widths mirror the format string in add_row, and the heading puts the same three spaces
// after each title. A column added, moved or widened here needs the same change in add_row and in
// the numbered descriptions of kColumnBlock, or headings and figures drift apart.
const TableColumn kColumns[23] = {{"# Rank", 6},  {"num Nd", 6},   {"Area", 9},  {"Mean", 9},    {"|Mean|", 9},
                                  {"Cent", 6},    {"W Cent", 6},   {"Min V", 9}, {"Min Nd", 6},  {"Max V", 9},
                                  {"Max Nd", 6},  {"Var", 9},      {"SEM", 9},   {"Min |V|", 9}, {"|Min| Nd", 8},
                                  {"Max |V|", 9}, {"|Max| Nd", 8}, {"COM x", 9}, {"COM y", 9},   {"COM z", 9},
                                  {"Cent x", 9},  {"Cent y", 9},   {"Cent z", 9}};

const char kColumnBlock[] =
    "#Col. 0  = Rank \n#Col. 1  = Number of nodes\n#Col. 2  = Total area (units^2)\n#Col. 3  = Mean value\n#Col. "
    "4  = Mean absolute value\n#Col. 5  = Central node\n#Col. 6  = Weighted central node\n#Col. 7  = Minimum "
    "value\n#Col. 8  = Minimum node\n#Col. 9  = Maximum value\n#Col. 10 = Maximum node\n#Col. 11 = Variance\n#Col. "
    "12 = Standard error of the mean\n#Col. 13 = Minimum |value|\n#Col. 14 = |Minimum| node\n#Col. 15  = Maximum "
    "|value|\n#Col. 16 = |Maximum| node\n#Col. 17 = Center of Mass x\n#Col. 18 = Center of Mass y\n#Col. 19 = "
    "Center of Mass z\n#Col. 20 = Centroid x\n#Col. 21 = Centroid y\n#Col. 22 = Centroid z\n";

// Writes one row without its line end, so that the caller can append node numbers. The cluster
// record holds sums, which are divided here: a TotalValue of 12 over 4 nodes prints a mean of
// 3.000. The centre of mass is divided by TotalValue and the centroid by the node count. The
// standard error is the root of variance over nodes, so variance 4 with 16 nodes gives 0.500.
void add_row(std::string &s, int rank, const PLIV_CLUST_DATUM *cd) {
  const float nn = static_cast<float>(cd->N_Node);
  const float mean = cd->TotalValue / nn, amean = cd->TotalAbsValue / nn;
  const double sem = std::sqrt(static_cast<double>(cd->Variance / nn));
  add(s,
      "%6d   %6d   %9.2f   %9.3f   %9.3f   %6d   %6d   %9.3f   %6d   %9.3f   %6d   %9.3f   %9.3f   %9.3f   %8d   "
      "%9.3f   %8d   %9.3f   %9.3f   %9.3f   %9.3f   %9.3f   %9.3f",
      rank, cd->N_Node, cd->TotalArea, mean, amean, cd->CentralNode, cd->WeightedCentralNode, cd->MinValue, cd->MinNode,
      cd->MaxValue, cd->MaxNode, cd->Variance, sem, cd->MinAbsValue, cd->MinAbsNode, cd->MaxAbsValue, cd->MaxAbsNode,
      cd->CenterOfMass[0] / cd->TotalValue, cd->CenterOfMass[1] / cd->TotalValue, cd->CenterOfMass[2] / cd->TotalValue,
      cd->Centroid[0] / nn, cd->Centroid[1] / nn, cd->Centroid[2] / nn);
}

}  // namespace

char *PLIV_ClustCommandLineFromOpt(const char *prog, const PLIV_SurfaceObject *SO, const PLIV_Brenlow_Opt *opt,
                                   const char *extra) {
  if (opt == nullptr) return nullptr;
  std::string surf = "SOunknown";
  if (SO != nullptr) {
    char *fn = PLIV_SurfaceFileName(SO, true);
    // The name is copied into surf before fn is freed. Freeing a null fn is harmless.
    surf = fn != nullptr ? fn : "Qui_Etes_Vous.gii";
    std::free(fn);
  }
  std::string s;
  add(s, "%s -i %s -input %s %d -rmm %f ", prog != nullptr ? prog : "Brenlow", surf.c_str(),
      opt->InputName != nullptr ? opt->InputName : "NO_INPUT_NAME", opt->DataColumn, opt->MinDistance);
  // A negative column means no threshold, and mode 0 writes nothing even with a column set. Modes
  // 1 and 2 use only the first value of ThresholdRange, modes 3 and 4 use both.
  if (opt->ThresholdColumn >= 0) {
    switch (opt->ThresholdMode) {
      case 0: break;
      case 1: add(s, "-thresh_col %d -thresh %f ", opt->ThresholdColumn, opt->ThresholdRange[0]); break;
      case 2: add(s, "-thresh_col %d -athresh %f ", opt->ThresholdColumn, opt->ThresholdRange[0]); break;
      case 3:
        add(s, "-thresh_col %d -ex_range %f %f ", opt->ThresholdColumn, opt->ThresholdRange[0], opt->ThresholdRange[1]);
        break;
      case 4:
        add(s, "-thresh_col %d -in_range %f %f ", opt->ThresholdColumn, opt->ThresholdRange[0], opt->ThresholdRange[1]);
        break;
      default: s += "NO_COMPARABLE_THRESHOLD "; break;
    }
  }
  // A negative area is a node count: written whole, without a conversion
  // to int that a huge one would overflow.
  if (opt->MinArea < 0)
    add(s, "-n %.0f ", std::trunc(-static_cast<double>(opt->MinArea)));
  else if (opt->MinArea > 0)
    add(s, "-amm2 %f ", opt->MinArea);
  // Sort codes other than 2 and 3 are written as no sorting. The trailing space of each option
  // keeps extra separate from it.
  s += opt->SortBy == 2 ? "-sort_n_nodes " : opt->SortBy == 3 ? "-sort_area " : "-sort_none ";
  s += opt->FindCentral != 0 ? "-cent " : "-no_cent ";
  if (extra != nullptr) s += extra;
  PLIV_STRING *sb = PLIV_StringAppend(nullptr, nullptr);
  sb = PLIV_StringAppend(sb, s.c_str());
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb == nullptr) return nullptr;
  // Only the holder is freed here; its text passes to the caller, who frees it.
  char *r = sb->s;
  std::free(sb);
  return r;
}

// Builds the whole table in memory before copying it out, so a caller gets either the full text or
// null. Lines that are not cluster rows start with "#", which lets a reader of numeric columns
// tell them apart.
char *PLIV_Show_Brenlow_list_Info(DList *list, int detail, const char *cmd, const char *opt_text) {
  if (list == nullptr) return dup_text("NULL cluster list.\n");
  if (list->size == 0) return dup_text("Empty cluster list.\n");
  std::string s;
  if (opt_text == nullptr || std::strstr(opt_text, "No1DColHead") == nullptr) s += kColumnBlock;
  add(s, "#Command history:\n#%s\n", cmd != nullptr ? cmd : "");
  for (const TableColumn &c : kColumns) add(s, "%*s   ", c.width, c.title);
  s += "\n";
  if (detail == 1) s += "#Other columns: list of 5 first nodes in ROI.\n";
  if (detail == 2) s += "#Other columns: list all  nodes in ROI.\n";
  const int size = list->size;
  if (detail >= 1) add(s, "#A total of %d cluster%s were found.\n", size, size == 1 ? "" : "s");
  int r = 0;
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    // Counted before the null test, so a missing cluster gets a message line and the next one
    // keeps its own place number.
    ++r;
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(el->data);
    if (cd == nullptr) {
      add(s, "#%d%s cluster element is NULL!\n", r, rank_suffix(r));
      continue;
    }
    if (detail >= 1) add(s, "#%d%s cluster\n", r, rank_suffix(r));
    add_row(s, r, cd);
    if (detail >= 1) {
      s += "\t";
      // Detail 1 shows at most five nodes: a cluster of 3 lists 3, a cluster of 40 lists 5. Any
      // larger detail lists them all.
      const int show = detail == 1 ? (cd->N_Node < 5 ? cd->N_Node : 5) : cd->N_Node;
      for (int k = 0; k < show; ++k) add(s, "%d\t", cd->NodeList[k]);
    }
    s += "\n";
  }
  return dup_text(s);
}

bool PLIV_Show_Brenlow_list(DList *list, FILE *out, int detail, const char *cmd, const char *opt_text) {
  static const char FuncName[] = {"PLIV_Show_Brenlow_list"};
  char *s = PLIV_Show_Brenlow_list_Info(list, detail, cmd, opt_text);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_Show_Brenlow_list_Info");
    return false;
  }
  std::fputs(s, out != nullptr ? out : stdout);
  std::free(s);
  return true;
}

// Fills the element column by column, since NI_add_column takes one whole column at a time. The
// six coordinate columns of the text table are left out. An empty list gives an element of no rows
// rather than null.
NI_element *PLIV_Brenlow_list_2_nel(DList *list, const PLIV_Brenlow_Opt *opt, const char *cmd) {
  static const char FuncName[] = {"PLIV_Brenlow_list_2_nel"};
  (void)opt;
  if (list == nullptr) return nullptr;
  const int n = list->size;
  NI_element *nel = NI_new_data_element("Brenlow", n);
  if (nel == nullptr) return nullptr;
  static const char *const labels[17] = {"Rank",   "num Nd",  "Area",     "Mean",    "|Mean|",  "Cent",
                                         "W Cent", "Min V",   "Min Nd",   "Max V",   "Max Nd",  "Var",
                                         "SEM",    "Min |V|", "|Min| Nd", "Max |V|", "|Max| Nd"};
  std::string joined;
  for (int k = 0; k < 17; ++k) {
    if (k > 0) joined += ";";
    joined += labels[k];
  }
  NI_set_attribute(nel, "ColumnLabels", joined.c_str());
  NI_set_attribute(nel, "CommandLine", cmd != nullptr ? cmd : "");
  // Indexed by the same k as labels and as the switch below. The three must agree: a true entry
  // here sends iv, a false one fv, so a mismatch would add a column of zeros.
  static const bool is_int[17] = {true,  true, false, false, false, true, true,  false, true,
                                  false, true, false, false, false, true, false, true};
  // The list is flattened once so that each of the 17 passes can index it by row. The passes run
  // to list->size, which must therefore match the number of linked elements.
  std::vector<const PLIV_CLUST_DATUM *> rows;
  int pos = 0;
  for (DListElmt *el = list->head; el != nullptr; el = el->next, ++pos) {
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(el->data);
    if (cd == nullptr) PLR_Warn(" cluster %d element is NULL!\n", pos);
    rows.push_back(cd);
  }
  for (int k = 0; k < 17; ++k) {
    // Both vectors start at zero for each column, so the row of a null cluster stays 0 throughout,
    // its rank included. The spare element keeps data() usable when n is 0.
    std::vector<int> iv(static_cast<size_t>(n) + 1, 0);
    std::vector<float> fv(static_cast<size_t>(n) + 1, 0.0f);
    for (int r = 0; r < n; ++r) {
      const PLIV_CLUST_DATUM *cd = rows[r];
      if (cd == nullptr) continue;
      const float nn = static_cast<float>(cd->N_Node);
      switch (k) {
        case 0: iv[r] = r + 1; break;
        case 1: iv[r] = cd->N_Node; break;
        case 2: fv[r] = cd->TotalArea; break;
        case 3: fv[r] = cd->TotalValue / nn; break;
        case 4: fv[r] = cd->TotalAbsValue / nn; break;
        case 5: iv[r] = cd->CentralNode; break;
        case 6: iv[r] = cd->WeightedCentralNode; break;
        case 7: fv[r] = cd->MinValue; break;
        case 8: iv[r] = cd->MinNode; break;
        case 9: fv[r] = cd->MaxValue; break;
        case 10: iv[r] = cd->MaxNode; break;
        case 11: fv[r] = cd->Variance; break;
        case 12: fv[r] = std::sqrt(cd->Variance / nn); break;
        case 13: fv[r] = cd->MinAbsValue; break;
        case 14: iv[r] = cd->MinAbsNode; break;
        case 15: fv[r] = cd->MaxAbsValue; break;
        default: iv[r] = cd->MaxAbsNode; break;
      }
    }
    if (is_int[k])
      NI_add_column(nel, NI_INT, iv.data());
    else
      NI_add_column(nel, NI_FLOAT, fv.data());
  }
  return nel;
}

PLIV_DSET *PLIV_MaskDsetByClustList(PLIV_DSET *dset, const PLIV_SurfaceObject *SO, DList *list, unsigned char full) {
  static const char FuncName[] = {"PLIV_MaskDsetByClustList"};
  if (list == nullptr || list->size == 0) {
    PLIV_SL_Err("NULL or empty list");
    return nullptr;
  }
  if (dset == nullptr || dset->dnel == nullptr || SO == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  // The result is indexed by node number, and a nonzero entry marks a clustered node. It must be
  // freed on each way out from here.
  int *rank = PLIV_ClustList2Mask(list, SO->N_Node);
  if (rank == nullptr) {
    PLR_Err("No nodes in list or bad list");
    return nullptr;
  }
  const int rows = dset->dnel->vec_len, cols = dset->dnel->vec_num;
  const int *ind = PLIV_GetNodeDef(dset);
  if (ind == nullptr) {
    std::free(rank);
    PLIV_SL_Err("Failed to find node index column");
    return nullptr;
  }
  std::vector<unsigned char> rowmask(static_cast<size_t>(rows) + 1, 0), colmask(static_cast<size_t>(cols) + 1, 0);
  // Rows are matched through the node index column, not by position: if row 2 holds node 7,
  // rowmask[2] is set when rank[7] is nonzero. The range test comes first because the node number
  // is used as an index into rank.
  for (int i = 0; i < rows; ++i)
    if (ind[i] >= 0 && ind[i] < SO->N_Node && rank[ind[i]] != 0) rowmask[i] = 1;
  for (int j = 0; j < cols; ++j) colmask[j] = PLIV_isDsetColumn_inferred(dset, j) ? 0 : 1;
  std::free(rank);
  // The sense of full is inverted for this call: 0 when the rows of unclustered nodes are to stay,
  // 1 when they are to go.
  PLIV_DSET *copy = PLIV_MaskedCopyofDset(dset, rowmask.data(), colmask.data(), full ? 0 : 1, 1);
  if (copy == nullptr) PLIV_SL_Err("Failed to create masked copy of input");
  return copy;
}

// Two layouts share one pair of arrays. With clusters {5, 9} and {2}, the short form gives nodes
// 5, 9, 2 with ranks 1, 1, 2. The full form has one row per surface node, where row number equals
// node number, and sets ranks[5] and ranks[9] to 1 and ranks[2] to 2.
PLIV_DSET *PLIV_Brenlow_list_2_DsetMask(const PLIV_SurfaceObject *SO, DList *list, unsigned char full,
                                        const char *name) {
  static const char FuncName[] = {"PLIV_Brenlow_list_2_DsetMask"};
  if (list == nullptr || list->size == 0) {
    PLIV_SL_Err("NULL or empty list");
    return nullptr;
  }
  if (SO == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  long long N = 0;
  if (full) {
    N = SO->N_Node;
  } else {
    for (DListElmt *el = list->head; el != nullptr; el = el->next) {
      const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(el->data);
      // Null clusters are skipped here as in the filling loop below, so the total equals the
      // number of rows written there.
      if (cd != nullptr) N += cd->N_Node;
    }
  }
  std::vector<int> nodes, ranks;
  try {
    // A failed allocation throws; it is caught here and becomes a message and a null result, like
    // the other failures.
    nodes.assign(static_cast<size_t>(N) + 1, 0);
    ranks.assign(static_cast<size_t>(N) + 1, 0);
  } catch (...) {
    PLIV_SL_Crit("Failed to allocate NodeIndex and or Val");
    return nullptr;
  }
  if (full)
    for (int i = 0; i < N; ++i) nodes[i] = i;
  int r = 0;
  size_t row = 0;
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    ++r;
    const auto *cd = static_cast<const PLIV_CLUST_DATUM *>(el->data);
    if (cd == nullptr) continue;
    for (int k = 0; k < cd->N_Node; ++k) {
      const int v = cd->NodeList[k];
      if (full) {
        // In the full form the node number is an index into ranks, so it has to lie within the
        // surface before the store.
        if (v < 0 || v >= SO->N_Node) {
          PLIV_SL_Err("Node %d of cluster %d is outside the surface's %d nodes", v, r, SO->N_Node);
          return nullptr;
        }
        ranks[v] = r;
      } else {
        nodes[row] = v;
        ranks[row] = r;
        ++row;
      }
    }
  }
  PLIV_DSET *dset = PLIV_CreateDsetPointer(name, PLIV_NODE_ROI, nullptr, nullptr, static_cast<int>(N));
  if (dset == nullptr) return nullptr;
  if (!PLIV_AddDsetNelCol(dset, "le Node Def", PLIV_NODE_INDEX, nodes.data(), nullptr, 1) ||
      !PLIV_AddDsetNelCol(dset, "Cluster Rank", PLIV_NODE_INT, ranks.data(), nullptr, 1)) {
    std::fprintf(stderr, "Error  %s:\nFailed in PLIV_AddNelCol", FuncName);
    // If the first column fails the second is not tried. Either way the half-built dataset is
    // freed, so the caller never receives one without ranks.
    PLIV_FreeDset(dset);
    return nullptr;
  }
  return dset;
}
