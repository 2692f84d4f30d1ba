/*
 * Keeps the description of a multi-domain dataset in two forms, as text attributes of the
 * node-index element and as domain records in the auxiliary record, and converts between them.
 * PLIV_CIFTI_Set_Domains writes the text; PLIV_CIFTI_DomainsFromNgr parses it into records, has
 * PLIV_CIFTI_2_edset copy each domain's rows into a dataset of its own, and then empties the
 * parent's columns. PLIV_CIFTI_NgrFromDomains gathers the records into arrays and hands them back
 * to PLIV_CIFTI_Set_Domains. Order matters in the split: a record has to be in place before its
 * rows can be extracted, and the columns may go only after the last extraction.
 */
#include "surface/datasets/multi_domain_datasets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_strings.h"
#include "runtime/sub_strings.h"
#include "runtime/text_tools.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_type_name_codes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/plain_report.h"

namespace {

int rows_of(const PLIV_DSET *dset) { return dset->dnel ? dset->dnel->vec_len : 0; }

// Needs n + 1 offsets. Equal neighbours are allowed and mean an empty domain, and rows past the
// last offset are tolerated. With n = 2 and 10 rows, {0, 4, 10} passes, {0, 6, 4} fails for
// decreasing and {0, 4, 11} for passing the end.
bool offsets_ok(const int *off, int n, int rows) {
  if (off[0] < 0) return false;
  for (int i = 0; i < n; ++i)
    if (off[i + 1] < off[i]) return false;
  return off[n] <= rows;
}

// The numbers of a description attribute, all of them: the text grows as
// needed rather than stopping at a fixed length, which would cut the
// offsets of a many-domain dataset.
std::string ints_text(const int *v, int n) {
  std::string s;
  char buf[24];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, " %d", v[i]);
    s += buf;
  }
  return s;
}

// The first `want` integers of a text (PLIV_strtol_vec; places not read
// stay 0) into out, after the warnings for fewer or more.  False when the
// reader gives no array.
bool read_ints(const char *FuncName, const char *txt, int want, std::vector<int> &out) {
  int nread = 0;
  char *end = nullptr;
  int *v = static_cast<int *>(PLIV_strtol_vec(txt, want, &nread, 2, &end));
  if (v == nullptr) return false;
  out.assign(static_cast<size_t>(want), 0);
  std::copy(v, v + nread, out.begin());
  std::free(v);
  // Too few values only draw a warning. "0 4" read for three offsets gives {0, 4, 0}, which
  // offsets_ok then refuses; a short list of data counts goes on with zeros.
  if (nread < want) {
    PLIV_DSET_WARN("Fewer values in field\nProceeding...");
  } else if (end != nullptr) {
    // Only a further number counts as more values: strtol leaves after equal to end when it can
    // convert nothing, so trailing blanks pass without a warning.
    char *after = nullptr;
    (void)std::strtol(end, &after, 10);
    if (after != end) PLIV_DSET_WARN("More values in field\nProceeding...");
  }
  return true;
}

std::string field(const char *joined, int i) {
  if (!joined) return "";
  char *f = PLIV_Get_Sub_String(joined, ";", i);
  std::string s = f ? f : "";
  std::free(f);
  return s;
}

// "dir/ED02:name.ext" from "dir/name.ext".
std::string ed_name(const char *fname, int idom) {
  char pre[16];
  std::snprintf(pre, sizeof pre, "ED%02d:", idom % 100);
  std::string f = fname ? fname : "";
  const size_t sl = f.rfind('/');
  const size_t at = sl == std::string::npos ? 0 : sl + 1;
  return f.substr(0, at) + pre + f.substr(at);
}

}  // namespace

int PLIV_CIFTI_Set_Domains(PLIV_DSET *dset, int N_doms, const int *NodeIndex, const int *IndexOffsets,
                           const int *N_Data, const int *ModelType, char **Sources) {
  static const char FuncName[] = {"PLIV_CIFTI_Set_Domains"};
  // The argument checks all come before the first attribute is set, so a refused call leaves the
  // old description whole.
  if (!dset || !dset->inel) {
    PLIV_DSET_ERR("dset or dset->inel is NULL");
    return 0;
  }
  const int rows = rows_of(dset);
  if (N_doms < 0 || N_doms > PLIV_MAX_DSET_DOMAINS || (N_doms > 0 && (!IndexOffsets || !N_Data || !ModelType)) ||
      (rows > 0 && !NodeIndex)) {
    PLIV_DSET_ERR("Bad domain count %d or missing domain arrays", N_doms);
    return 0;
  }
  if (N_doms > 0 && !offsets_ok(IndexOffsets, N_doms, rows)) {
    PLIV_DSET_ERR("Index offsets must be non-decreasing and within the %d rows", rows);
    return 0;
  }
  NI_element *inel = dset->inel;
  NI_set_attribute(inel, "N_Domains", std::to_string(N_doms).c_str());
  NI_set_attribute(inel, "Index_Offsets", N_doms > 0 ? ints_text(IndexOffsets, N_doms + 1).c_str() : "");
  NI_set_attribute(inel, "Domain_N_Data", N_doms > 0 ? ints_text(N_Data, N_doms).c_str() : "");
  std::string types, ranges, sources;
  bool sorted = true;
  for (int k = 0; k < N_doms; ++k) {
    // Separators are written even around empty texts, so that field() still finds the text of
    // domain k at place k: three domains without sources give ";;".
    if (k) {
      types += ";";
      ranges += ";";
      sources += ";";
    }
    types += PLIV_ObjectTypeCode2ObjectTypeName(ModelType[k]);
    if (Sources && Sources[k]) sources += Sources[k];
    // The row numbers count from the start of the dataset, not of the domain. Offsets {0, 3, 5}
    // with nodes {7, 2, 9, 4, 6} give "2 9 1 2;4 6 3 4". A domain without rows skips the loop and
    // gives "0 0" followed by its offset twice.
    int mn = 0, mx = 0, imn = IndexOffsets[k], imx = IndexOffsets[k];
    for (int r = IndexOffsets[k]; r < IndexOffsets[k + 1]; ++r) {
      const int v = NodeIndex[r];
      if (r == IndexOffsets[k] || v < mn) {
        imn = r;
        mn = v;
      }
      if (r == IndexOffsets[k] || v > mx) {
        imx = r;
        mx = v;
      }
      // Nodes are compared only inside one domain, and a repeated node counts as unsorted; one
      // such pair in one domain makes the answer "No" for the whole dataset.
      if (r > IndexOffsets[k] && v <= NodeIndex[r - 1]) sorted = false;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %d %d %d", mn, mx, imn, imx);
    ranges += buf;
  }
  NI_set_attribute(inel, "Model_Types", types.empty() ? "~" : types.c_str());
  NI_set_attribute(inel, "COLMS_RANGE", N_doms > 0 ? ranges.c_str() : nullptr);
  NI_set_attribute(inel, "Domain_Sources",
                   (N_doms == 0 || sources.empty()) ? "~" : sources.c_str());
  NI_set_attribute(inel, "sorted_node_def", sorted ? "Yes" : "No");
  if (inel->vec_num > 0 && inel->vec && inel->vec[0] && inel->vec_type[0] == NI_INT) {
    const int n = rows < inel->vec_len ? rows : inel->vec_len;
    if (n > 0) std::memcpy(inel->vec[0], NodeIndex, static_cast<size_t>(n) * sizeof(int));
  } else if (rows > 0) {
    NI_add_column(inel, NI_INT, NodeIndex);
  }
  return 1;
}

bool PLIV_isMD_Dset(PLIV_DSET *dset) { return dset && dset->Aux && dset->Aux->isGraph == 4; }

bool PLIV_CIFTI_free_MD_data(PLIV_DSET *dset) {
  if (!dset) return false;
  for (NI_element *nel : {dset->dnel, dset->inel}) {
    if (!nel) continue;
    for (int n = nel->vec_num; n > 0; --n) NI_remove_column(nel, nel->vec_num - 1);
  }
  return true;
}

PLIV_DSET *PLIV_CIFTI_2_edset(PLIV_DSET *dset, int idom, const unsigned char *colmask, DList *list, int replace) {
  static const char FuncName[] = {"PLIV_CIFTI_2_edset"};
  if (!dset || !dset->Aux || !dset->Aux->doms || idom < 0 || idom >= dset->Aux->domain_count ||
      !dset->Aux->doms[idom]) {
    PLIV_DSET_ERR("Bad input to  PLIV_CIFTI_2_edset");
    return nullptr;
  }
  const PLIV_DSET_DOMAIN *dom = dset->Aux->doms[idom];
  const int rows = rows_of(dset);
  std::vector<unsigned char> rowmask(static_cast<size_t>(rows > 0 ? rows : 1), 0);
  // Offset 4 and count 6 mark rows 4 to 9; the extra bounds keep the marking inside the mask if a
  // record and the current row count disagree.
  for (int r = dom->IndexOffset; r < dom->IndexOffset + dom->IndexCount && r < rows; ++r)
    if (r >= 0) rowmask[static_cast<size_t>(r)] = 1;
  PLIV_DSET *ed = PLIV_MaskedCopyofDset(dset, rowmask.data(), colmask, 1, 1);
  if (!ed) {
    PLIV_DSET_ERR("Failed to extract edset");
    return nullptr;
  }
  const std::string fname = ed_name(NI_get_attribute(dset->ngr, "filename"), idom);
  NI_set_attribute(ed->ngr, "filename", fname.c_str());
  // The id code is hashed from the file name alone, so splitting the same file again gives each
  // domain the same id as before.
  char *id = UNIQ_hashcode(fname.c_str());
  if (id) NI_set_attribute(ed->ngr, "self_idcode", id);
  std::free(id);
  const char *plab = NI_get_attribute(dset->ngr, "label");
  char pre[16];
  std::snprintf(pre, sizeof pre, "ED%02d:", idom % 100);
  (void)PLIV_LabelDset(ed, (std::string(pre) + (plab ? plab : "")).c_str());
  const char *pid = PLIV_sdset_id(dset);
  NI_set_attribute(ed->ngr, "MD_parent_ID", pid ? pid : "");
  NI_set_attribute(ed->ngr, "MD_parent_label", plab ? plab : "");
  NI_set_attribute(ed->ngr, "MD_parent_subdomain_index", std::to_string(idom).c_str());
  if (list) {
    // The address is passed because the insertion may change ed; what is returned afterwards is
    // the record the list holds.
    if (!PLIV_InsertDsetPointer(&ed, list, replace)) {
      PLIV_DSET_ERR("Failed to add new dset to list");
      if (ed) PLIV_FreeDset(ed);
      return nullptr;
    }
  }
  return ed;
}

int PLIV_CIFTI_DomainsFromNgr(PLIV_DSET *dset, DList *list, int replace, PLIV_DSET **ret_edset) {
  static const char FuncName[] = {"PLIV_CIFTI_DomainsFromNgr"};
  if (!dset || !PLIV_isCIFTIDset(dset) || !dset->Aux || !dset->inel) {
    PLIV_DSET_ERR("I'm calling my lawyer");
    return 0;
  }
  PLIV_DSET_AUX *aux = dset->Aux;
  if (aux->doms) {
    PLIV_DSET_NOTE("Have doms already, freeing them but you might not like itif reloading a CIFTI in PLIV...");
    // The old records are freed before the remaining checks, so they are gone even if the call is
    // refused further down.
    PLIV_Free_CIFTI_Domains(dset);
  }
  if (!list && !ret_edset) {
    PLIV_DSET_ERR("No way to preserve your edset!");
    return 0;
  }
  // Without a list the loop frees whatever *ret_edset holds before storing the next dataset, so a
  // caller's own pointer left there would be freed.
  if (ret_edset && *ret_edset) {
    PLIV_DSET_ERR("*ret_edset must be NULL");
    return 0;
  }
  NI_element *inel = dset->inel;
  const char *nd = NI_get_attribute(inel, "N_Domains");
  const int N = nd ? static_cast<int>(std::strtol(nd, nullptr, 10)) : 0;
  aux->domain_count = N;
  if (N > PLIV_MAX_DSET_DOMAINS || N < 0) {
    PLIV_DSET_ERR("No setup to deal with so many doms. Fix me");
    aux->domain_count = -1;
    return 0;
  }
  std::vector<int> off, ndata;
  if (!read_ints(FuncName, NI_get_attribute(inel, "Index_Offsets"), N + 1, off) ||
      !read_ints(FuncName, NI_get_attribute(inel, "Domain_N_Data"), N, ndata)) {
    aux->domain_count = -1;
    return 0;
  }
  const int rows = rows_of(dset);
  // This check has to precede the loop, where neighbouring offsets are subtracted: it keeps the
  // row counts from turning negative.
  if (!offsets_ok(off.data(), N, rows)) {
    PLIV_DSET_ERR("\"Index_Offsets\" of %s must hold %d non-decreasing row offsets within its %d rows",
                  NI_get_attribute(dset->ngr, "filename") ? NI_get_attribute(dset->ngr, "filename") : "dataset", N + 1,
                  rows);
    aux->domain_count = -1;
    return 0;
  }
  auto taken = [](const char *s) { return s && std::strcmp(s, "~") != 0 ? s : nullptr; };
  const char *types = taken(NI_get_attribute(inel, "Model_Types"));
  const char *sources = taken(NI_get_attribute(inel, "Domain_Sources"));
  const char *range = taken(NI_get_attribute(inel, "COLMS_RANGE"));
  if (!types || !sources || !range) {
    PLIV_DSET_ERR("Malformation suspected");
    aux->domain_count = -1;
    return 0;
  }
  // The slots start as null, so that after an early return a domain not yet read can be told from
  // one that has its record.
  aux->doms =
      static_cast<PLIV_DSET_DOMAIN **>(std::calloc(static_cast<size_t>(N > 0 ? N : 1), sizeof(PLIV_DSET_DOMAIN *)));
  if (!aux->doms) {
    PLIV_DSET_CRIT("Failed to allocate");
    aux->domain_count = -1;
    return 0;
  }
  std::vector<double> rv(static_cast<size_t>(4 * N > 0 ? 4 * N : 1), 0.0);
  std::string rtext = range;  // the reader blanks the separators in place
  const int got = PLIV_StringToNum(rtext.data(), rv.data(), 4 * N, 2);
  if (got != 4 * N) {
    std::fprintf(stderr, "Error %s (%s:%d):\nFailed to read %d nums from range string %s. Got %d\n", FuncName,
                 PLIV_source_file_name(__FILE__), __LINE__, 4 * N, range, got);
    // An unreadable range does not end the split. If 7 of 8 numbers were read, those 7 are dropped
    // as well and both domains get -1 in their four places.
    rv.assign(rv.size(), -1.0);
  }
  for (int i = 0; i < N; ++i) {
    auto *dom = static_cast<PLIV_DSET_DOMAIN *>(std::calloc(1, sizeof(PLIV_DSET_DOMAIN)));
    if (!dom) {
      PLIV_DSET_CRIT("Failed to allocate");
      return 0;
    }
    aux->doms[i] = dom;
    // Offsets {0, 4, 10} give domain 1 the offset 4 and the count 6; its range comes from places 4
    // to 7 of rv.
    dom->IndexOffset = off[static_cast<size_t>(i)];
    dom->IndexCount = off[static_cast<size_t>(i) + 1] - off[static_cast<size_t>(i)];
    dom->Max_N_Data = ndata[static_cast<size_t>(i)];
    dom->ModelType = PLIV_ObjectTypeName2ObjectTypeCode(field(types, i).c_str());
    for (int j = 0; j < 4; ++j) dom->Range[j] = static_cast<int>(rv[static_cast<size_t>(4 * i + j)]);
    dom->Source = ::strdup(field(sources, i).c_str());
    PLIV_DSET *ed = PLIV_CIFTI_2_edset(dset, i, nullptr, list, replace);
    // A domain that cannot be extracted keeps its record without an id, and the loop goes on.
    if (ed) {
      const char *eid = PLIV_sdset_id(ed);
      // The id is duplicated because ed may be freed on a later turn while the record stays.
      if (eid) dom->edset_id = ::strdup(eid);
    }
    if (ret_edset) {
      // Without a list nobody else holds the earlier ones.
      if (!list && *ret_edset) PLIV_FreeDset(*ret_edset);
      *ret_edset = ed;
    } else if (!list && ed) {
      PLIV_FreeDset(ed);
    }
  }
  PLIV_CIFTI_free_MD_data(dset);
  return 1;
}

int PLIV_CIFTI_NgrFromDomains(PLIV_DSET *dset) {
  static const char FuncName[] = {"PLIV_CIFTI_NgrFromDomains"};
  if (!dset || !PLIV_isCIFTIDset(dset) || !dset->Aux || !dset->Aux->doms) {
    PLIV_DSET_ERR("I'm calling my mom!");
    return 0;
  }
  PLIV_DSET_WARN(
      "Function not ready to take elementary datasets and recreate the multidomain version. See "
      "PLIV_CIFTI_2_Edset() ");
  const PLIV_DSET_AUX *aux = dset->Aux;
  const int N = aux->domain_count;
  if (N > PLIV_MAX_DSET_DOMAINS) {
    PLIV_DSET_ERR("No setup to deal with so many doms. Fix me");
    return 0;
  }
  if (N < 0) return 0;
  std::vector<int> off(static_cast<size_t>(N) + 1, 0), nd(static_cast<size_t>(N), 0), mt(static_cast<size_t>(N), -1);
  std::vector<char *> src(static_cast<size_t>(N), nullptr);
  for (int i = 0; i < N; ++i) {
    const PLIV_DSET_DOMAIN *d = aux->doms[i];
    // A null slot is left by a split that ended early; no attribute has been touched yet at this
    // point.
    if (!d) return 0;
    // Each turn writes its start and its end, and the next start overwrites that end. For
    // adjoining stretches the two agree: offset 0 with count 4, then offset 4 with count 6, give
    // {0, 4, 10}.
    off[static_cast<size_t>(i)] = d->IndexOffset;
    off[static_cast<size_t>(i) + 1] = d->IndexOffset + d->IndexCount;
    nd[static_cast<size_t>(i)] = d->Max_N_Data;
    mt[static_cast<size_t>(i)] = d->ModelType;
    src[static_cast<size_t>(i)] = d->Source;
  }
  NI_element *inel = dset->inel;
  const int rows = rows_of(dset);
  // A separate copy is needed because PLIV_CIFTI_Set_Domains writes the nodes back into the same
  // column with memcpy, which does not allow overlapping memory.
  std::vector<int> nodes(static_cast<size_t>(rows > 0 ? rows : 0), 0);
  if (inel && inel->vec_num > 0 && inel->vec[0] && inel->vec_type[0] == NI_INT)
    std::memcpy(nodes.data(), inel->vec[0], static_cast<size_t>(std::min(rows, inel->vec_len)) * sizeof(int));
  return PLIV_CIFTI_Set_Domains(dset, N, nodes.data(), off.data(), nd.data(), mt.data(), src.data());
}
