// Selectors that need a dataset: label lists and value selectors.
#include "dataset/dataset_selectors.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset_from_datablock.h"
#include "dataset/upcalls.h"
#include "image/integer_lists.h"
#include "markup/ni_dtable.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {


}  // namespace

int THD_dset_label_value(THD_3DIM_DATASET *dset, double *val, char *str) {
  return THD_upcalls().label_value(dset, val, str);
}

// Looks the table up backward, from label to key, and reads the key text as a decimal integer.
// *val is cleared first, so a failed lookup leaves 0 there.
int THD_dset_value_label_key(THD_3DIM_DATASET *dset, double *val, char *str) {
  if (str == nullptr || val == nullptr) return 1;
  *val = 0.0;
  if (dset == nullptr) return 1;
  Dtable *dt = THD_get_value_label_table(dset);
  if (dt == nullptr) return 1;
  const char *key = Dtable_find_backward(str, dt);
  if (key == nullptr) return 1;
  *val = (double)strtol(key, nullptr, 10);
  return 0;
}

int *THD_intlist_parse_dataset(THD_3DIM_DATASET *dset, const char *str) {
  if (dset == nullptr || dset->dblk == nullptr) return nullptr;
  return THD_intlist_parse_labels(dset->dblk->brick_lab, dset->dblk->nvals, str);
}

namespace {

// The whole text apart from outer blanks must be a number. Something like 3rd is therefore refused
// and can still be tried as a label.
bool read_float_all(const std::string &s, float &v) {
  std::string t = s;
  size_t b = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  t = t.substr(b, e - b + 1);
  char *end = nullptr;
  double d = strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0') return false;
  v = (float)d;
  return true;
}

bool label_value(THD_3DIM_DATASET *dset, const std::string &lab, float &v) {
  std::string t = lab;
  size_t b = t.find_first_not_of(" \t");
  size_t e = t.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  // The lookup may rewrite its argument, so it gets this trimmed copy and the caller's label stays
  // as it was.
  t = t.substr(b, e - b + 1);
  double dv = 0.0;
  if (THD_dset_label_value(dset, &dv, t.data()) != 0) return false;
  v = (float)dv;
  return true;
}

// a..b or a single item; false on a failed label lookup.
bool parse_range(THD_3DIM_DATASET *dset, const std::string &s, float &bot, float &top) {
  size_t dd = s.find("..");
  if (dd != std::string::npos) {
    std::string a = s.substr(0, dd), b = s.substr(dd + 2);
    float fa, fb;
    // Numbers are tried first: 2..7.5 gives bot 2 and top 7.5. If either end is not a number, or
    // the numbers run downward, both ends are looked up as labels instead.
    if (read_float_all(a, fa) && read_float_all(b, fb) && fa <= fb) {
      bot = fa;
      top = fb;
      return true;
    }
    if (!label_value(dset, a, fa) || !label_value(dset, b, fb)) return false;
    bot = fa;
    top = fb;
    return true;
  }
  float v;
  if (!read_float_all(s, v) && !label_value(dset, s, v)) return false;
  // A single item is a range of one value, so 4 gives 4 to 4.
  bot = top = v;
  return true;
}

// Integer keys a label stands for in the dataset's label tables: through
// the atlas layer's label list when it is installed.
int label_keys(THD_3DIM_DATASET *dset, const std::string &lab, std::vector<int> &keys) {
  std::string t = lab;
  int_list il;
  init_int_list(&il, 0);
  // Keys are taken over only when the upcall returns 1; any other result counts as none found,
  // whatever the list holds.
  const int r = THD_upcalls().label_int_list(dset, &il, t.data());
  const int n = r == 1 ? il.num : 0;
  for (int i = 0; i < n; i++) keys.push_back(il.list[i]);
  free_int_list(&il);
  return n;
}

}  // namespace

// Goes through label_value, and so through the label_value upcall, which means that a wider lookup
// installed there also widens this one.
int THD_dset_value_label_keys(THD_3DIM_DATASET *dset, int_list *ilist, char *str) {
  float v;
  if (!label_value(dset, str, v)) return 0;
  add_to_int_list(ilist, (int)v, 1);
  return 1;
}

namespace {

// Turns <3..7> into 3..7. Either bracket may be missing, and whatever follows the first closing
// one is dropped.
std::string angle_body(const char *str) {
  std::string s(str);
  if (!s.empty() && s[0] == '<') s.erase(0, 1);
  size_t gt = s.find('>');
  if (gt != std::string::npos) s.resize(gt);
  return s;
}

void set_value_set(THD_DATABLOCK *db, const std::vector<int> &v) {
  // At least one element is allocated, so an empty selection still gives a non-null array with
  // count 0.
  int *arr = static_cast<int *>(malloc(sizeof(int) * (v.size() > 0 ? v.size() : 1)));
  if (arr == nullptr) ORNU_fatal_stop(__func__, "out of memory for a value set");
  for (size_t i = 0; i < v.size(); i++) arr[i] = v[i];
  // The value set is freed with the datablock through its kill list.
  THD_kill_add(&db->kill_list, arr);
  db->master_values = arr;
  db->master_value_count = (int)v.size();
}

}  // namespace

int thd_check_angle_selector(THD_3DIM_DATASET *dset, const char *str) {
  ENTRY("thd_check_angle_selector");
  if (dset == nullptr || str == nullptr || dset->dblk == nullptr) {
    fprintf(stderr, "** thd_check_angle_selector: missing inputs\n");
    RETURN(1);
  }
  // A bottom above the top stands for no range. It is set before parsing, so an empty selector, a
  // failed one or a comma list leaves 1 and 0 here.
  dset->dblk->master_bot = 1.0f;
  dset->dblk->master_top = 0.0f;
  if (str[0] == '\0') RETURN(0);
  std::string s = angle_body(str);
  size_t dd = s.find("..");
  if (dd != std::string::npos && s.find(',') != std::string::npos) {
    fprintf(stderr, "** TSAR: cannot have both , and .. in <> selector\n");
    RETURN(1);
  }
  if (dd != std::string::npos && s.find("..", dd + 2) != std::string::npos) {
    fprintf(stderr, "** TSAR: cannot handle multiple .. ranges in <>\n");
    RETURN(1);
  }
  if (dd == std::string::npos && s.find(',') != std::string::npos)
    RETURN(thd_get_labeltable_intlist(dset, s.c_str()));
  float bot, top;
  if (!parse_range(dset, s, bot, top)) RETURN(1);
  dset->dblk->master_bot = bot;
  dset->dblk->master_top = top;
  RETURN(0);
}

// Parses ranges as thd_check_angle_selector does but writes to the caller's variables and leaves
// the datablock alone. Comma lists get no special treatment. On a failed parse the outputs hold 1
// and 0.
int KDX_get_angle_range(THD_3DIM_DATASET *dset, const char *str, float *bot, float *top) {
  if (dset == nullptr || str == nullptr || bot == nullptr || top == nullptr) {
    fprintf(stderr, "** KDX_get_angle_range: missing inputs\n");
    return 1;
  }
  *bot = 1.0f;
  *top = 0.0f;
  if (str[0] == '\0') return 0;
  std::string s = angle_body(str);
  float b, t;
  if (!parse_range(dset, s, b, t)) return 1;
  *bot = b;
  *top = t;
  return 0;
}

int thd_get_labeltable_intlist(THD_3DIM_DATASET *dset, const char *str) {
  ENTRY("thd_get_labeltable_intlist");
  if (dset == nullptr || dset->dblk == nullptr) RETURN(1);
  THD_DATABLOCK *db = dset->dblk;
  // Cleared first, so each later failure leaves no value set. An array from set_value_set still
  // belongs to the kill list, so dropping the pointer here does not lose it.
  db->master_values = nullptr;
  db->master_value_count = 0;
  if (str == nullptr || str[0] == '\0') RETURN(0);

  if (strstr(str, "lorvet ") != nullptr || strstr(str, "count ") != nullptr ||
      strstr(str, "count_ornu ") != nullptr) {
    int n = 0;
    int *lst = (strstr(str, "lorvet ") != nullptr) ? THD_lorvet_selector_list(str, &n, -1, 1)
                                                   : THD_count_selector_list(str, &n, -1, 1);
    if (lst == nullptr || n < 1) {
      free(lst);
      RETURN(1);
    }
    // Element 0 of the list is skipped; the n values follow it.
    set_value_set(db, std::vector<int>(lst + 1, lst + 1 + n));
    free(lst);
    RETURN(0);
  }

  std::string s(str);
  std::vector<int> vals;
  bool failed = false;
  size_t pos = 0;
  bool first = true;
  // Since the first piece may contain blanks, a label of several words has to come first: Left
  // Amygdala, 7 9 gives the keys of Left Amygdala, then 7 and 9. The blank after the comma yields
  // an empty piece, which is skipped.
  while (pos <= s.size()) {
    // The first piece ends at "," only; later ones at "," or " ".
    size_t end = first ? s.find(',', pos) : s.find_first_of(", ", pos);
    if (end == std::string::npos) end = s.size();
    std::string piece = s.substr(pos, end - pos);
    size_t poff = pos;
    first = false;
    pos = end + 1;
    size_t b = piece.find_first_not_of(" \t");
    if (b == std::string::npos) {
      if (end >= s.size()) break;
      continue;
    }
    // poff moves past the leading blanks so that the error message gives the position of the
    // offending character itself.
    poff += b;
    piece = piece.substr(b);
    size_t e = piece.find_last_not_of(" \t");
    piece.resize(e + 1);
    // A closing bracket at the start of a piece ends the list, and the values gathered so far are
    // kept.
    if (piece[0] == '>') break;
    // Only a leading digit makes a number, so a minus sign ends up in the unexpected character
    // branch.
    if (isdigit((unsigned char)piece[0])) {
      long v = strtol(piece.c_str(), nullptr, 10);
      if (v == 0) {
        WARNING_message("<> select: skipping useless 0");
      } else {
        vals.push_back((int)v);
      }
    } else if (isalpha((unsigned char)piece[0])) {
      // Label keys come from the dataset's label tables.
      std::vector<int> keys;
      // One label can stand for several keys, and all of them join the set. A label without keys
      // fails the whole selector rather than being left out.
      int nadd = label_keys(dset, piece, keys);
      if (nadd < 1) {
        ERROR_message("<> select: invalid label %s\n", piece.c_str());
        failed = true;
        break;
      }
      vals.insert(vals.end(), keys.begin(), keys.end());
    } else {
      ERROR_message("<> select: unexpected char at posn %d in '%s'", (int)poff, str);
      failed = true;
      break;
    }
    if (end >= s.size()) break;
  }
  if (failed) {
    ERROR_message("failed to process <> selector, '%s'", str);
    RETURN(1);
  }
  set_value_set(db, vals);
  RETURN(0);
}
