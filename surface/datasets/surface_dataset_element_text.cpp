/*
 * Produces new text from dataset elements: a whole element by writing it to an in-memory stream,
 * or one field of a semicolon-separated attribute. The retired query only reports an error and
 * returns -1.
 */
#include "surface/datasets/surface_dataset_element_text.h"

#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/parsed_names.h"
#include "runtime/sub_strings.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_report.h"

char *PLIV_NI_nel_Info(void *nel, int detail) {
  (void)detail;
  if (nel == nullptr) return PLIV_copy_string("NULL nel");
  NI_stream ns = NI_stream_open("str:", "w");
  if (ns == nullptr) return nullptr;
  NI_write_element(ns, nel, NI_TEXT_MODE);
  // The text lives in the stream's own buffer, so it must be copied before the stream is closed.
  char *s = PLIV_copy_string(NI_stream_getbuf(ns));
  NI_stream_close(ns);
  return s;
}

char *PLIV_AttrOfDsetColNumb(const PLIV_DSET *dset, int col) {
  static const char FuncName[] = "PLIV_AttrOfDsetColNumb";
  if (dset == nullptr || dset->dnel == nullptr) {
    PLIV_DSET_ERR("NULL NI element");
    return nullptr;
  }
  if (col < 0 || col >= dset->dnel->vec_num) {
    PLIV_DSET_ERR("Bad index");
    return nullptr;
  }
  NI_element *nel = PLIV_FindDsetAttributeElement(dset, "ColumnsAttributes");
  // The whole field list sits in the first string of the attribute. The index was checked against
  // the data columns, not the fields, so col can lie past the last field.
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_len < 1 || nel->vec == nullptr || nel->vec[0] == nullptr ||
      nel->vec_type[0] != NI_STRING)
    return nullptr;
  const char *text = static_cast<char **>(nel->vec[0])[0];
  if (text == nullptr) return nullptr;
  return PLIV_Get_Sub_String(text, ";", col);
}

int PLIV_GetNodeDefColIndex(const PLIV_DSET *dset) {
  static const char FuncName[] = "PLIV_GetNodeDefColIndex";
  (void)dset;
  PLIV_DSET_ERR("Function is obsolete. Make do with PLIV_GetNodeDef.\n\n");
  return -1;
}
