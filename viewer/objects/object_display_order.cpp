/*
 * Turns a short order text into at most three object kinds: the text is trimmed, split into words,
 * and each word is mapped to a kind. One parser serves two uses. With an output array it reports a
 * bad word and goes on with the next; without one it only validates and stops at the first bad
 * word, which is how the prompt callback uses it. A separate routine turns a lock code into its
 * label.
 */
#include "viewer/objects/object_display_order.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/string_arrays.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"

namespace {

// The kind a word names, or 0.
int kind_of_word(const std::string &w) {
  // Single letters count only as capitals, while longer words are judged by their first three
  // letters in any case: "Surf" gives SO_type, "s" and "vo" give 0.
  if (w == "S") return SO_type;
  if (w == "V") return VO_type;
  if (w == "G") return GRAPH_LINK_type;
  if (w.size() >= 3) {
    if (strncasecmp(w.c_str(), "sur", 3) == 0) return SO_type;
    if (strncasecmp(w.c_str(), "vol", 3) == 0) return VO_type;
    if (strncasecmp(w.c_str(), "gra", 3) == 0) return GRAPH_LINK_type;
  }
  return 0;
}

const char *plural_of(int kind) {
  return kind == SO_type ? "surfaces" : kind == VO_type ? "volumes" : "graphs";
}

std::string trimmed(const char *s) {
  std::string w = s ? s : "";
  size_t a = 0, b = w.size();
  while (a < b && std::isspace(static_cast<unsigned char>(w[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(w[b - 1]))) --b;
  return w.substr(a, b - a);
}

}  // namespace

int PLIV_SetObjectDisplayOrder(const char *opt, int *otseq) {
  static const char FuncName[] = {"PLIV_SetObjectDisplayOrder"};
  // The match is exact and comes before trimming, so " DEFAULT" goes on to the word parser, where
  // it names no kind.
  if (opt == nullptr || std::strcmp(opt, "DEFAULT") == 0) {
    if (otseq) {
      otseq[0] = VO_type;
      otseq[1] = SO_type;
      otseq[2] = GRAPH_LINK_type;
    }
    return 3;
  }
  int scratch[PLIV_N_DISPLAY_ORDER_KINDS];
  // Validation writes to the scratch array, so the parsing below is the same in both uses.
  int *out = otseq ? otseq : scratch;
  const std::string text = trimmed(opt);
  // An empty text is refused when only validating: accepted, an order of no kinds would draw nothing.
  if (text.empty()) return otseq ? 0 : -1;
  NI_str_array *words = PLIV_NI_decode_string_list(text.c_str(), ",;");
  if (words == nullptr) return -1;
  int k = 0;
  // These flags let each kind be stored once, so k stays within 3 however many words the text
  // holds.
  bool seen_s = false, seen_v = false, seen_g = false;
  auto seen = [&](int kind) -> bool & { return kind == SO_type ? seen_s : kind == VO_type ? seen_v : seen_g; };
  bool failed = false;  // a word refused while only validating
  for (int i = 0; i < words->num && !failed; ++i) {
    const std::string w = trimmed(words->str[i]);
    bool duplicate = false, recognised = true;
    // Takes one kind; false for a repeat (reported with the word).
    auto take = [&](int kind) {
      if (seen(kind)) {
        PLR_Err("Duplicate reference to %s in %s", plural_of(kind), w.c_str());
        duplicate = true;
        return;
      }
      out[k++] = kind;
      seen(kind) = true;
    };
    const int kind = kind_of_word(w);
    if (kind) {
      take(kind);
    } else if (words->num == 1) {
      // "VSG" arrives here as one word and stores 15, 1, 24. "VxS" with an array stores V and S
      // and still warns about the word.
      for (char c : w) {
        const int lk = c == 'S' ? SO_type : c == 'V' ? VO_type : c == 'G' ? GRAPH_LINK_type : 0;
        if (lk) {
          take(lk);
        } else {
          recognised = false;
        }
      }
      if (duplicate) recognised = true;  // counts as a duplicate only
      // The letter loop finds nothing to object to in an empty word, so it is refused here.
      if (w.empty()) recognised = false;
    } else {
      recognised = false;
    }
    if (!recognised) {
      if (otseq) {
        PLR_Warn(
            "Object type %s in env PLIV_ObjectDisplayOrder '%s'\nwas not recognized. For now only 'surface'\n"
            "'volume', and 'graph' are allowed.\n",
            w.c_str(), text.c_str());
      } else {
        failed = true;
      }
    }
    if (duplicate && !otseq) failed = true;
  }
  PLIV_free_NI_str_array(words);
  if (failed) return -1;
  if (!otseq && k == 0) return -1;
  return k;
}

int PLIV_SetObjectDisplayOrder_cb(const char *opt) {
  return PLIV_SetObjectDisplayOrder(opt, nullptr) >= 0 ? 1 : 0;
}

// A code out of range still fills Name, so the caller has a text to show whatever the result.
bool PLIV_LockEnum_LockType(int i, char *Name) {
  static const char *const names[] = {"No Lock", "Index Lock", "XYZ Lock"};
  if (Name == nullptr) return false;
  if (i < 0 || i > 2) {
    std::strcpy(Name, "?");
    return false;
  }
  std::strcpy(Name, names[i]);
  return true;
}
