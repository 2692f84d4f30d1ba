/*
 * Loads surface datasets by name and writes them out again, working out the file form from a code
 * or the name's extension. A load parses the name, runs the reader for the form, zeroes bad
 * values, and then applies the selectors by swapping the dataset for reduced copies. A write
 * renames the dataset, asks the name check for the output name, and sends the data to a file or a
 * standard stream. A failed write puts the dataset's attributes back. The 1-D writers share one
 * process-wide switch for node indices, which they can also turn off. Errors go to the work log,
 * which the _s and _ns wrappers flush after the call.
 */
#include "surface/gifti/surface_dataset_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/integer_lists.h"
#include "markup/ni_columns.h"
#include "markup/ni_output_file.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "runtime/temporary_output_file.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/opendx_files.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/datasets/surface_dataset_format_guess.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_node_masks.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/surface_dataset_values.h"
#include "surface/datasets/text_dataset_files.h"
#include "surface/datasets/work_log.h"
#include "surface/gifti/gifti_datasets.h"

namespace {

// Zero means off. It changes through PLIV_Set1DNodeIndexOutput, and node_indices_written clears it
// when a dataset has no usable index element.
int node_index_output = 0;

// The do_type given to a graph dataset as the last step of a load.
constexpr int kGraphDoType = 21;

// Owns an integer list from the selector parsers, so that each early return of the loader releases
// it. An unused list stays null, which free accepts.
struct FreeList {
  int *p = nullptr;
  ~FreeList() { std::free(p); }
};

// Takes a copy of the text, so the saved value outlives later changes to the attribute. An absent
// attribute gives nullopt, which stays distinct from an attribute holding an empty text.
std::optional<std::string> attr_copy(const void *nini, const char *name) {
  const char *v = NI_get_attribute(nini, name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// Counterpart of attr_copy: an attribute that was absent when the copy was taken is removed again,
// not set to an empty text.
void attr_restore(void *nini, const char *name, const std::optional<std::string> &v) {
  if (v)
    NI_set_attribute(nini, name, v->c_str());
  else
    NI_remove_attribute(nini, name);
}

// This is a range test, so it depends on the standard-stream codes lying together between these
// two in the list of format codes.
bool is_stream_form(int code) { return code >= PLIV_1D_STDOUT && code <= PLIV_1D_PURE_TRANSPOSE_STDERR; }

// Whether 1-D output carries node indices: the switch is on and the dataset
// has a node-index element of its rows; without one the switch goes off
// for the rest of the run, after its error.
bool node_indices_written(const char *FuncName, const PLIV_DSET *dset) {
  // The switch is tested first, so a dataset without node indices raises no error while the switch
  // is off.
  if (!node_index_output) return false;
  // The lengths must agree because the writers take one index per data row; a shorter index column
  // would be read past its end.
  if (dset->inel && dset->inel->vec_num > 0 && dset->inel->vec_len == dset->dnel->vec_len) return true;
  PLIV_DSET_ERR("No inel in dset! No node indices written!\n");
  node_index_output = 0;
  return false;
}

// Pure numbers, one line per row (rows) or per column (!rows).
void write_numbers(FILE *fp, const PLIV_DSET *dset, bool rows, bool with_nodes) {
  // The two layouts differ in where indices go. With nodes 4 and 7 and one column holding 1.5 and
  // 2.5, the row form prints "4   1.500000" and "7   2.500000" on two lines; the column form
  // prints "4   1.500000   7   2.500000" on one.
  const NI_element *nel = dset->dnel;
  // The first index column is read as int. with_nodes must come from node_indices_written, which
  // has checked that the element exists and has a value for each row.
  const int *ni = with_nodes ? static_cast<const int *>(dset->inel->vec[0]) : nullptr;
  if (rows) {
    for (int r = 0; r < nel->vec_len; ++r) {
      if (ni) std::fprintf(fp, "%d   ", ni[r]);
      for (int c = 0; c < nel->vec_num; ++c) std::fprintf(fp, "%f   ", PLIV_GetDsetValInCol2(dset, c, r));
      std::fprintf(fp, "\n");
    }
  } else {
    for (int c = 0; c < nel->vec_num; ++c) {
      for (int r = 0; r < nel->vec_len; ++r) {
        // The index is repeated before each value, and again on the line of each further column.
        if (ni) std::fprintf(fp, "%d   ", ni[r]);
        std::fprintf(fp, "%f   ", PLIV_GetDsetValInCol2(dset, c, r));
      }
      std::fprintf(fp, "\n");
    }
  }
}

// Opens the stream for a write: a file (file given) is written beside its
// name and moved into place by close_output only when whole.
NI_stream open_output(const char *FuncName, const char *stream, const char *file, NI_OutputFile &out) {
  // Exactly one of the two targets is used: with a file name the stream argument may be null, and
  // `out` must live until close_output has committed it.
  NI_stream ns = file ? out.open(file) : NI_stream_open(stream, "w");
  if (!ns) PLIV_DSET_ERR("Failed to open stream %s", file ? (std::string("file:") + file).c_str() : stream);
  return ns;
}

// Closes the stream of open_output after a write that gave rv; true when
// everything reached the file or stream.
bool close_output(const char *FuncName, const char *stream, const char *file, NI_OutputFile &out, NI_stream ns,
                  int rv) {
  // A negative result from the element writer marks a failed write.
  bool ok = rv >= 0;
  // The close call stands before `&& ok` so that the stream is closed even after a failed write.
  // For a file the order is reversed: commit is skipped after a failure, so a partial file is not
  // moved over the name.
  if (file == nullptr) ok = NI_stream_close(ns) == 0 && ok;
  else ok = ok && out.commit(true);  // the caller has applied the overwrite rule
  if (!ok) PLIV_DSET_ERR("Failed to write element to %s", file ? (std::string("file:") + file).c_str() : stream);
  return ok;
}

// The markup header form of 1-D output, with node indices put in front
// while the switch is on, to a stream or (file given) a file.  True when
// written.
bool write_1d_element(const char *FuncName, const char *stream, const char *file, PLIV_DSET *dset) {
  NI_OutputFile out;
  NI_stream ns = open_output(FuncName, stream, file, out);
  if (!ns) return false;
  const bool inserted = node_indices_written(FuncName, dset);
  // The index column is put into the dataset's own data element, not into a copy, so the element
  // has one column too many until the removal after the write.
  if (inserted) NI_insert_column(dset->dnel, dset->inel->vec_type[0], dset->inel->vec[0], 0);
  int rv = NI_write_element(ns, dset->dnel, NI_TEXT_MODE | NI_HEADERSHARP_FLAG);
  // Removed whatever the write returned, and before any return, so that the dataset leaves with
  // its own columns on success and on failure.
  if (inserted) NI_remove_column(dset->dnel, 0);
  return close_output(FuncName, stream, file, out, ns, rv);
}

// Writes the whole group, attributes included, where write_1d_element writes the data element
// alone. The node-index switch plays no part here.
bool write_group(const char *FuncName, const char *stream, const char *file, PLIV_DSET *dset, int mode) {
  NI_OutputFile out;
  NI_stream ns = open_output(FuncName, stream, file, out);
  if (!ns) return false;
  return close_output(FuncName, stream, file, out, ns, NI_write_element(ns, dset->ngr, mode));
}

}  // namespace

void PLIV_Set1DNodeIndexOutput(int v) { node_index_output = v; }
int PLIV_Get1DNodeIndexOutput(void) { return node_index_output; }

// Works in a fixed order: read the file, zero bad values, reduce to the index columns if asked,
// then apply the node, column and row selections. `dset` is the one dataset owned at each point;
// `replace` swaps it and `fail` frees it.
PLIV_DSET *PLIV_LoadDset_eng(const char *name, PLIV_DSET_FORMAT *form, int verb) {
  static const char FuncName[] = {"PLIV_LoadDset_eng"};
  if (!name) {
    PLIV_DSET_ERR("NULL Name");
    return nullptr;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(name, nullptr, 0);
  if (!pn) {
    PLIV_DSET_ERR("Failed to parse name %s", name);
    return nullptr;
  }
  // Frees the parsed name on each way out; the selector texts used further down belong to it, so
  // it must last for the whole function.
  struct ParsedHolder {
    PLIV_PARSED_NAME *p;
    ~ParsedHolder() { PLIV_Free_Parsed_Name(p); }
  } hold{pn};
  auto has = [](const char *s) { return s && s[0]; };
  // Both selectors choose rows, and the masking step below follows one of them only, so a name
  // with both is refused before anything is read.
  if (has(pn->NodeSelector) && has(pn->RowSelector)) {
    PLIV_DSET_ERR("Cannot use Node and Row selectors simultaneously");
    return nullptr;
  }
  std::string full = std::string(pn->Path ? pn->Path : "./") + (pn->FileName ? pn->FileName : "");
  // A non-zero code from the caller wins over the extension, and the guess is made on the name
  // without selectors.
  int code = (form && *form) ? *form : PLIV_GuessFormatFromExtension(full.c_str(), nullptr);
  if (form && !*form) *form = code;

  PLIV_DSET *dset = nullptr;
  switch (code) {
    // The form is unknown, so the readers are tried in turn with verb 0, and the next one runs
    // only when the one before gave null. *form ends as the last reader tried, even if that one
    // failed too.
    case PLIV_NO_DSET_FORMAT:
      dset = PLIV_LoadZarlDset(full.c_str(), 0);
      if (form) *form = PLIV_ZARL;
      if (!dset) {
        dset = PLIV_Load1DDset_eng(full.c_str(), 0);
        WorkErrLog_ns();
        if (form) *form = PLIV_1D;
      }
      if (!dset) {
        dset = PLIV_LoadDXDset_ns(full.c_str(), 0);
        if (form) *form = PLIV_ASCII_OPEN_DX_DSET;
      }
      break;
    case PLIV_ASCII_OPEN_DX_DSET:
      dset = PLIV_LoadDXDset_eng(full.c_str(), verb);
      WorkErrLog_ns();
      break;
    case PLIV_ASCII_ZARL:
    case PLIV_BINARY_ZARL:
    case PLIV_ZARL: dset = PLIV_LoadZarlDset(full.c_str(), verb); break;
    case PLIV_1D:
      dset = PLIV_Load1DDset_eng(full.c_str(), verb);
      WorkErrLog_ns();
      break;
    case PLIV_XML_DSET:
    case PLIV_XML_ASCII_DSET:
    case PLIV_XML_B64_DSET:
    case PLIV_XML_B64GZ_DSET: dset = PLIV_LoadGIFTIDset(full.c_str(), verb); break;
    default:
      if (verb) PLIV_PushWorkErrLog("SLP_Err", "Bad format specification", FuncName);
      return nullptr;
  }
  if (!dset) {
    if (verb) PLIV_PushWorkErrLog("SL_Err", ("Failed to read dset " + full).c_str(), FuncName);
    return nullptr;
  }
  NI_set_attribute(dset->ngr, "filename", full.c_str());
  // The scan runs before the selectors are applied, so the count in the notice covers the whole
  // file, including rows and columns that are dropped later.
  if (!PLIV_isEnv("ORNU_FLOATSCAN", "NO")) {
    int nbad = PLIV_FloatScanDset(dset, 1, 1, 1, 0);
    if (verb && nbad > 0)
      std::fprintf(stderr, "++    Notice %s: %d NAN or INF values were set to 0 in dset\n\n", FuncName, nbad);
  }
  // The copy must be complete before this is called: the old dataset is freed, and pointers into
  // it, such as its index element, are dead afterwards.
  auto replace = [&](PLIV_DSET *copy) {
    PLIV_FreeDset(dset);
    dset = copy;
  };
  // Frees only the current dataset. A copy not yet handed to `replace` has to be freed by the
  // caller first.
  auto fail = [&](const char *msg) -> PLIV_DSET * {
    PLIV_DSET_ERR("%s (dataset %s)", msg, full.c_str());
    PLIV_FreeDset(dset);
    return nullptr;
  };

  // Turns the index columns into data columns. This comes before the other selectors, so a column
  // selector given with it counts the index columns, not the data columns of the file.
  if (pn->OnlyIndexCol) {
    const NI_element *inel = dset->inel;
    if (!inel || inel->vec_num < 1 || !inel->vec[0]) {
      return fail(
          "No node index column to work with.\nThis feature is meaningless with .1D\ndatasets. You can use the "
          "node\ncolumn's index directly for that.\n");
    }
    PLIV_DSET *copy = PLIV_EmptyCopyofDset(dset, nullptr, 1, 0);
    if (!copy) return fail("Failed in creating masked dset");
    if (!PLIV_InsertDsetNelCol(copy, "Node Index Copy", PLIV_NODE_INT, inel->vec[0], nullptr, 1, -1))
      PLIV_DSET_ERR("Failed to insert column");
    // A graph dataset carries three index columns, the edge's own index and its two end points,
    // and all three become data columns.
    if (PLIV_isGraphDset(dset)) {
      if (inel->vec_num != 3 || !inel->vec[1]) {
        PLIV_FreeDset(copy);
        return fail("This should not happen in ind above was OK.\n");
      }
      if (!inel->vec[2]) {
        PLIV_FreeDset(copy);
        return fail("This really should not happen in ind above was OK.\n");
      }
      if (!PLIV_InsertDsetNelCol(copy, "Edge P1 Index Copy", PLIV_NODE_INT, inel->vec[1], nullptr, 1, -1))
        PLIV_DSET_ERR("Failed to insert column");
      if (!PLIV_InsertDsetNelCol(copy, "Edge P2 Index Copy", PLIV_NODE_INT, inel->vec[2], nullptr, 1, -1))
        PLIV_DSET_ERR("Failed to insert column");
    }
    // Comes after the last insertion, because `inel` points into the dataset that is freed here.
    replace(copy);
  }

  // Each list holds its count first and the chosen indices after it: rows {0..4} give p[0] = 5 and
  // p[1] to p[5] = 0 to 4. An empty selection is treated as a failure, like a parse error.
  FreeList nodes, cols, rows;
  if (has(pn->NodeSelector)) {
    double range[2];
    int loc[2];
    // range[1] receives the largest node index. If it is 99, the parser is given a limit of 100,
    // so that nodes 0 to 99 can be named.
    if (!PLIV_GetDsetNodeIndexColRange_eng(dset, range, loc, 1, 0)) return fail("Can't get node index column range!");
    // Every node index up to the largest can be selected.
    nodes.p = THD_intlist_parse(static_cast<int>(range[1]) + 1, pn->NodeSelector);
    if (!nodes.p || nodes.p[0] <= 0) return fail("Failed to get node selection");
  }
  // Counted after the index-column step, so it matches the dataset that the column selector acts
  // on. A dataset without a data element has 0 columns.
  int ncols = dset->dnel ? dset->dnel->vec_num : 0;
  if (has(pn->ColSelector)) {
    // The labels let a column be chosen by name as well as by number; they are needed only during
    // the parse.
    char **labs = PLIV_AllDsetColLabels(dset);
    cols.p = THD_intlist_parse_labels(labs, ncols, pn->ColSelector);
    PLIV_FreeAllDsetColLabels(labs);
    if (!cols.p || cols.p[0] <= 0) return fail("Failed to get column selection");
  }
  // Row numbers are checked against the filled rows, not against the allocated length.
  int nfilled = dset->dnel ? dset->dnel->vec_filled : 0;
  if (has(pn->RowSelector)) {
    rows.p = THD_intlist_parse(nfilled, pn->RowSelector);
    if (!rows.p || rows.p[0] <= 0) return fail("Failed to get row selection");
  }
  if (has(pn->RangeSelector)) return fail("Range selection not allowed with PLIV dsets.");
  // The selections (count-first lists) as byte masks over columns and rows.
  std::unique_ptr<unsigned char, decltype(&std::free)> colmask(nullptr, &std::free), rowmask(nullptr, &std::free);
  // The comma expression stores the new mask and then tests it, so a null result is caught at
  // once. `cols.p + 1` skips the count. Without a selector the mask stays null.
  if (cols.p && !(colmask.reset(PLIV_indexlist_2_bytemask(cols.p + 1, cols.p[0], ncols, nullptr)), colmask))
    return fail("Failed in creating byte mask");
  if (rows.p && !(rowmask.reset(PLIV_indexlist_2_bytemask(rows.p + 1, rows.p[0], nfilled, nullptr)), rowmask))
    return fail("Failed in creating byte mask");
  // Columns are masked in the same copy as nodes or rows. For #3,5# the list is 2, 3, 5, so the
  // copy gets the nodes 3 and 5 with a count of 2.
  if (nodes.p || cols.p || rows.p) {
    const unsigned char *cm = colmask.get();
    const unsigned char *rm = rowmask.get();
    PLIV_DSET *copy = nodes.p ? PLIV_MaskedByNodeIndexCopyofDset(dset, nodes.p + 1, nodes.p[0], cm, 1, 0)
                              : PLIV_MaskedCopyofDset(dset, rm, cm, 1, 0);
    if (!copy) return fail("Failed in creating masked dset");
    replace(copy);
  }
  // Set last, since the steps above may have put a new dataset in place of the one that was read.
  if (PLIV_isGraphDset(dset))
    dset->do_type = kGraphDoType;
  else
    PLIV_isCIFTIDset(dset);
  return dset;
}

// The log is flushed whether or not the load worked, so the messages of a failed load come out
// too.
PLIV_DSET *PLIV_LoadDset_s(const char *name, PLIV_DSET_FORMAT *form, int verb) {
  PLIV_DSET *d = PLIV_LoadDset_eng(name, form, verb);
  WorkErrLog_s();
  return d;
}

PLIV_DSET *PLIV_LoadDset_ns(const char *name, PLIV_DSET_FORMAT *form, int verb) {
  PLIV_DSET *d = PLIV_LoadDset_eng(name, form, verb);
  WorkErrLog_ns();
  return d;
}

PLIV_DSET *PLIV_Load1DDset_s(const char *name, int verb) {
  PLIV_DSET *d = PLIV_Load1DDset_eng(name, verb);
  WorkErrLog_s();
  return d;
}

PLIV_DSET *PLIV_Load1DDset_ns(const char *name, int verb) {
  PLIV_DSET *d = PLIV_Load1DDset_eng(name, verb);
  WorkErrLog_ns();
  return d;
}

PLIV_DSET *PLIV_far2dset_s(const char *FullName, const char *dset_id, const char *dom_id, float **farp, int vec_len,
                           int vec_num, int ptr_cpy) {
  PLIV_DSET *d = PLIV_far2dset_eng(FullName, dset_id, dom_id, farp, vec_len, vec_num, ptr_cpy);
  WorkErrLog_s();
  return d;
}

float *PLIV_Load1D_s(const char *name, int *ncol, int *nrow, int transpose, int verb) {
  float *f = PLIV_Load1D_eng(name, ncol, nrow, transpose, verb);
  WorkErrLog_s();
  return f;
}

// Takes the extension off the name, settles the form, then adds the extension that belongs to that
// form and looks for the result on disk. With no form to be had, it calls itself once for each
// candidate code.
int PLIV_WriteDset_NameCheck_eng(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut) {
  static const char FuncName[] = {"PLIV_WriteDset_NameCheck_eng"};
  // Cleared first, so a caller can free the result after any return value, including the early
  // ones.
  if (NameOut) *NameOut = nullptr;
  // A standard stream has no file that could be in the way, so no name is needed and none is
  // returned.
  if (is_stream_form(form)) return 0;
  if (!name && dset && dset->ngr) name = NI_get_attribute(dset->ngr, "filename");
  if (!name) {
    PLIV_PushWorkErrLog("SL_Err", "NULL Name", FuncName);
    return -1;
  }
  int code = form;
  char *stripped = PLIV_RemoveDsetExtension_eng(name, &code);
  WorkErrLog_ns();
  if (!stripped) {
    PLIV_PushWorkErrLog("SL_Err", "Failed clean dset name", FuncName);
    return -1;
  }
  // Guesses only if the extension step, which is given the address of `code`, left the form unset.
  if (code == PLIV_NO_DSET_FORMAT) code = PLIV_GuessFormatFromExtension(name, nullptr);
  if (code == PLIV_NO_DSET_FORMAT) {
    // No form from the name: the first form whose output file exists, else the last tried.
    std::free(stripped);
    int last = -1;
    for (int c = PLIV_ASCII_ZARL; c <= PLIV_XML_B64GZ_DSET; ++c) {
      if (NameOut) {
        // The nested call clears *NameOut without freeing it, so the name from the previous
        // candidate has to be released here.
        std::free(*NameOut);
        *NameOut = nullptr;
      }
      last = PLIV_WriteDset_NameCheck_eng(name, dset, c, verb, NameOut);
      // Only an existing file ends the search; a candidate that gives 0 or -1 is passed over.
      if (last == 1) break;
    }
    return last;
  }
  if (is_stream_form(code)) {
    std::free(stripped);
    return 0;
  }
  // OpenDX can be read but not written, so it is refused along with codes outside the list.
  if (code < 0 || code == PLIV_ASCII_OPEN_DX_DSET || code > PLIV_XML_B64GZ_DSET) {
    std::free(stripped);
    PLIV_PushWorkErrLog("SLP_Err", "Bad format specification", FuncName);
    return -1;
  }
  char *out = PLIV_Extension(stripped, PLIV_WrittenDsetExtension(code, name), 0);
  std::free(stripped);
  // Any name taken counts (a dangling link, an unreadable file): else those were replaced without -overwrite.
  int exists = THD_name_exists(out) ? 1 : 0;
  if (NameOut)
    *NameOut = out;
  else
    std::free(out);
  return exists;
}

int PLIV_WriteDset_NameCheck_s(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut) {
  int r = PLIV_WriteDset_NameCheck_eng(name, dset, form, verb, NameOut);
  WorkErrLog_s();
  return r;
}

int PLIV_WriteDset_NameCheck_ns(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int verb, char **NameOut) {
  int r = PLIV_WriteDset_NameCheck_eng(name, dset, form, verb, NameOut);
  WorkErrLog_ns();
  return r;
}

// From the rename onwards the dataset is changed in place, so each failing return has to call
// `restore`, and `restore_modes` as well once the modes are set aside.
char *PLIV_WriteDset_eng(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb,
                         int autoid) {
  static const char FuncName[] = {"PLIV_WriteDset_eng"};
  if (!dset) {
    PLIV_PushWorkErrLog("SL_Err", "NULL dset", FuncName);
    return nullptr;
  }
  if (!dset->ngr) {
    PLIV_PushWorkErrLog("SL_Err", "NULL dset->ngr", FuncName);
    return nullptr;
  }
  const char *own = NI_get_attribute(dset->ngr, "filename");
  // A copy is needed: the name may be the dataset's own "filename" text, which the rename below
  // replaces.
  std::string outname_given;
  if (name)
    outname_given = name;
  else if (own)
    outname_given = own;
  else {
    PLIV_PushWorkErrLog("SL_Err", "NULL Name and no filename", FuncName);
    return nullptr;
  }
  // A failed or refused write gives back the name, id and label: left renamed,
  // the dataset would carry the name (and the id derived from it) of a file
  // it never wrote, often another dataset's, and a later save would go there.
  auto old_fname = attr_copy(dset->ngr, "filename");
  auto old_id = attr_copy(dset->ngr, "self_idcode");
  auto old_label = attr_copy(dset->ngr, "label");
  auto restore = [&]() {
    attr_restore(dset->ngr, "filename", old_fname);
    attr_restore(dset->ngr, "self_idcode", old_id);
    attr_restore(dset->ngr, "label", old_label);
  };
  // Writing back to the dataset's own name skips the rename, so id code and label stay as they
  // are. The pointer test catches the attribute passed in as `name`; the text test catches an
  // equal name.
  if (!(own && name == own) && !(own && outname_given == own)) {
    if (!PLIV_RenameDset(dset, outname_given.c_str(), autoid)) {
      restore();
      PLIV_PushWorkErrLog("SL_Err", "Failed to rename dset", FuncName);
      return nullptr;
    }
  }
  int code = form;
  // The second name is the fallback whose extension leads to the markup form when the output name
  // tells nothing.
  if (code == PLIV_NO_DSET_FORMAT) code = PLIV_GuessFormatFromExtension(outname_given.c_str(), "lazybum.zarl.dset");
  char *out = nullptr;
  int exists = PLIV_WriteDset_NameCheck_eng(outname_given.c_str(), dset, code, verb, &out);
  WorkErrLog_ns();
  // A stream form gives 0 here and leaves `out` null.
  if (exists < 0) {
    restore();
    std::free(out);
    PLIV_PushWorkErrLog("SLP_Err", "Failed to check name", FuncName);
    return nullptr;
  }
  // The general markup code is settled as text or binary only now, after the name check; binary is
  // used unless the environment asks for text.
  if (code == PLIV_ZARL) code = ORNU_yesenv("ORNU_ZARL_TEXT_DATA") ? PLIV_ASCII_ZARL : PLIV_BINARY_ZARL;
  // An output mode stored in the group or data element could override the one passed to the
  // element writer, so non-negative modes are set to -1 for the write and put back afterwards.
  int gmode = dset->ngr->out_mode, dmode = dset->dnel ? dset->dnel->out_mode : -1;
  if (gmode >= 0) dset->ngr->out_mode = -1;
  if (dset->dnel && dmode >= 0) dset->dnel->out_mode = -1;
  auto restore_modes = [&]() {
    dset->ngr->out_mode = gmode;
    if (dset->dnel) dset->dnel->out_mode = dmode;
  };
  if (exists == 1) {
    if (overwrite) {
      if (verb) std::fprintf(stderr, "Notice %s: Overwriting existing file %s ...\n", FuncName, out);
    } else {
      char msg[500];
      // snprintf cuts a very long name to fit the buffer, so the message stays terminated.
      std::snprintf(msg, sizeof msg, "Output file %s exists.\n Will not overwrite.", out);
      PLIV_PushWorkErrLog("SLP_Err", msg, FuncName);
      std::free(out);
      restore_modes();
      restore();
      return nullptr;
    }
  }
  bool ok = false;
  const char *failmsg = "Output file not written";
  // Gathers the forms that write the data element as numbers. The range at the end depends on the
  // pure stream codes following one another.
  bool one_d = code == PLIV_1D || code == PLIV_1D_STDOUT || code == PLIV_1D_STDERR || code == PLIV_1D_PURE ||
               code == PLIV_1D_PURE_TRANSPOSE || (code >= PLIV_1D_PURE_STDOUT && code <= PLIV_1D_PURE_TRANSPOSE_STDERR);
  // These forms need a data element with numeric columns only. A refusal leaves `ok` false and
  // runs into the common failure path below.
  if (one_d && (!dset->dnel || !PLIV_is_AllNumeric_dset(dset))) {
    PLIV_DSET_ERR("Element cannot be written to 1D format");
  } else {
    switch (code) {
      case PLIV_ASCII_ZARL:
      case PLIV_BINARY_ZARL:
        failmsg = "Failed to write zarl element";
        // Set before the write, because the group's attributes go into the file and should hold
        // the final name with its extension. If the write fails, `restore` brings the old name
        // back.
        NI_set_attribute(dset->ngr, "filename", out);
        ok = write_group(FuncName, nullptr, out, dset, code == PLIV_ASCII_ZARL ? NI_TEXT_MODE : NI_BINARY_MODE);
        break;
      case PLIV_1D:
        NI_set_attribute(dset->ngr, "filename", out);
        ok = write_1d_element(FuncName, nullptr, out, dset);
        break;
      case PLIV_1D_STDOUT:
      case PLIV_1D_STDERR: ok = write_1d_element(FuncName, code == PLIV_1D_STDOUT ? "stdout:" : "stderr:", nullptr, dset); break;
      case PLIV_ZARL_STDOUT:
      case PLIV_ZARL_STDERR:
        failmsg = "Failed to write element";
        ok = write_group(FuncName, code == PLIV_ZARL_STDOUT ? "stdout:" : "stderr:", nullptr, dset, NI_TEXT_MODE);
        break;
      case PLIV_1D_PURE:
      case PLIV_1D_PURE_TRANSPOSE: {
        NI_set_attribute(dset->ngr, "filename", out);
        // Written beside the name and moved into place only when whole.
        PLIV_TemporaryOutput file;
        // Leaving the switch with `ok` still false leads to the common failure path, which frees
        // `out` and restores the dataset.
        if (!file.open(out)) {
          PLIV_DSET_ERR("Failed to open file for output %s", out);
          break;
        }
        write_numbers(file.fp(), dset, code == PLIV_1D_PURE, node_indices_written(FuncName, dset));
        ok = file.commit(true);
        break;
      }
      case PLIV_1D_PURE_STDOUT:
      case PLIV_1D_PURE_STDERR:
      case PLIV_1D_PURE_TRANSPOSE_STDOUT:
      case PLIV_1D_PURE_TRANSPOSE_STDERR: {
        bool to_out = code == PLIV_1D_PURE_STDOUT || code == PLIV_1D_PURE_TRANSPOSE_STDOUT;
        NI_set_attribute(dset->ngr, "filename", to_out ? "stdout" : "stderr");
        FILE *fp = to_out ? stdout : stderr;
        // The comparison picks the row layout for the two plain codes, so these must come before
        // the two transposed ones in the code list.
        write_numbers(fp, dset, code <= PLIV_1D_PURE_STDERR, node_indices_written(FuncName, dset));
        std::fflush(fp);
        ok = true;
        break;
      }
      case PLIV_XML_DSET:
      case PLIV_XML_ASCII_DSET:
      case PLIV_XML_B64_DSET:
      case PLIV_XML_B64GZ_DSET:
        failmsg = "Failed to write GIFTI dset";
        // The encoding is the distance from the first GIFTI code: PLIV_XML_DSET gives 0, the
        // default. The other GIFTI codes must keep the order of the encodings that NI_write_gifti
        // takes.
        ok = NI_write_gifti(dset->ngr, out, code - PLIV_XML_DSET) == 0;
        break;
      default: PLIV_PushWorkErrLog("SLP_Err", "Bad format specification", FuncName); break;
    }
  }
  // Runs before the result is looked at, so the stored modes come back after success and failure
  // alike.
  restore_modes();
  if (!ok) {
    PLIV_PushWorkErrLog("SL_Err", failmsg, FuncName);
    if (verb) PLIV_PushWorkErrLog("SLP_Err", "Failed writing dataset.", FuncName);
    std::free(out);
    restore();
    return nullptr;
  }
  // `out` is null for a form that was a stream from the start, and freeing null does nothing. The
  // caller still gets a text of its own to free.
  if (is_stream_form(code)) {
    std::free(out);
    bool to_out = code == PLIV_1D_STDOUT || code == PLIV_ZARL_STDOUT || code == PLIV_1D_PURE_STDOUT ||
                  code == PLIV_1D_PURE_TRANSPOSE_STDOUT;
    return PLIV_copy_string(to_out ? "stdout" : "stderr");
  }
  // Ownership of the name passes to the caller. The dataset keeps its new name and id code, as
  // only failures restore them.
  return out;
}

char *PLIV_WriteDset_s(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb) {
  char *r = PLIV_WriteDset_eng(name, dset, form, overwrite, verb, 1);
  WorkErrLog_s();
  return r;
}

char *PLIV_WriteDset_ns(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb) {
  char *r = PLIV_WriteDset_eng(name, dset, form, overwrite, verb, 1);
  WorkErrLog_ns();
  return r;
}

// The id code is changed before the write, so the file carries the new one, and the saved one is
// put back afterwards.
char *PLIV_WriteDset_PreserveID(const char *name, PLIV_DSET *dset, PLIV_DSET_FORMAT form, int overwrite, int verb) {
  static const char FuncName[] = {"PLIV_WriteDset_PreserveID"};
  if (!dset || !dset->ngr) {
    PLIV_PushWorkErrLog("SL_Err", "NULL dset", FuncName);
    return nullptr;
  }
  auto old_fname = attr_copy(dset->ngr, "filename");
  auto old_id = attr_copy(dset->ngr, "self_idcode");
  // With a null name the id code is left alone, and the write goes to the dataset's own file name.
  if (name) PLIV_NewDsetID2(dset, name);
  char *r = PLIV_WriteDset_eng(name, dset, form, overwrite, verb, 1);
  // Needed after a failure too: PLIV_WriteDset_eng then goes back to the id code it found on
  // entry, which is already the new one.
  attr_restore(dset->ngr, "self_idcode", old_id);
  if (old_fname)
    NI_set_attribute(dset->ngr, "filename", old_fname->c_str());
  else
    NI_set_attribute(dset->ngr, "filename", nullptr);
  return r;
}
