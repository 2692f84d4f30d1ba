/*
 * Builds a plain-text report of a surface dataset by appending piece after piece to one growing
 * string, and hooks that report into the per-kind query table. The text runs from record-level
 * facts through attributes, index element and auxiliary record to the columns, then the optional
 * markup dump and the colour map. The append helpers take the string pointer and return the one to
 * use next, so their result must be assigned back at each step. Printing and the table query both
 * go through the same builder, whose text the receiver frees.
 */
#include "surface/datasets/surface_dataset_info.h"

#include <cstdlib>

#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_element_text.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/datasets/value_types.h"

namespace {

// Appends the markup text of `nini` after `head`, then a newline.
PLIV_STRING *append_markup(PLIV_STRING *SS, const char *head, void *nini) {
  // The "str:" stream writes into memory instead of a file or socket. When it cannot be opened the
  // report goes on without this section, heading included.
  NI_stream ns = NI_stream_open("str:", "w");
  if (ns == nullptr) return SS;
  NI_write_element(ns, nini, NI_TEXT_MODE);
  SS = PLIV_StringAppend(SS, head);
  // The buffer belongs to the stream, so its text must be copied into the report before the stream
  // is closed.
  SS = PLIV_StringAppend(SS, NI_stream_getbuf(ns));
  SS = PLIV_StringAppend(SS, "\n");
  NI_stream_close(ns);
  return SS;
}

// Shows a short sample of n values of type tp. The sample text is a fresh allocation freed here; a
// null one leaves just an indented blank line, so the report keeps its shape.
PLIV_STRING *append_some(PLIV_STRING *SS, const void *vals, int tp, int n) {
  char *s = PLIV_ShowMeSome(vals, tp, n, 5, nullptr);
  SS = PLIV_StringAppend_va(SS, "         %s\n", s ? s : "");
  std::free(s);
  return SS;
}

// Needs a non-null record; the caller tests for it. The index and size fields are cast to long to
// agree with the %ld formats whatever their own integer type is, so a new field of that kind needs
// the same cast.
PLIV_STRING *append_aux(PLIV_STRING *SS, const PLIV_DSET_AUX *a) {
  SS = PLIV_StringAppend_va(SS, "Saux: %p\n", a->Saux);
  SS = PLIV_StringAppend_va(SS, "matrix_shape: %d", a->matrix_shape);
  SS = PLIV_StringAppend_va(SS, "matrix_max_index: %ld, matrix_size: %ld %ld, matrix_2M: %ld\n",
                            long(a->matrix_max_index), long(a->matrix_size[0]), long(a->matrix_size[1]),
                            long(a->matrix_2M));
  SS = PLIV_StringAppend_va(SS,
                            "range_edge_index: %ld %ld, range_node_index: %ld %ld\nN_seg_nodes: %ld, "
                            "N_all_nodes: %ld\n",
                            long(a->range_edge_index[0]), long(a->range_edge_index[1]), long(a->range_node_index[0]),
                            long(a->range_node_index[1]), long(a->N_seg_nodes), long(a->N_all_nodes));
  SS = PLIV_StringAppend_va(SS, "%d domains:\n", a->domain_count);
  // The domain count is written before this test, so a record that has a count but no array still
  // shows both facts.
  if (a->doms == nullptr) return PLIV_StringAppend(SS, "dset->Aux->doms is NULL");
  for (int i = 0; i < a->domain_count; ++i) {
    const PLIV_DSET_DOMAIN *d = a->doms[i];
    // A null entry gets its own line and the loop goes on, so the printed indices stay equal to
    // the positions in doms.
    if (d == nullptr) {
      SS = PLIV_StringAppend_va(SS, "   dom[%d]=NULL\n", i);
      continue;
    }
    SS = PLIV_StringAppend_va(SS,
                              "   dom[%d]:\n      edset_id %s\n      Source: %s\n      IndexOffset: %d\n      "
                              "IndexCount: %d\n      Max_N_Data: %d\n      ModelType: %d %s\n      Range: %d %d %d "
                              "%d\n",
                              i, d->edset_id ? d->edset_id : "(NULL)", d->Source ? d->Source : "(NULL)", d->IndexOffset,
                              d->IndexCount, d->Max_N_Data, d->ModelType,
                              PLIV_ObjectTypeCode2ObjectTypeName(d->ModelType), d->Range[0], d->Range[1], d->Range[2],
                              d->Range[3]);
  }
  return SS;
}

// The kind tests without side effects: a report never adds the auxiliary
// record that the type tests make when it is missing.
int is_graph(PLIV_DSET *dset) {
  if (dset->Aux == nullptr) return PLIV_isGraphBucketDset(dset->ngr);
  return PLIV_isGraphDset(dset) ? 1 : 0;
}
int is_multi_domain(PLIV_DSET *dset) {
  if (dset->Aux == nullptr) return PLIV_isCIFTIBucketDset(dset->ngr);
  return PLIV_isCIFTIDset(dset) ? 1 : 0;
}

}  // namespace

// Collects the report top down. The outer branches separate a null dataset, one without a data
// element and a full one; the colour map part is reached by the last two, so it appears even when
// there are no columns to show.
char *PLIV_DsetInfo(PLIV_DSET *dset, int detail) {
  // Appending null to null starts an empty string; the same call with a null text near the end
  // finishes it.
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  if (dset == nullptr) {
    SS = PLIV_StringAppend(SS, "NULL dset.");
  } else {
    SS = PLIV_StringAppend_va(SS, "Dset %p, datum level %d (0..%d possible)\n", static_cast<void *>(dset),
                              PLIV_Datum_Level_attr(dset), 3);
    SS = PLIV_StringAppend_va(SS, "Number of Links: %d\n", dset->N_links);
    NI_element *dnel = dset->dnel;
    if (dnel != nullptr) {
      NI_group *g = dset->ngr;
      // A data element without a name prints an empty name and type -1, since the type lookup is
      // made just for a real name.
      SS = PLIV_StringAppend_va(SS, "Dset Name: %s (%d), isGraph %d, isCIFTI (MultiDomain)%d\n",
                                dnel->name ? dnel->name : "", dnel->name ? PLIV_Dset_Type(dnel->name) : -1,
                                is_graph(dset), is_multi_domain(dset));
      // With no group each lookup gives null, so the lines below print "NULL" instead of reading
      // through a missing group.
      auto attr = [g](const char *n) -> const char * { return g ? NI_get_attribute(g, n) : nullptr; };
      // The parent ID decides whether this block appears at all; a missing label or domain index
      // within it is printed as "(null)".
      if (attr("MD_parent_ID") != nullptr) {
        const char *l = attr("MD_parent_label"), *x = attr("MD_parent_subdomain_index");
        SS = PLIV_StringAppend_va(SS,
                                  "Elementary dataset created from multi domain parent:\n   ID: %s\n   Label: %s\n"
                                  "   Domain Index: %s",
                                  attr("MD_parent_ID"), l ? l : "(null)", x ? x : "(null)");
      }
      // SS is captured by reference because an append may return a different pointer; a captured
      // copy would leave the outer one stale.
      auto line = [&SS](const char *head, const char *v) {
        if (v != nullptr)
          SS = PLIV_StringAppend_va(SS, "%s: %s\n", head, v);
        else
          SS = PLIV_StringAppend_va(SS, "%s: NULL\n", head);
      };
      line("filename", attr("filename"));
      line("label", attr("label"));
      line("self_idcode (idcode)", PLIV_sdset_id(dset));
      line("geometry_parent_idcode", attr("geometry_parent_idcode"));
      if (const char *md = PLIV_sdset_idmdom(dset))
        SS = PLIV_StringAppend_va(SS, "domain_parent_idcode (MeshParent_idcode): %s\n", md);
      else
        SS = PLIV_StringAppend(SS, "domain_parent_idcode ( MeshParent_idcode): NULL\n");
      SS = PLIV_StringAppend(SS, "Node Index (NodeDef) Element:\n");
      if (dset->inel != nullptr)
        SS = PLIV_StringAppend_va(SS, "\tinel->vec_len = %d\n\tinel->vec_num = %d\n\tinel->vec_filled = %d\n",
                                  dset->inel->vec_len, dset->inel->vec_num, dset->inel->vec_filled);
      else
        SS = PLIV_StringAppend(SS, "NULL inel\n");
      if (const int *nd = PLIV_GetNodeDef(dset)) {
        SS = PLIV_StringAppend(SS, "\tNode Index Column found.\n");
        const char *sd = NI_get_attribute(dset->inel, "sorted_node_def");
        SS = PLIV_StringAppend_va(SS, "\tsorted_node_def: %s\n", sd ? sd : "NULL");
        // Never more values than the index element holds.
        const int n = dnel->vec_len <= dset->inel->vec_len ? dnel->vec_len : dset->inel->vec_len;
        // The sample length is the smaller of the two row counts: 100 data rows with 80 index rows
        // give n = 80, and reading 100 would run past the index column.
        SS = append_some(SS, nd, 2, n);
      } else {
        SS = PLIV_StringAppend(SS, "\tNode Index Column pointer is NULL.\n");
      }
      if (dset->Aux != nullptr)
        SS = append_aux(SS, dset->Aux);
      else
        SS = PLIV_StringAppend(SS, "Aux struct is NULL");
      SS = PLIV_StringAppend(SS, "Data Element:\n");
      SS = PLIV_StringAppend_va(SS, "dnel->vec_num (N_subsets): %d\n", dnel->vec_num);
      SS = PLIV_StringAppend_va(SS, "dnel->vec_filled (N_NodeDef): %d\n", dnel->vec_filled);
      SS = PLIV_StringAppend_va(SS, "dnel->vec_len (N_Alloc): %d\n", dnel->vec_len);
      // Walks the columns by position; the same i selects the type, attribute, label and values,
      // so the four belong together in the output.
      for (int i = 0; i < dnel->vec_num; ++i) {
        SS = PLIV_StringAppend_va(SS, "vec[%d]:\n", i);
        // The column type is used twice: for its printed name here and, below, to choose the
        // storage type with which the values are read.
        const int ctp = PLIV_TypeOfDsetColNumb(dset, i);
        SS = PLIV_StringAppend_va(SS, "\tColumn %d's type: %s\n", i, PLIV_Col_Type_Name(ctp));
        // Attribute and label are new texts in each round and are freed within it. An empty text
        // is reported like a missing one, and freeing a null pointer does nothing.
        char *at = PLIV_AttrOfDsetColNumb(dset, i);
        if (at != nullptr && at[0] != '\0')
          SS = PLIV_StringAppend_va(SS, "\tColumn %d's attribute: %s\n", i, at);
        else
          SS = PLIV_StringAppend_va(SS, "\tColumn %d's attribute does not exist.\n", i);
        std::free(at);
        // The 0 leaves out the "index: " prefix, because the line already names the column.
        char *lab = PLIV_DsetColLabelCopy(dset, i, 0);
        if (lab != nullptr && lab[0] != '\0')
          SS = PLIV_StringAppend_va(SS, "\tColumn %d's label: %s\n", i, lab);
        else
          SS = PLIV_StringAppend_va(SS, "\tColumn %d's label does not exist.\n", i);
        std::free(lab);
        // Both the vector table and its entry are tested, so a column that is declared but has no
        // storage prints "NULL" and the loop continues.
        if (dnel->vec != nullptr && dnel->vec[i] != nullptr)
          SS = append_some(SS, dnel->vec[i], PLIV_ColType2TypeCast(ctp), dnel->vec_len);
        else
          SS = PLIV_StringAppend(SS, "         NULL\n");
      }
      // The full dump can be far longer than the rest of the report, as it writes the data too, so
      // it is added just on request.
      if (detail && g != nullptr) SS = append_markup(SS, "\n Full NI group in text mode:\n", g);
    } else {
      SS = PLIV_StringAppend(SS, "NULL dset->dnel.");
    }
    if (NI_group *cmap = PLIV_NI_Cmap_of_Dset(dset))
      SS = append_markup(SS, "\n Internal colormap info:\n", cmap);
    else
      SS = PLIV_StringAppend(SS, "No internal colormap.");
  }
  // Finishes the string. The wrapper is then freed but its character buffer is not: that buffer is
  // the return value and passes to the caller.
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) return nullptr;
  char *s = SS->s;
  std::free(SS);
  return s;
}

// Prints through PLIV_DsetInfo, so screen and query output cannot differ. A null text, which means
// the string could not be built, prints as an empty line.
void PLIV_ShowDset(PLIV_DSET *dset, int detail, FILE *out) {
  ENTRY("PLIV_ShowDset");
  if (out == nullptr) out = stderr;
  char *s = PLIV_DsetInfo(dset, detail);
  std::fprintf(out, "%s\n", s ? s : "");
  std::free(s);
}

namespace {

// Adapts the report to the query table's signature. The const is cast away because PLIV_DsetInfo
// takes a writable dataset.
char *dataset_info(const void *ado, int detail) {
  return PLIV_DsetInfo(static_cast<PLIV_DSET *>(const_cast<void *>(ado)), detail);
}

}  // namespace

// Reads the current table, changes the info entry of the three dataset kinds and writes the whole
// table back. Starting from the current table keeps the queries already installed for other kinds;
// starting from an empty one would wipe them.
void PLIV_install_dataset_queries(void) {
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  for (int kind : {ANY_DSET_type, GDSET_type, MD_DSET_type}) t.kind[kind].info = dataset_info;
  PLIV_install_kind_query_table(t);
}
