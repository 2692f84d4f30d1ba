/*
 * Keeps a command log inside a dataset as one escaped string. A single builder makes the whole new
 * text from the old one and a stamped line; the group and element routines differ in where they
 * fetch the old text and store the new one. The group routines find the note through one shared
 * search, and reading and appending reach its text through the same row pointer.
 */
#include "surface/datasets/history_notes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/notes.h"
#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/ni_memory.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/log/plain_report.h"

namespace {

// The note element among the group's direct parts, or null.
NI_element *find_history_element(NI_group *ngr) { return PLIV_FindNgrAttributeElement(ngr, "HISTORY_NOTE"); }

// Row 0 of the note's string column, or null.
char **history_slot(NI_element *nel) {
  // Each test guards the accesses after it. The result points to the slot and not to the string,
  // so the caller can replace the string in place.
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_len < 1 || nel->vec_type[0] != NI_STRING || nel->vec[0] == nullptr)
    return nullptr;
  return &static_cast<char **>(nel->vec[0])[0];
}

bool usable_args(int argc, char **argv) { return argv != nullptr && argv[0] != nullptr && argc > 0; }

}  // namespace

char *PLIV_HistString(const char *pname, int argc, char **argv, const char *old_hist) {
  if (!usable_args(argc, argv)) return nullptr;
  char *cmd = THD_cmdline_string(pname, argc, argv);
  char *date = THD_datetime_string();
  char *host = THD_hostname_string();
  char *user = THD_username_string();
  char *result = nullptr;
  std::string joined;
  bool ok = cmd && date && host && user;
  if (ok && old_hist != nullptr) {
    // The stored text is unescaped before the new line is joined, and the whole is then escaped
    // once; joining directly would escape the old lines again on each append.
    char *plain = THD_unescape_string(old_hist);
    if (plain == nullptr) {
      ok = false;
    } else {
      joined = plain;
      joined += '\n';
      std::free(plain);
    }
  }
  if (ok) {
    joined += std::string("[") + user + "@" + host + ": " + date + "] " + cmd;
    if (char *esc = THD_escape_string(joined.c_str())) {
      result = PLIV_copy_string(esc);
      std::free(esc);
    }
  }
  std::free(cmd);
  std::free(date);
  std::free(host);
  std::free(user);
  return result;
}

const char *PLIV_GetNgrHist(NI_group *ngr) {
  if (ngr == nullptr) return nullptr;
  char **slot = history_slot(find_history_element(ngr));
  return slot ? *slot : nullptr;
}

int PLIV_AddNgrHist(NI_group *ngr, const char *pname, int argc, char **argv) {
  static const char FuncName[] = "PLIV_AddNgrHist";
  if (argv == nullptr || argv[0] == nullptr || ngr == nullptr || argc == 0) return 0;
  NI_element *nel = find_history_element(ngr);
  char **slot = history_slot(nel);
  // The text is built before the group is touched, so a failure leaves the old note as it was. A
  // negative argc passes the test above but is refused by the builder, and so ends in this error.
  char *text = PLIV_HistString(pname, argc, argv, slot ? *slot : nullptr);
  if (text == nullptr) {
    std::fprintf(stderr, "Error %s (%s:%d):\nFailed to create string!\n", FuncName, PLIV_source_file_name(__FILE__),
                 __LINE__);
    return 0;
  }
  if (slot == nullptr) {
    // No note, or a note element without its string column: a new element.
    nel = NI_new_data_element("ORNU_atr", 1);
    NI_set_attribute(nel, "atr_name", "HISTORY_NOTE");
    NI_add_column(nel, NI_STRING, nullptr);
    // The new string column is checked before the old element is taken out, so a failure here
    // leaves the group unchanged.
    slot = history_slot(nel);
    if (slot == nullptr) {
      NI_free_element(nel);
      std::free(text);
      std::fprintf(stderr, "Error %s (%s:%d):\nFailed to create string!\n", FuncName, PLIV_source_file_name(__FILE__),
                   __LINE__);
      return 0;
    }
    NI_element *broken = find_history_element(ngr);
    if (broken != nullptr) {
      NI_remove_from_group(ngr, broken);
      NI_free_element(broken);
    }
    NI_add_to_group(ngr, nel);
  }
  const size_t n = std::strlen(text) + 1;
  // The row belongs to a markup element, whose memory comes from the markup library's allocator,
  // so the malloc text is copied into an NI_malloc block before it replaces the old string.
  char *copy = NI_malloc(char, n);
  std::memcpy(copy, text, n);
  NI_free(*slot);
  *slot = copy;
  std::free(text);
  return 1;
}

int PLIV_RemoveNgrHist(NI_group *ngr) {
  if (ngr == nullptr) return 0;
  if (NI_element *nel = find_history_element(ngr)) {
    NI_remove_from_group(ngr, nel);
    NI_free_element(nel);
  }
  return 1;
}

int PLIV_RemoveDsetHist(PLIV_DSET *dset) {
  if (dset == nullptr || dset->ngr == nullptr) return 0;
  return PLIV_RemoveNgrHist(dset->ngr);
}

int PLIV_AddNelHist(NI_element *nel, const char *pname, int argc, char **argv) {
  static const char FuncName[] = "PLIV_AddNelHist";
  std::fprintf(stderr, "Warning %s:\n Obsolete, use new version.\n", FuncName);
  // A negative count is refused too: past here it would return 1 with no
  // history written, a failure reported as success.
  if (argv == nullptr || argv[0] == nullptr || nel == nullptr || argc <= 0) return 0;
  char *text = PLIV_HistString(pname, argc, argv, NI_get_attribute(nel, "HISTORY_NOTE"));
  if (text != nullptr) {
    // The attribute keeps its own copy, which is why the text can be freed right after.
    NI_set_attribute(nel, "HISTORY_NOTE", text);
    std::free(text);
  }
  return 1;
}
