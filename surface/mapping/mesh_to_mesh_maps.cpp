/*
 * Owns the life cycle of a mapping record: creating, freeing, describing, saving, loading and
 * deriving it from a morph record. In memory each mesh-1 entry has its own neighbour and weight
 * lists; in a file these are joined end to end into two long columns, and the per-entry counts
 * tell where each list starts. Saving runs through PLIV_M2M_to_zarl and loading through
 * PLIV_zarl_to_M2M, so a change to the stored elements must be made in both. Failure paths hand
 * partly built records to PLIV_FreeM2M, which therefore has to accept missing arrays.
 */
#include "surface/mapping/mesh_to_mesh_maps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "runtime/number_text.h"
#include "runtime/parsed_names.h"
#include "runtime/text_buffer.h"
#include "surface/datasets/surface_markup.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"

// Makes a zeroed record for N entries with its own copies of the id codes. The per-entry lists
// start null and M1n starts all zero, so the caller must fill in the node numbers.
PLIV_M2M_STRUCT *PLIV_NewM2M(const char *M1_IDcode, int N, const char *M2_IDcode, int M2_N_Nodes) {
  static const char FuncName[] = {"PLIV_NewM2M"};
  auto *M = static_cast<PLIV_M2M_STRUCT *>(calloc(1, sizeof(PLIV_M2M_STRUCT)));
  // Covers a negative N as well as a failed allocation; free accepts the null of the latter.
  if (!M || N < 0) {
    free(M);
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  M->M1_N_Nodes = M->M1Nn = N;
  M->M2_N_Nodes = M2_N_Nodes;
  if (M1_IDcode) M->M1_IDcode = PLIV_copy_string(M1_IDcode);
  if (M2_IDcode) M->M2_IDcode = PLIV_copy_string(M2_IDcode);
  // One spare entry keeps every request above zero bytes, so with N = 0 a null pointer still means
  // failure.
  const size_t n = static_cast<size_t>(N) + 1;
  M->M1n = static_cast<int *>(calloc(n, sizeof(int)));
  M->M2t_M1n = static_cast<int *>(calloc(n, sizeof(int)));
  M->M2pb_M1n = static_cast<float *>(calloc(2 * n, sizeof(float)));
  M->M2p_M1n = static_cast<float *>(calloc(3 * n, sizeof(float)));
  M->PD = static_cast<double *>(calloc(n, sizeof(double)));
  M->M2Nne_M1n = static_cast<int *>(calloc(n, sizeof(int)));
  M->M2ne_M1n = static_cast<int **>(calloc(n, sizeof(int *)));
  M->M2we_M1n = static_cast<double **>(calloc(n, sizeof(double *)));
  if (!M->M1n || !M->M2t_M1n || !M->M2pb_M1n || !M->M2p_M1n || !M->PD || !M->M2Nne_M1n || !M->M2ne_M1n ||
      !M->M2we_M1n) {
    PLIV_SL_Crit("Failed to allocate");
    // The record may be half built here. Because calloc cleared it, each array is either allocated
    // or null.
    return PLIV_FreeM2M(M);
  }
  return M;
}

// Frees the record with everything it owns and returns null, so that callers can free and fail in
// one return statement.
PLIV_M2M_STRUCT *PLIV_FreeM2M(PLIV_M2M_STRUCT *M) {
  if (!M) return nullptr;
  // M1Nn is the loop bound, so it must never exceed the number of entries the two list tables were
  // allocated for.
  for (int i = 0; i < M->M1Nn; ++i) {
    // The table itself can be null after a failed allocation in PLIV_NewM2M.
    if (M->M2we_M1n) free(M->M2we_M1n[i]);
    if (M->M2ne_M1n) free(M->M2ne_M1n[i]);
  }
  free(M->M2we_M1n);
  free(M->M2ne_M1n);
  free(M->M2Nne_M1n);
  free(M->PD);
  free(M->M2p_M1n);
  free(M->M2pb_M1n);
  free(M->M2t_M1n);
  free(M->M1n);
  free(M->M1_IDcode);
  free(M->M2_IDcode);
  free(M);
  return nullptr;
}

// Describes one entry as text, which the caller frees. A null record or an unknown node yields a
// text saying so, not a null pointer.
char *PLIV_M2M_node_Info(const PLIV_M2M_STRUCT *M, int node) {
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (!M) {
    SS = PLIV_StringAppend(SS, "NULL M2M");
  } else {
    if (M->M1_IDcode)
      SS = PLIV_StringAppend_va(SS, "M1_IDcode %s\n", M->M1_IDcode);
    else
      SS = PLIV_StringAppend(SS, "M1_IDcode is NULL\n");
    if (M->M2_IDcode)
      SS = PLIV_StringAppend_va(SS, "M2_IDcode %s\n", M->M2_IDcode);
    else
      SS = PLIV_StringAppend(SS, "M2_IDcode is NULL\n");
    // The argument is a mesh-1 node number, not an entry index, since a mapping may cover only
    // some nodes in any order. For M1n = 5, 9, 2 node 9 is entry 1. If a node is listed twice, the
    // first entry is shown.
    int i = -1;
    for (int k = 0; k < M->M1Nn && i < 0; ++k)
      if (M->M1n[k] == node) i = k;
    if (i < 0) {
      SS = PLIV_StringAppend_va(SS, "Node %d not found in M2M->M1n", node);
    } else {
      SS = PLIV_StringAppend_va(SS, "Mapping results for node %d (n1) of mesh 1 (M1 %d nodes):\n", node, M->M1_N_Nodes);
      SS = PLIV_StringAppend_va(SS, "Index of triangle (t2) in mesh 2 (M2 %d nodes) hosting n1: %d\n", M->M2_N_Nodes,
                                M->M2t_M1n ? M->M2t_M1n[i] : -1);
      // The geometry arrays are tested one by one because records made from a morph record do not
      // have them.
      if (M->M2p_M1n)
        SS = PLIV_StringAppend_va(SS, "Projection coordinates in t2 (%f,%f,%f)\n", M->M2p_M1n[3 * i],
                                  M->M2p_M1n[3 * i + 1], M->M2p_M1n[3 * i + 2]);
      if (M->M2pb_M1n)
        SS = PLIV_StringAppend_va(SS, "Projection barycentric coordinates in t2 (%g,%g)\n", M->M2pb_M1n[2 * i],
                                  M->M2pb_M1n[2 * i + 1]);
      if (M->PD) SS = PLIV_StringAppend_va(SS, "Projection distance of n1 onto t2 is: %g\n", M->PD[i]);
      SS = PLIV_StringAppend_va(SS, "Number of nodes (n2) in M2 considered neighbors to n1: %d\n", M->M2Nne_M1n[i]);
      SS = PLIV_StringAppend(SS, "n2   \tw2weight\n");
      for (int j = 0; j < M->M2Nne_M1n[i] && M->M2ne_M1n[i]; ++j)
        SS = PLIV_StringAppend_va(SS, "%s\t%g\n", format_float_compact_width(5, static_cast<float>(M->M2ne_M1n[i][j])),
                                  M->M2we_M1n[i] ? M->M2we_M1n[i][j] : 0.0);
    }
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (!SS) return nullptr;
  // Only the wrapper is freed; its text buffer passes to the caller.
  char *s = SS->s;
  free(SS);
  return s;
}

namespace {

// Wraps one array as a single-column data element of len values.
NI_element *m2m_column(const char *name, int len, int type, const void *data) {
  NI_element *nel = NI_new_data_element(name, len);
  if (nel) NI_add_column_stride(nel, type, data, 1);
  return nel;
}

// Data element `name` of ngr with one column of `type` and at least `need`
// values, or null after a message.
NI_element *m2m_find(NI_group *ngr, const char *name, int type, long need) {
  // The name is that of PLIV_zarl_to_M2M, the one caller, so messages point to the reading step.
  static const char FuncName[] = {"PLIV_zarl_to_M2M"};
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, name);
  if (!nel) {
    PLIV_S_Err("Missing %s", name);
    return nullptr;
  }
  // Type and length are checked here because the caller copies need values without looking again.
  // With need 0 the element must still exist, but its column may be missing, so the caller must
  // not touch the data.
  if (need > 0 && (nel->vec_num < 1 || !nel->vec || !nel->vec[0] || nel->vec_type[0] != type ||
                   static_cast<long>(nel->vec_len) < need)) {
    PLIV_S_Err("Element %s holds %d values of type %d; %ld of type %d are needed", name, nel->vec_len,
               nel->vec_num > 0 ? nel->vec_type[0] : -1, need, type);
    return nullptr;
  }
  return nel;
}

// A missing attribute and text that is not a number both read as 0.
int attr_int(NI_group *ngr, const char *name) {
  const char *s = NI_get_attribute(ngr, name);
  return s ? atoi(s) : 0;
}

}  // namespace

// Turns a record into a group that the caller frees. All the geometry arrays are required, so a
// record from PLIV_MorphInfo2M2M, where they are null, is refused.
NI_group *PLIV_M2M_to_zarl(const PLIV_M2M_STRUCT *M) {
  static const char FuncName[] = {"PLIV_M2M_to_zarl"};
  if (!M || !M->M1n || !M->M2t_M1n || !M->M2pb_M1n || !M->M2p_M1n || !M->PD || !M->M2Nne_M1n) {
    PLIV_S_Err("NULL or incomplete M2M");
    return nullptr;
  }
  NI_group *ngr = NI_new_group_element();
  if (!ngr) return nullptr;
  NI_rename_group(ngr, "M2M");
  char buf[64];
  // A missing or empty id code is stored as "~", and reading the group back yields "~" rather than
  // null.
  NI_set_attribute(ngr, "M1_IDcode", (M->M1_IDcode && M->M1_IDcode[0]) ? M->M1_IDcode : "~");
  snprintf(buf, sizeof buf, "%d", M->M1_N_Nodes);
  NI_set_attribute(ngr, "M1_N_Nodes", buf);
  NI_set_attribute(ngr, "M2_IDcode", (M->M2_IDcode && M->M2_IDcode[0]) ? M->M2_IDcode : "~");
  snprintf(buf, sizeof buf, "%d", M->M2_N_Nodes);
  NI_set_attribute(ngr, "M2_N_Nodes", buf);
  snprintf(buf, sizeof buf, "%d", M->M1Nn);
  NI_set_attribute(ngr, "M1Nn", buf);
  const int n = M->M1Nn;
  // Counting first fixes the column length and lets the vectors reserve their space once, so the
  // pushes below never reallocate.
  long total = 0;
  for (int i = 0; i < n; ++i)
    if (M->M2Nne_M1n[i] > 0) total += M->M2Nne_M1n[i];
  std::vector<int> nodes;
  std::vector<double> weights;
  // Turns an allocation exception into a message and a null return, with the group freed on the
  // way.
  try {
    nodes.reserve(static_cast<size_t>(total));
    weights.reserve(static_cast<size_t>(total));
  } catch (...) {
    PLIV_S_Crit("Failed to allocate");
    NI_free_element(ngr);
    return nullptr;
  }
  // Joins the lists in entry order. Counts 3, 0, 1 give a column of four values, with entry 0 at 0
  // to 2 and entry 2 at 3. A null list contributes placeholders (-1 and 0.0), so the columns stay
  // as long as the counts say and later entries do not shift.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < M->M2Nne_M1n[i]; ++j) {
      nodes.push_back(M->M2ne_M1n[i] ? M->M2ne_M1n[i][j] : -1);
      weights.push_back(M->M2we_M1n[i] ? M->M2we_M1n[i][j] : 0.0);
    }
  NI_add_to_group(ngr, m2m_column("M1n", n, NI_INT, M->M1n));
  NI_add_to_group(ngr, m2m_column("M2t_M1n", n, NI_INT, M->M2t_M1n));
  // Holds two values per entry, and the next column three, so their lengths are multiples of n.
  NI_add_to_group(ngr, m2m_column("M2pb_M1n", 2 * n, NI_FLOAT, M->M2pb_M1n));
  NI_add_to_group(ngr, m2m_column("M2p_M1n", 3 * n, NI_FLOAT, M->M2p_M1n));
  NI_add_to_group(ngr, m2m_column("PD", n, NI_DOUBLE, M->PD));
  NI_add_to_group(ngr, m2m_column("M2Nne_M1n", n, NI_INT, M->M2Nne_M1n));
  NI_add_to_group(ngr, m2m_column("M2ne_M1n", static_cast<int>(total), NI_INT, nodes.data()));
  NI_add_to_group(ngr, m2m_column("M2we_M1n", static_cast<int>(total), NI_DOUBLE, weights.data()));
  return ngr;
}

// Rebuilds a record from a group, which stays with the caller. Each array is checked for type and
// length before it is copied, and any failure frees the partly filled record.
PLIV_M2M_STRUCT *PLIV_zarl_to_M2M(NI_group *ngr) {
  static const char FuncName[] = {"PLIV_zarl_to_M2M"};
  if (!ngr || !ngr->name || strcmp(ngr->name, "M2M")) {
    PLIV_report_head(MLK_Error, FuncName, __FILE__, __LINE__);
    fprintf(stderr, "NI_group name is %s, looking for M2M\n", ngr && ngr->name ? ngr->name : "(null)");
    return nullptr;
  }
  const int M1_N = attr_int(ngr, "M1_N_Nodes"), M2_N = attr_int(ngr, "M2_N_Nodes"), n = attr_int(ngr, "M1Nn");
  // M1Nn may be smaller than M1_N_Nodes but not larger, because the arrays below are allocated for
  // M1_N entries and filled with n.
  if (M1_N < 0 || M2_N < 0 || n < 0 || n > M1_N) {
    PLIV_S_Err("Bad counts: M1_N_Nodes %d, M2_N_Nodes %d, M1Nn %d", M1_N, M2_N, n);
    return nullptr;
  }
  PLIV_M2M_STRUCT *M = PLIV_NewM2M(NI_get_attribute(ngr, "M1_IDcode"), M1_N, NI_get_attribute(ngr, "M2_IDcode"), M2_N);
  if (!M) {
    PLIV_S_Err("Failed to initialize");
    return nullptr;
  }
  // Entries past n are never touched, so M1Nn may be lowered before filling.
  M->M1Nn = n;
  // The same pattern repeats for each array: find, give up if unsuitable, copy. The copy is
  // skipped for n = 0, when the element may have no column to read.
  NI_element *e;
  if (!(e = m2m_find(ngr, "M1n", NI_INT, n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->M1n, e->vec[0], n * sizeof(int));
  if (!(e = m2m_find(ngr, "M2t_M1n", NI_INT, n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->M2t_M1n, e->vec[0], n * sizeof(int));
  if (!(e = m2m_find(ngr, "M2pb_M1n", NI_FLOAT, 2L * n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->M2pb_M1n, e->vec[0], 2 * static_cast<size_t>(n) * sizeof(float));
  if (!(e = m2m_find(ngr, "M2p_M1n", NI_FLOAT, 3L * n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->M2p_M1n, e->vec[0], 3 * static_cast<size_t>(n) * sizeof(float));
  if (!(e = m2m_find(ngr, "PD", NI_DOUBLE, n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->PD, e->vec[0], n * sizeof(double));
  if (!(e = m2m_find(ngr, "M2Nne_M1n", NI_INT, n))) return PLIV_FreeM2M(M);
  if (n) memcpy(M->M2Nne_M1n, e->vec[0], n * sizeof(int));
  // The counts are checked and summed before any list is allocated, because they set the list
  // sizes and the length both joined columns must have.
  long total = 0;
  for (int i = 0; i < n; ++i) {
    if (M->M2Nne_M1n[i] < 0) {
      PLIV_S_Err("Entry %d has a negative neighbour count %d", i, M->M2Nne_M1n[i]);
      for (int k = i; k < n; ++k) M->M2Nne_M1n[k] = 0;
      return PLIV_FreeM2M(M);
    }
    total += M->M2Nne_M1n[i];
  }
  NI_element *en = m2m_find(ngr, "M2ne_M1n", NI_INT, total);
  if (!en) return PLIV_FreeM2M(M);
  NI_element *ew = m2m_find(ngr, "M2we_M1n", NI_DOUBLE, total);
  if (!ew) return PLIV_FreeM2M(M);
  // With a total of 0 the columns were not checked, so their pointers are not read.
  const int *nodes = total ? static_cast<const int *>(en->vec[0]) : nullptr;
  const double *weights = total ? static_cast<const double *>(ew->vec[0]) : nullptr;
  // Position in the joined columns. It runs on across entries and is never reset: with counts 3,
  // 0, 1, entry 2 starts at 3.
  long at = 0;
  for (int i = 0; i < n; ++i) {
    const int c = M->M2Nne_M1n[i];
    // One spare element gives an entry with no neighbours real lists too, so a null here means
    // only that memory ran out.
    M->M2ne_M1n[i] = static_cast<int *>(calloc(static_cast<size_t>(c) + 1, sizeof(int)));
    M->M2we_M1n[i] = static_cast<double *>(calloc(static_cast<size_t>(c) + 1, sizeof(double)));
    if (!M->M2ne_M1n[i] || !M->M2we_M1n[i]) {
      PLIV_S_Crit("Failed to allocate");
      return PLIV_FreeM2M(M);
    }
    for (int j = 0; j < c; ++j, ++at) {
      // Node numbers are taken as stored; PLIV_M2M_interpolate compares them with the row count
      // when the mapping is used.
      M->M2ne_M1n[i][j] = nodes[at];
      M->M2we_M1n[i][j] = weights[at];
    }
  }
  return M;
}

namespace {

// Gives the stream name for a file: "file:" followed by the name with its extension. Saving and
// loading both use it, so the same argument leads to the same file. Callers drop the five
// characters of the prefix to get the plain path.
std::string m2m_file_name(const char *fname) {
  char *withext = PLIV_Extension(fname, ".zarl.M2M", 0);
  std::string s = std::string("file:") + (withext ? withext : fname);
  free(withext);
  return s;
}

}  // namespace

// Writes the record in binary form and returns true only if the file was written and put in place.
// Null arguments return false without a message.
bool PLIV_Save_M2M(const char *fname, const PLIV_M2M_STRUCT *M) {
  static const char FuncName[] = {"PLIV_Save_M2M"};
  if (!fname || !M) return false;
  NI_group *ngr = PLIV_M2M_to_zarl(M);
  if (!ngr) {
    PLIV_S_Err("Failed to create ngr");
    return false;
  }
  // The group goes to a temporary beside the file, renamed into place when
  // written; an existing file is replaced only when overwriting is allowed.
  const std::string name = m2m_file_name(fname);
  // The callback gets a plain temporary path and has to add the "file:" prefix again to open it as
  // a stream.
  const bool ok = PLIV_write_replacing(name.substr(5), ".zarl.M2M", FuncName, [&](const std::string &tmp) {
    NI_stream ns = NI_stream_open(("file:" + tmp).c_str(), "w");
    if (!ns) {
      PLIV_S_Crit("Failed to open NI stream for writing.\n");
      return false;
    }
    const int written = NI_write_element(ns, ngr, NI_BINARY_MODE);
    // The stream is closed before the callback returns, so the temporary is complete when it is
    // moved into place.
    NI_stream_close(ns);
    if (written < 0) PLIV_S_Err("Failed to write %s", name.c_str() + 5);
    return written >= 0;
  });
  // The group is freed whether or not the write worked.
  NI_free_element(ngr);
  return ok;
}

// Reads the first element of the file and converts it if it is a group. The caller frees the
// record; null means a null name, a file that did not open, or unsuitable content.
PLIV_M2M_STRUCT *PLIV_Load_M2M(const char *fname) {
  static const char FuncName[] = {"PLIV_Load_M2M"};
  if (!fname) return nullptr;
  const std::string name = m2m_file_name(fname);
  NI_stream ns = NI_stream_open(name.c_str(), "r");
  if (!ns) {
    PLIV_S_Crit("Failed to open NI stream for reading.\n");
    return nullptr;
  }
  void *nini = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (!nini || NI_element_type(nini) != NI_GROUP_TYPE) {
    PLIV_S_Err("ZARL not group type (%s)", name.c_str() + 5);
    if (nini) NI_free_element(nini);
    return nullptr;
  }
  // The record holds its own copies of the arrays and id codes, so the group can be freed right
  // after.
  PLIV_M2M_STRUCT *M = PLIV_zarl_to_M2M(static_cast<NI_group *>(nini));
  NI_free_element(nini);
  return M;
}

// Builds a mapping in which every mesh-1 node k is entry k with exactly three mesh-2 neighbours,
// taken from items 3k to 3k+2 of ClsNodes and Weight. The id codes stay null.
PLIV_M2M_STRUCT *PLIV_MorphInfo2M2M(const MorphInfo *MI) {
  static const char FuncName[] = {"PLIV_MorphInfo2M2M"};
  if (!MI || MI->N_Node_1 < 0 || (MI->N_Node_1 > 0 && (!MI->ClsNodes || !MI->Weight))) {
    PLIV_S_Err("NULL or empty morph record");
    return nullptr;
  }
  PLIV_M2M_STRUCT *M = PLIV_NewM2M(nullptr, MI->N_Node_1, nullptr, MI->N_Node_2);
  if (!M) {
    PLIV_S_Crit("Failed to allocate. Leaky return.");
    return nullptr;
  }
  // A morph record holds no triangles, landing points or distances: those arrays stay unset.
  free(M->M2t_M1n);
  free(M->M2pb_M1n);
  free(M->M2p_M1n);
  free(M->PD);
  // The pointers must be cleared after the frees, or PLIV_FreeM2M would free them again. Null also
  // tells PLIV_M2M_node_Info to leave those lines out.
  M->M2t_M1n = nullptr;
  M->M2pb_M1n = nullptr;
  M->M2p_M1n = nullptr;
  M->PD = nullptr;
  for (int k = 0; k < MI->N_Node_1; ++k) {
    M->M1n[k] = k;
    M->M2Nne_M1n[k] = 3;
    M->M2ne_M1n[k] = static_cast<int *>(malloc(3 * sizeof(int)));
    M->M2we_M1n[k] = static_cast<double *>(malloc(3 * sizeof(double)));
    if (!M->M2ne_M1n[k] || !M->M2we_M1n[k]) {
      PLIV_S_Crit("Failed to allocate. Leaky return.");
      return PLIV_FreeM2M(M);
    }
    int *nd = M->M2ne_M1n[k];
    double *w = M->M2we_M1n[k];
    for (int j = 0; j < 3; ++j) {
      nd[j] = MI->ClsNodes[3 * k + j];
      w[j] = MI->Weight[3 * k + j];
    }
    // Two conditional swaps bring the heaviest node to the front, where closest-node interpolation
    // looks; the other two are left unsorted. Weights 0.2, 0.3, 0.5 become 0.3, 0.2, 0.5 and then
    // 0.5, 0.2, 0.3. Nodes and weights must move together, and equal weights keep their order.
    if (w[1] > w[0]) {
      std::swap(nd[0], nd[1]);
      std::swap(w[0], w[1]);
    }
    if (w[2] > w[0]) {
      std::swap(nd[0], nd[2]);
      std::swap(w[0], w[2]);
    }
  }
  return M;
}
