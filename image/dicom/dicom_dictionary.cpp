/*
 * Answers questions about value representations (VRs) and tags from static tables, and normalises
 * element values after they are read. Lookups are linear scans in which the first match wins. The
 * value routines work on a record in place: one derives the multiplicity from length and content,
 * the other strips padding and stray characters and adjusts the lengths. Neither calls the other,
 * so a multiplicity computed before tidying is not refreshed by it.
 */
#include "image/dicom/dicom_dictionary.h"

#include <cstdlib>
#include <cstring>

namespace {

// The VR name table: codes 0-28 and 30 by name, code 29 by a byte that no
// two-letter VR carries.
struct VRName {
  int code;
  char name[4];
};
const VRName kVRNames[] = {
    {DCM_AE, "AE"}, {DCM_AS, "AS"}, {DCM_AT, "AT"},    {DCM_CS, "CS"},  {DCM_DA, "DA"}, {DCM_DD, "DD"}, {DCM_DS, "DS"},
    {DCM_FD, "FD"}, {DCM_FL, "FL"}, {DCM_IS, "IS"},    {DCM_LO, "LO"},  {DCM_LT, "LT"}, {DCM_OT, "OT"}, {DCM_SH, "SH"},
    {DCM_SL, "SL"}, {DCM_SQ, "SQ"}, {DCM_SS, "SS"},    {DCM_ST, "ST"},  {DCM_TM, "TM"}, {DCM_UI, "UI"}, {DCM_UL, "UL"},
    {DCM_UN, "UN"}, {DCM_US, "US"}, {DCM_RET, "RT"},   {DCM_CTX, "  "}, {DCM_PN, "PN"}, {DCM_OB, "OB"}, {DCM_OW, "OW"},
    {DCM_DT, "DT"}, {DCM_UT, "UT"}, {DCM_DLM, "\x1e"},
};

// VRs whose values are counted by their backslashes. LT and ST are not among them, so a backslash
// there is ordinary text and the multiplicity stays 1.
bool uses_backslash_rule(unsigned int vr) {
  switch (vr) {
    case DCM_AE:
    case DCM_AS:
    case DCM_CS:
    case DCM_DA:
    case DCM_DS:
    case DCM_IS:
    case DCM_LO:
    case DCM_SH:
    case DCM_TM:
    case DCM_UI:
    case DCM_PN:
    case DCM_DT:
    case DCM_UT: return true;
    default: return false;
  }
}

// Removes the bytes for which keep() is false; returns the new length.
template <typename Keep>
unsigned long filter_bytes(char *s, unsigned long n, Keep keep) {
  // `out` never gets ahead of i, so compacting in place cannot overwrite a byte that is still to
  // be tested.
  unsigned long out = 0;
  for (unsigned long i = 0; i < n; i++)
    if (keep(s[i])) s[out++] = s[i];
  return out;
}

// Only computes the shorter length; the blanks stay in the buffer.
unsigned long trim_trailing(const char *s, unsigned long n) {
  while (n > 0 && s[n - 1] == ' ') n--;
  return n;
}

}  // namespace

const char *DCM_VRName(unsigned int code) {
  for (const VRName &v : kVRNames)
    if (static_cast<unsigned>(v.code) == code) return v.name;
  return "??";
}

int DCM_VRCodeOfName(const char name[2]) {
  // Compares exactly two bytes, so `name` needs no terminator and may point straight into a
  // header.
  for (const VRName &v : kVRNames)
    if (v.name[0] == name[0] && v.name[1] == name[1]) return v.code;
  return -1;
}

DCM_CONDITION DCM_LookupElement(DCM_ElementRecord *e) {
  // Set before the search, so a caller that tolerates the warnings below still finds a defined VR
  // and an empty description. Those warnings are pushed, and such a caller has to pop them.
  e->representation = DCM_UN;
  e->description[0] = '\0';
  const unsigned short group = static_cast<unsigned short>(e->tag >> 16);
  const DCM_GroupDictionary *g = nullptr;
  for (unsigned long i = 0; i < DCM_group_dictionary_count; i++)
    if (DCM_group_dictionary[i].group == group) {
      g = &DCM_group_dictionary[i];
      break;
    }
  if (g == nullptr) {
    // Element 0000 of a group is its length, so it can be typed as UL even when the group has no
    // dictionary.
    if ((e->tag & 0xFFFF) == 0) {
      e->representation = DCM_UL;
      snprintf(e->description, sizeof e->description, "%s", "Unknown group length");
      return DCM_OK;
    }
    return PushCondition(DCM_WARN_UNKNOWN_GROUP, "DCM unrecognized group: %04x in %s", group, "DCM_LookupElement");
  }
  for (unsigned long i = 0; i < g->entries; i++)
    if (g->dict[i].tag == e->tag) {
      e->representation = g->dict[i].representation;
      snprintf(e->description, sizeof e->description, "%s", g->dict[i].description);
      return DCM_OK;
    }
  return PushCondition(DCM_WARN_UNKNOWN_ELEMENT, "DCM unrecognized element: (%04x %04x) in %s", group, e->tag & 0xFFFF,
                       "DCM_LookupElement");
}

DCM_CONDITION DCM_ForEachGroupName(unsigned short group, void *ctx,
                                   void (*callback)(unsigned short, const char *, void *)) {
  if (callback == nullptr) return DCM_OK;
  for (unsigned long i = 0; i < DCM_group_name_count; i++)
    if (group == 0xFFFF || DCM_group_names[i].group == group)
      callback(DCM_group_names[i].group, DCM_group_names[i].name, ctx);
  return DCM_OK;
}

DCM_CONDITION DCM_ForEachDictEntry(unsigned int tag, void *ctx,
                                   void (*callback)(unsigned int, const char *, unsigned int, void *)) {
  if (callback == nullptr) return DCM_OK;
  // Each half of the tag has its own wildcard: 0x0010FFFF lists group 0010, 0xFFFF0010 lists
  // element 0010 of every group, and 0xFFFFFFFF lists the whole dictionary.
  const unsigned int group = tag >> 16, element = tag & 0xFFFF;
  for (unsigned long i = 0; i < DCM_group_dictionary_count; i++) {
    const DCM_GroupDictionary &g = DCM_group_dictionary[i];
    if (group != 0xFFFF && g.group != group) continue;
    for (unsigned long k = 0; k < g.entries; k++)
      if (element == 0xFFFF || (g.dict[k].tag & 0xFFFF) == element)
        callback(g.dict[k].tag, g.dict[k].description, g.dict[k].representation, ctx);
  }
  return DCM_OK;
}

void computeMultiplicity(DCM_ElementRecord *e) {
  const unsigned int vr = e->representation;
  // 0xFFFFFFFF marks an undefined length, not a byte count, and is treated as 0.
  const unsigned long n = e->length == 0xFFFFFFFFU ? 0 : e->length;
  if (uses_backslash_rule(vr)) {
    // Text starts at 1 even when empty or not loaded; the five bytes A\B\C give 3. The binary VRs
    // below need no value, only the length: a US element of 6 bytes gives 3, an empty one 0.
    e->multiplicity = 1;
    if (e->value == nullptr || n == 0) return;
    const char *s = static_cast<const char *>(e->value);
    for (unsigned long i = 0; i < n; i++)
      if (s[i] == '\\') e->multiplicity++;
    return;
  }
  switch (vr) {
    case DCM_AT:
    case DCM_FL:
    case DCM_SL:
    case DCM_UL: e->multiplicity = n / 4; break;
    case DCM_FD: e->multiplicity = n / 8; break;
    case DCM_SS:
    case DCM_US: e->multiplicity = n / 2; break;
    default: e->multiplicity = 1; break;
  }
}

// Shrinks e.length to the cleaned text and sets paddedLength to the even length to store. A CS
// value of " ABC  " (6 bytes) becomes "ABC" with length 3, a blank at index 3 and paddedLength 4.
// VRs without a case are left untouched.
void tidyStringValue(DCM_ElementItem *item) {
  DCM_ElementRecord &e = item->element;
  if (e.length == 0 || e.length == 0xFFFFFFFFU || e.value == nullptr) return;
  char *s = static_cast<char *>(e.value);
  unsigned long n = e.length;
  bool padded = true;
  switch (e.representation) {
    case DCM_AS:
    case DCM_CS:
    case DCM_DS:
    case DCM_IS:
    case DCM_LO:
    case DCM_SH:
    case DCM_UT: {
      unsigned long start = 0;
      while (start < n && s[start] == ' ') start++;
      n -= start;
      memmove(s, s + start, n);
      n = trim_trailing(s, n);
      break;
    }
    // Drops separators such as the dots of "1993.08.22", leaving "19930822"; the backslash stays
    // because it divides values.
    case DCM_DA: n = filter_bytes(s, n, [](char c) { return (c >= '0' && c <= '9') || c == '\\' || c == '-'; }); break;
    case DCM_TM:
      n = filter_bytes(s, n, [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '\\'; });
      break;
    // Leading blanks are kept in these text VRs; only trailing ones go.
    case DCM_LT:
    case DCM_ST: n = trim_trailing(s, n); break;
    case DCM_PN: {
      n = trim_trailing(s, n);
      unsigned long out = 0;
      for (unsigned long i = 0; i < n; i++) {
        // A comma counts as a component separator and the blanks after either separator are
        // dropped: "A, B^ C" becomes "A^B^C".
        if (s[i] == '^' || s[i] == ',') {
          s[out++] = '^';
          while (i + 1 < n && s[i + 1] == ' ') i++;
        } else {
          s[out++] = s[i];
        }
      }
      n = out;
      break;
    }
    case DCM_UI:
      // UIDs are padded with a NUL, not a blank, so the blank padding below is skipped and
      // paddedLength keeps its value. The byte after a shortened UID is a NUL in both cases.
      padded = false;
      if (n > 0 && s[n - 1] == '\0') n--;
      if (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
      break;
    default: return;
  }
  e.length = static_cast<unsigned int>(n);
  if (padded) {
    item->paddedLength = n;
    // the storage holds at least the original (even) length, so an odd
    // cleaned length always has room for its blank
    if (n % 2 == 1) {
      s[n] = ' ';
      item->paddedLength = n + 1;
    }
  }
}

long dateTextToNumber(const char *text) {
  if (text == nullptr) return 0;
  char part[5];
  const char *p = text;
  // Takes the next `width` characters from p, which moves on between calls, so year, month and day
  // must be taken in that order. It stops at the NUL, and missing parts count as 0: "1993" gives
  // 19930000, "19930822" gives 19930822. The columns are fixed, so the text must have no
  // separators.
  auto take = [&](int width) {
    int k = 0;
    while (k < width && *p != '\0') part[k++] = *p++;
    part[k] = '\0';
    return atol(part);
  };
  const long year = take(4);
  const long month = take(2);
  const long day = take(2);
  return year * 10000 + month * 100 + day;
}

int DCM_IsLongForm(unsigned int code) { return code == DCM_SQ || code == DCM_OB || code == DCM_OW; }

// In explicit VR encoding these carry a 32-bit length after two reserved bytes. Unlike
// DCM_IsLongForm the set includes UN and UT, so the two tests are not interchangeable.
int DCM_HasLongLength(unsigned int code) {
  return code == DCM_SQ || code == DCM_UN || code == DCM_OB || code == DCM_OW || code == DCM_UT;
}
