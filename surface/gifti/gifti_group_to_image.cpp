// A surface-dataset group as a GIFTI image: the node list, the identity,
// history, column names and intents, the data arrays pointing at the
// group's columns, and the label table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/formats/markup_type_helpers.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stat.h"
#include "runtime/ni_memory.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_text.h"
#include "surface/gifti/gifti_datasets.h"
#include "surface/gifti/gifti_datasets_internal.h"

using namespace gifti_datasets_internal;

namespace {

NI_element *find_atr(const NI_group *ngr, const char *aname) {
  return NI_find_element_by_aname(const_cast<NI_group *>(ngr), "ORNU_atr", "atr_name", aname);
}

// Null when the attribute is missing, empty or not a string. The text still belongs to the group's
// element, so callers must not free it or use it after the group is gone.
const char *atr_text(const NI_group *ngr, const char *aname) {
  NI_element *el = find_atr(ngr, aname);
  if (!el || el->vec_num < 1 || el->vec_len < 1 || el->vec_type[0] != NI_STRING) return nullptr;
  char **s = static_cast<char **>(el->vec[0]);
  return s ? s[0] : nullptr;
}

// One text per column from a ";"-joined attribute text: empty entries stay
// empty, a column past the text's last entry gets the placeholder "#<column>";
// *found is the number of entries the text held (at most n).
// Not the dataset split helper: it cuts names to 37 characters and turns empty ones into "#j", misnaming arrays.
std::vector<std::string> split_fields(const char *text, int n, int *found = nullptr) {
  std::vector<std::string> out(static_cast<size_t>(n));
  int i = 0;
  const char *p = text;
  // This tests the start of the text, not p, so only a wholly empty text yields no entries. With n
  // = 4, "a;;b" gives "a", "", "b" and "#3", with 3 found. With n = 2, "a;b;" stops at the bound,
  // so its closing separator adds no third entry.
  while (p && *text && i < n) {
    const char *e = std::strchr(p, ';');
    size_t len = e ? static_cast<size_t>(e - p) : std::strlen(p);
    out[static_cast<size_t>(i++)] = std::string(p, len);
    if (!e) break;
    p = e + 1;
  }
  if (found) *found = i;
  // A null text lands here with i = 0, so every column gets its placeholder.
  for (int c = i; c < n; ++c) out[static_cast<size_t>(c)] = "#" + std::to_string(c);
  return out;
}

// The messages of a split attribute text: an empty text, or fewer entries
// than data arrays.
void report_split(const char *text, const char *what, int found, int n, int verb, int count_verb) {
  if (!text) return;
  // split_fields stops at n entries, so a count that differs from n is a count that is too small.
  // count_verb is the verbosity from which that is reported: 2 for labels, 1 for statistics.
  if (found == 0) {
    if (verb > 3) std::fprintf(stderr, "** have %s, but it is empty\n", what);
  } else if (found != n && verb >= count_verb) {
    std::fprintf(stderr, "** NSA2S returned only %d of %d ptrs\n", found, n);
  }
}

// The first direct part of ngr named name whose type is type (NI_ELEMENT_TYPE or NI_GROUP_TYPE), or null.
void *direct_part(const NI_group *ngr, const char *name, int type) {
  // The search stays at the top level because the label table group holds a SPARSE_DATA of its
  // own, which must not be taken for the dataset's. The type test makes the casts in direct_group
  // and direct_element valid.
  void **parts = nullptr;
  const int n = NI_search_group_shallow(ngr, name, &parts);
  void *found = nullptr;
  for (int i = 0; i < n && found == nullptr; ++i)
    if (NI_element_type(parts[i]) == type) found = parts[i];
  // Frees only the list of matches; the parts themselves stay in the group.
  NI_free(parts);
  return found;
}

NI_group *direct_group(const NI_group *ngr, const char *name) {
  return static_cast<NI_group *>(direct_part(ngr, name, NI_GROUP_TYPE));
}

NI_element *direct_element(const NI_group *ngr, const char *name) {
  return static_cast<NI_element *>(direct_part(ngr, name, NI_ELEMENT_TYPE));
}

}  // namespace

// Interleaves four separate color columns into one R, G, B, A run per label: with n = 2, the green
// of label 1 moves from cols[1][1] to out[5]. The result is malloc memory owned by the caller;
// NSD_to_gifti hands it to the label table. All four columns must be present, or the result is
// null.
float *nsdg_reformat_gifti_rgba(int n, float **cols) {
  if (!cols || n < 0) return nullptr;
  for (int c = 0; c < 4; ++c) {
    if (!cols[c]) {
      std::fprintf(stderr, "** gRG_rgba: only partial ORNU_labeltable\n");
      return nullptr;
    }
  }
  // With n = 0 room for one label is still requested, so a null result here means a failed
  // allocation.
  float *out = static_cast<float *>(std::malloc(sizeof(float) * 4 * static_cast<size_t>(n > 0 ? n : 1)));
  if (!out) {
    std::fprintf(stderr, "** gRG_rgba: failed alloc of %d floats\n", 4 * n);
    return nullptr;
  }
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) out[4 * i + c] = cols[c][i];
  return out;
}

// Builds the image in a fixed order: the data arrays are filled while darray[c] still matches
// column c, then the node list is put in front, then the label table is copied. The data arrays
// borrow the group's column buffers, so the group must outlive the image's use, and
// clear_gifti_pointers must run before gifti_free_image. Null means that the group could not be
// converted.
gifti_image *NSD_to_gifti(NI_group *ngr) {
  int verb = gifti_globs.verb;
  if (!ngr || NI_element_type(ngr) != NI_GROUP_TYPE) return nullptr;
  NI_element *sd = direct_element(ngr, "SPARSE_DATA");
  // At least one column and one row are required, since vec_type[0] and darray[0] are used below
  // without further checks.
  if (!sd || sd->vec_num < 1 || sd->vec_len < 1) {
    if (verb) std::fprintf(stderr, "** NSD_to_gifti: missing SPARSE_DATA\n");
    return nullptr;
  }
  NI_group *lt = direct_group(ngr, "ORNU_labeltable");
  const char *ts = NI_get_attribute(sd, "ni_timestep");
  // A time step takes precedence over a label table. This intent is given to every array at
  // creation; a column's statistic may replace it later.
  int intent = (ts && *ts) ? kIntentTimeSeries : (lt ? kIntentLabel : 0);
  // Every array is described by its own column's type.
  for (int c = 0; c < sd->vec_num; ++c) {
    // Checked before the image exists, so a refusal has nothing to release.
    if (!ni_type_to_nifti_dtype(sd->vec_type[c])) {
      if (verb >= 1) std::fprintf(stderr, "** NSD2Gii: bad NI_type %d\n", sd->vec_type[c]);
      return nullptr;
    }
  }
  int nrows = sd->vec_len;
  int dims[1] = {nrows};
  if (verb > 2) std::fprintf(stderr, "++ creating gifti_image...\n");
  // The closing 0 asks for no data buffers, because the arrays will point at the group's columns.
  // The first column's type is only a starting value here.
  gifti_image *gim = gifti_create_image(sd->vec_num, intent, ni_type_to_nifti_dtype(sd->vec_type[0]), 1, dims, 0);
  if (!gim) {
    std::fprintf(stderr, "** NSD2Gii: failed gifti_create_image\n");
    return nullptr;
  }
  if (verb > 4) std::fprintf(stderr, "++ adding idcode...\n");
  const char *id = NI_get_attribute(ngr, "self_idcode");
  if (id && *id) {
    gifti_add_to_meta(&gim->meta, "UniqueID", id, 1);
  } else {
    char *fresh = UNIQ_idcode();
    gifti_add_to_meta(&gim->meta, "UniqueID", fresh, 1);
    std::free(fresh);
  }
  if (ts && *ts) gifti_add_to_meta(&gim->meta, "TimeStep", ts, 1);
  // A forced encoding wins, then text mode selects ASCII. Otherwise enc is 0 and the arrays keep
  // the encoding gifticlib gave them.
  int enc = gifti_globs.g_encoding ? gifti_globs.g_encoding
                                   : (gifti_globs.write_mode == NI_TEXT_MODE ? GIFTI_ENCODING_ASCII : 0);
  if (verb > 4) std::fprintf(stderr, "++ nsdg_labs_to_meta...\n");
  const char *labstr = atr_text(ngr, "COLMS_LABS");
  if (!labstr && verb > 2) std::fprintf(stderr, "-- no colms_labs for labels\n");
  if (labstr && verb > 3) std::fprintf(stderr, "++ G_labs_to_meta: labstr = '%s'\n", labstr);
  int nlabs = 0;
  std::vector<std::string> labs = split_fields(labstr, sd->vec_num, &nlabs);
  report_split(labstr, "COLMS_LABS", nlabs, sd->vec_num, verb, 2);
  for (int c = 0; c < sd->vec_num; ++c) {
    giiDataArray *da = gim->darray[c];
    const std::string &lab = labs[static_cast<size_t>(c)];
    // "none" is what gifti_to_NSD writes for an array without a name, so it is not turned into a
    // real name on the way back. Without COLMS_LABS the placeholders are used as names: "#0", "#1"
    // and so on.
    if (!lab.empty() && lab != "none") gifti_add_to_meta(&da->meta, "Name", lab.c_str(), 1);
  }
  if (verb > 4) std::fprintf(stderr, "++ nsdg_stat_to_intent...\n");
  const char *st = atr_text(ngr, "COLMS_STATSYM");
  // The second attribute is consulted only when the first gives no text at all; the two are never
  // merged.
  if (!st) st = atr_text(ngr, "BRICK_STATSYM");
  if (!st && verb > 2) std::fprintf(stderr, "-- no colms_statsym for intents\n");
  if (st && verb > 3) std::fprintf(stderr, "++ G_stat_to_intent: statstr = '%s'\n", st);
  int nstats = 0;
  std::vector<std::string> stats = split_fields(st, sd->vec_num, &nstats);
  report_split(st, "STATSYM", nstats, sd->vec_num, verb, 1);
  for (int c = 0; c < sd->vec_num; ++c) {
    giiDataArray *da = gim->darray[c];
    if (!stats[static_cast<size_t>(c)].empty()) {
      int code = 0;
      float p[3] = {0, 0, 0};
      NI_stat_decode(stats[static_cast<size_t>(c)].c_str(), &code, &p[0], &p[1], &p[2]);
      // A column whose code is outside 2 to 10 keeps the intent set at creation and gets no
      // parameters.
      if (code >= 2 && code <= 10) {
        da->intent = code;
        const char *pn[3] = {"intent_p1", "intent_p2", "intent_p3"};
        int np = NI_stat_param_count(code);
        // Only as many parameters as the statistic takes are stored, from intent_p1 upward without
        // gaps; gifti_to_NSD stops reading at the first one missing.
        for (int k = 0; k < np && k < 3; ++k) gifti_add_to_meta(&da->meta, pn[k], format_float_compact_static(p[k]), 1);
      }
    }
  }
  if (verb > 4) std::fprintf(stderr, "++ nsdg_set_history...\n");
  if (const char *h = atr_text(ngr, "HISTORY_NOTE")) {
    if (verb > 3) std::fprintf(stderr, "++ G_set_history: hstr = '%s'\n", h);
    gifti_add_to_meta(&gim->meta, "ORNU_History", h, 1);
  } else if (verb > 2) {
    std::fprintf(stderr, "-- no history to copy\n");
  }
  if (verb > 1) std::fprintf(stderr, "++ adding data to gim ...\n");
  for (int c = 0; c < sd->vec_num; ++c) {
    giiDataArray *da = gim->darray[c];
    // Each column's own type: the array points at its column's buffer, so the first column's type would give
    // wrong values, or read past a narrower buffer.
    da->datatype = ni_type_to_nifti_dtype(sd->vec_type[c]);
    int nb = 0, sw = 0;
    gifti_datatype_sizes(da->datatype, &nb, &sw);
    // nbyper must follow datatype, since the value from creation belongs to the first column's
    // type.
    da->nbyper = nb;
    // Borrowed, not copied: from here on, freeing the image without clear_gifti_pointers would
    // free the group's own column.
    da->data = sd->vec[c];
    if (enc) da->encoding = enc;
  }
  if (verb > 1) {
    static const char *const enc_names[] = {"Undefined", "ASCII", "Base64Binary", "GZipBase64Binary",
                                            "ExternalFileBinary"};
    // The node list is not in place yet, so darray[0] is the first data column.
    const int e = gim->darray[0]->encoding;
    std::fprintf(stderr, "-- setting encoding to %s\n", e >= 0 && e <= 4 ? enc_names[e] : "Undefined");
  }
  // Node list: written unless it is the default 0..n-1 (or always with
  // add_index_list).
  std::vector<int> nodes;
  bool write_nodes = false;
  if (verb > 4) std::fprintf(stderr, "++ nsdg_add_index_list ...\n");
  NI_element *il = direct_element(ngr, "INDEX_LIST");
  if (il && il->vec_num >= 1 && il->vec_len >= 1) {
    if (il->vec_type[0] != NI_INT) {
      if (verb > 1) std::fprintf(stderr, "** bad type in INDEX_LIST\n");
      // The order matters on each error exit: the borrowed pointers are cleared first, so that
      // gifti_free_image releases only what the image owns.
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    }
    const int *v = static_cast<const int *>(il->vec[0]);
    nodes.assign(v, v + il->vec_len);
    const char *s = NI_get_attribute(il, "sorted_node_def");
    bool sorted = s && (s[0] == 'Y' || s[0] == 'y');
    // The list counts as default only if it is marked sorted, has one entry per row and holds 0,
    // 1, 2 and so on. For three rows, 0 1 2 marked "Yes" is left out, while 0 2 5, or 0 1 2 marked
    // "No", is written.
    bool dflt = sorted && il->vec_len == nrows;
    for (int i = 0; dflt && i < il->vec_len; ++i) dflt = v[i] == i;
    write_nodes = !dflt || gifti_globs.add_index_list;
    if (verb > 2)
      std::fprintf(stderr, "-- INDEX_LIST len=%d, sorted=%d, default=%d\n", il->vec_len, sorted ? 1 : 0, dflt ? 1 : 0);
    if (!write_nodes && verb > 1) std::fprintf(stderr, "-- skipping default INDEX_LIST\n");
  } else if (!gifti_globs.add_index_list) {
    if (verb > 1) std::fprintf(stderr, "-- NSD_to_gifti: no INDEX_LIST, skipping...\n");
  } else {
    if (verb > 1) std::fprintf(stderr, "-- NSD_to_gifti: no INDEX_LIST, creating...\n");
    nodes.resize(static_cast<size_t>(nrows));
    for (int i = 0; i < nrows; ++i) nodes[static_cast<size_t>(i)] = i;
    write_nodes = true;
  }
  if (write_nodes) {
    if (verb > 3) std::fprintf(stderr, "++ inserting NODE_INDEX element...\n");
    if (gifti_add_empty_darray(gim, 1) != 0) {
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    }
    // The new array is appended; moved to the front here, as this platform's
    // gifticlib has no routine that rotates arrays.
    giiDataArray *da = gim->darray[gim->numDA - 1];
    // With two columns the arrays go from c0, c1, new to new, c0, c1. The ranges overlap, hence
    // memmove. After this darray[c] no longer belongs to column c, so per-column work must come
    // earlier.
    std::memmove(gim->darray + 1, gim->darray, sizeof(giiDataArray *) * static_cast<size_t>(gim->numDA - 1));
    gim->darray[0] = da;
    // The defaults go in first, as they would overwrite the fields set below.
    gifti_set_DA_defaults(da);
    da->intent = kIntentNodeIndex;
    da->datatype = kInt32;
    da->nbyper = 4;
    da->num_dim = 1;
    da->dims[0] = static_cast<int>(nodes.size());
    da->nvals = static_cast<long long>(nodes.size());
    // The image needs its own copy, because nodes is destroyed on return. clear_gifti_pointers
    // leaves this array alone, so gifti_free_image frees it.
    da->data = std::malloc(sizeof(int) * (nodes.empty() ? 1 : nodes.size()));
    if (!da->data) {
      std::fprintf(stderr, "** failed to alloc IND_LIST, len %d\n", static_cast<int>(nodes.size()));
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    }
    std::memcpy(da->data, nodes.data(), sizeof(int) * nodes.size());
    if (enc) da->encoding = enc;
  }
  if (!lt && verb > 3) std::fprintf(stderr, "-- NSDG: no ORNU_labeltable\n");
  if (lt) {
    NI_element *ls = direct_element(lt, "SPARSE_DATA");
    if (!ls) {
      if (verb >= 1) std::fprintf(stderr, "-- NSDG: ORNU_labeltable: missing SPARSE_DATA\n");
      // A label group without its data is not an error: the image is returned with no labels.
      return gim;
    }
    int nc = ls->vec_num, n = ls->vec_len;
    auto fail = [&](const std::string &msg) -> gifti_image * {
      std::fputs(msg.c_str(), stderr);
      clear_gifti_pointers(gim);
      gifti_free_image(gim);
      return nullptr;
    };
    if (nc != 2 && nc != 6) return fail("** ZARL ALT SData, bad ncols = " + std::to_string(nc) + "\n");
    if (n < 1) return fail("** ZARL ALT SData, bad length = " + std::to_string(n) + "\n");
    if (NI_element *cl = find_atr(lt, "COLMS_LABS")) {
      const char *want = nc == 2 ? "key;name" : "R;G;B;A;key;name";
      const char *have = "";
      if (cl->vec_num >= 1 && cl->vec_len >= 1 && cl->vec_type[0] == NI_STRING && cl->vec[0] &&
          static_cast<char **>(cl->vec[0])[0])
        have = static_cast<char **>(cl->vec[0])[0];
      // Differing column labels only bring a message; the column count and types decide whether
      // the table is accepted.
      if (std::strcmp(have, want) != 0) std::fprintf(stderr, "** have ALT CLABS '%s', should be '%s'\n", have, want);
      if (verb > 3) std::fprintf(stderr, "-- SData len %d, COLMS_LABS[%d]='%s'\n", n, nc, have);
    }
    if (nc == 6)
      for (int c = 0; c < 4; ++c)
        if (ls->vec_type[c] != NI_FLOAT) return fail("** bad types for ZARL ALT RGBA\n");
    // The key follows the four colors when there are six columns and comes first when there are
    // two; the name is always the next column.
    int kc = nc == 6 ? 4 : 0;
    if (ls->vec_type[kc] != NI_INT || ls->vec_type[kc + 1] != NI_STRING)
      return fail("** bad types for ZARL ALT key;name\n");
    giiLabelTable &t = gim->labeltable;
    t.key = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
    t.label = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
    t.length = n;
    if (!t.key || !t.label) return fail("** N2G: failed to copy LabelTable of len " + std::to_string(n) + "\n");
    // Unlike the data arrays, the label table is copied in full, so it does not depend on the
    // group and clear_gifti_pointers need not touch it.
    std::memcpy(t.key, ls->vec[kc], sizeof(int) * static_cast<size_t>(n));
    char **names = static_cast<char **>(ls->vec[kc + 1]);
    for (int i = 0; i < n; ++i) t.label[i] = strdup(names[i] ? names[i] : "");
    if (nc == 6) {
      float *planes[4];
      for (int c = 0; c < 4; ++c) planes[c] = static_cast<float *>(ls->vec[c]);
      t.rgba = nsdg_reformat_gifti_rgba(n, planes);
    }
    if (verb > 2) std::fprintf(stderr, "++ ND2G: filled LT, len %d, ncols %d'\n", n, nc);
  }
  return gim;
}

// Detaches the columns that NSD_to_gifti borrowed, so that freeing the image leaves the group
// intact. The array with the node-index intent is skipped because its values are the image's own
// allocation and would otherwise leak. A null image or one without arrays is accepted.
void clear_gifti_pointers(gifti_image *gim) {
  if (!gim || !gim->darray) return;
  for (int i = 0; i < gim->numDA; ++i)
    if (gim->darray[i] && gim->darray[i]->intent != kIntentNodeIndex) gim->darray[i]->data = nullptr;
}
