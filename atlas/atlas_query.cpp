/*
 * Collects the labels met around a point into zones, one per distance level, and the zones into a
 * query. The usual path is to fetch a zone with Get_Atlas_Zone, append labels with Atlas_Zone and
 * hand it over with Add_To_Atlas_Query, which then owns it. Adding a zone that is already in the
 * query changes nothing, so the same steps work for new and existing levels. Once filled, the
 * query can be sorted and printed, and freeing it frees its zones.
 */
#include "atlas/atlas_query.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "atlas/atlas_labels.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

char* dup_or_null(const char* s) { return s ? strdup(s) : nullptr; }

// Grows one array of the zone by one entry; false when memory ran out (the
// array is then unchanged).
template <typename T>
bool grow(T*& arr, int n) {
  // The result is held apart from arr because a failed realloc leaves the old block valid;
  // assigning it directly would lose that block.
  T* p = static_cast<T*>(std::realloc(arr, sizeof(T) * (size_t)(n + 1)));
  if (!p) return false;
  arr = p;
  return true;
}

}  // namespace

// Appending runs in three stages: check the arguments, copy the texts and grow the arrays, then
// fill in the entry and raise N_label.
ATLAS_ZONE* Atlas_Zone(ATLAS_ZONE* zn, int level, const char* label, int code, float prob, float within,
                       const char* aname, const char* webpage, const char* connpage) {
  ENTRY("Atlas_Zone");
  // The markers -1 and -2 are exact in a float, so comparing them with != is reliable. A value
  // such as -0.5 or 1.2 is rejected before anything is changed.
  if ((prob < 0.0f && prob != -1.0f && prob != -2.0f) || prob > 1.0f) {
    ERROR_message("Probability must be 0<=prob<=1 or -1.0 or -2.0\nYou sent %f\n", prob);
    RETURN((ATLAS_ZONE*)nullptr);
  }
  if (within < 0.0f && within != -1.0f) {
    ERROR_message("'Within' must be > 0 or -1.0\nYou sent %f\n", within);
    RETURN((ATLAS_ZONE*)nullptr);
  }
  if (zn && zn->level != level) {
    // Returns zn, not null, so a caller that assigns the result back to its pointer keeps its
    // zone.
    ERROR_message("When zn is not null\nlevel (%d) must be equal to zn->level (%d)\n", level, zn->level);
    RETURN(zn);
  }
  if (!zn) {
    zn = static_cast<ATLAS_ZONE*>(std::calloc(1, sizeof(ATLAS_ZONE)));
    if (!zn) {
      ERROR_message("Atlas_Zone: out of memory");
      RETURN((ATLAS_ZONE*)nullptr);
    }
    zn->level = level;
  }
  // Without a label the call only creates the zone, or returns the given one as it was.
  if (!label) RETURN(zn);
  int n = zn->N_label;
  char* copies[4] = {strdup(label), dup_or_null(aname), dup_or_null(webpage), dup_or_null(connpage)};
  // A null copy counts as a failure only if its source text was given; the three optional texts
  // may be null.
  bool ok = copies[0] && (!aname || copies[1]) && (!webpage || copies[2]) && (!connpage || copies[3]);
  // every array grows before any entry is written, so a failure leaves the
  // zone consistent (a longer allocation with the old count is harmless)
  ok = ok && grow(zn->label, n) && grow(zn->code, n) && grow(zn->atname, n) && grow(zn->prob, n) &&
       grow(zn->radius, n) && grow(zn->webpage, n) && grow(zn->connection, n);
  if (!ok) {
    // The copies are not yet in the zone at this point, so freeing the zone later would not reach
    // them.
    for (char* c : copies) std::free(c);
    ERROR_message("Atlas_Zone: out of memory");
    RETURN(zn);
  }
  zn->label[n] = copies[0];
  zn->code[n] = code;
  zn->atname[n] = copies[1];
  zn->prob[n] = prob;
  zn->radius[n] = within;
  zn->webpage[n] = copies[2];
  zn->connection[n] = copies[3];
  // Raised last: printing and freeing go by N_label and see the new entry only when all seven
  // arrays hold it.
  zn->N_label = n + 1;
  RETURN(zn);
}

ATLAS_ZONE* Get_Atlas_Zone(ATLAS_QUERY* wami, int level) {
  ENTRY("Get_Atlas_Zone");
  if (!wami) {
    ERROR_message("NULL atlas query");
    RETURN((ATLAS_ZONE*)nullptr);
  }
  ATLAS_ZONE* found = nullptr;
  int nfound = 0;
  for (int i = 0; i < wami->N_zone; ++i) {
    ATLAS_ZONE* z = wami->zone[i];
    // The loop runs on after the first hit only to warn about further zones of the level; the
    // first one is still returned.
    if (!z || z->level != level) continue;
    if (!found) {
      found = z;
    } else {
      WARNING_message(
          "More than one (%d) zone of level %d found in query.\nFunction will ignore duplicates.\n", nfound,
          level);
    }
    ++nfound;
  }
  if (found) RETURN(found);
  // All arrays start null with a count of 0, a state that growing by realloc and Free_Atlas_Zone
  // both accept.
  ATLAS_ZONE* z = static_cast<ATLAS_ZONE*>(std::calloc(1, sizeof(ATLAS_ZONE)));
  if (z) z->level = level;
  RETURN(z);
}

ATLAS_QUERY* Add_To_Atlas_Query(ATLAS_QUERY* wami, ATLAS_ZONE* zn) {
  ENTRY("Add_To_Atlas_Query");
  if (!wami) {
    wami = static_cast<ATLAS_QUERY*>(std::calloc(1, sizeof(ATLAS_QUERY)));
    if (!wami) {
      ERROR_message("Add_To_Atlas_Query: out of memory");
      RETURN((ATLAS_QUERY*)nullptr);
    }
  }
  if (zn) {
    // Compares pointers, not levels: two separate zones of one level are both kept. The same
    // pointer stored twice would be freed twice by Free_Atlas_Query.
    for (int i = 0; i < wami->N_zone; ++i)
      if (wami->zone[i] == zn) RETURN(wami);
    ATLAS_ZONE** p =
        static_cast<ATLAS_ZONE**>(std::realloc(wami->zone, sizeof(ATLAS_ZONE*) * (size_t)(wami->N_zone + 1)));
    if (!p) {
      ERROR_message("Add_To_Atlas_Query: out of memory");
      // The query is unchanged here, and zn still belongs to the caller.
      RETURN(wami);
    }
    wami->zone = p;
    wami->zone[wami->N_zone++] = zn;
  }
  RETURN(wami);
}

ATLAS_ZONE* Free_Atlas_Zone(ATLAS_ZONE* zn) {
  ENTRY("Free_Atlas_Zone");
  if (!zn) RETURN((ATLAS_ZONE*)nullptr);
  for (char** arr : {zn->label, zn->atname, zn->webpage, zn->connection}) {
    if (!arr) continue;
    for (int i = 0; i < zn->N_label; ++i) std::free(arr[i]);
    std::free(arr);
  }
  std::free(zn->code);
  std::free(zn->prob);
  std::free(zn->radius);
  std::free(zn);
  RETURN((ATLAS_ZONE*)nullptr);
}

// Zones obtained earlier through Get_Atlas_Zone go with the query if they were in it, so pointers
// to them must not be used afterwards.
ATLAS_QUERY* Free_Atlas_Query(ATLAS_QUERY* wami) {
  ENTRY("Free_Atlas_Query");
  if (!wami) RETURN((ATLAS_QUERY*)nullptr);
  if (wami->zone) {
    for (int i = 0; i < wami->N_zone; ++i) Free_Atlas_Zone(wami->zone[i]);
    std::free(wami->zone);
  }
  std::free(wami);
  RETURN((ATLAS_QUERY*)nullptr);
}

void Sort_Atlas_Query_Zones(ATLAS_QUERY* wami) {
  if (!wami || wami->N_zone < 2) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < wami->N_zone; ++i) {
      // Swapping only on strictly greater keeps equal levels in order and lets the loop end.
      // Levels 3, 1, 2 become 1, 2, 3 in the first pass, and the second pass finds nothing to
      // swap. The entries have to be non-null, as level is read without a test.
      if (wami->zone[i]->level > wami->zone[i + 1]->level) {
        ATLAS_ZONE* t = wami->zone[i];
        wami->zone[i] = wami->zone[i + 1];
        wami->zone[i + 1] = t;
        swapped = true;
      }
    }
  }
}

void Show_Atlas_Zone(ATLAS_ZONE* zn) {
  ENTRY("Show_Atlas_Zone");
  if (!zn) {
    std::fprintf(stderr, "NULL zone");
    EXRETURN;
  }
  std::fprintf(stderr, "     level     :   %d\n     N_label(s):   %d\n", zn->level, zn->N_label);
  if (!zn->label) {
    std::fprintf(stderr, "     label (NULL");
    EXRETURN;
  }
  for (int i = 0; i < zn->N_label; ++i) {
    char probs[32], rads[32], codes[32];
    // The two markers are printed as text so that they are not taken for probabilities; other
    // values get two decimals.
    if (zn->prob[i] == -2.0f)
      std::snprintf(probs, sizeof probs, " MPM");
    else if (zn->prob[i] == -1.0f)
      std::snprintf(probs, sizeof probs, " ---");
    else
      std::snprintf(probs, sizeof probs, "%.2f", zn->prob[i]);
    if (zn->code[i] == -1)
      std::snprintf(codes, sizeof codes, "---");
    else
      std::snprintf(codes, sizeof codes, "%3d", zn->code[i]);
    std::snprintf(rads, sizeof rads, "%.1f", zn->radius[i]);
    std::fprintf(stderr, "     %d: label=%-32s, prob=%-3s, rad=%-3s, code=%-3s, atlas=%-10s\n", i,
                 Clean_Atlas_Label(zn->label[i]), probs, rads, codes, zn->atname[i] ? zn->atname[i] : "(none)");
    if (zn->connection[i]) std::fprintf(stderr, "     Connection Webpage: %s\n", zn->connection[i]);
  }
  EXRETURN;
}

void Show_Atlas_Query(ATLAS_QUERY* wami) {
  ENTRY("Show_Atlas_Query");
  if (!wami) {
    std::fprintf(stderr, "NULL query\n");
    EXRETURN;
  }
  std::fprintf(stderr, "----------------------\nAtlas_Query: %d zones\n", wami->N_zone);
  if (!wami->zone) {
    std::fprintf(stderr, "  zone (NULL)\n");
  } else {
    for (int i = 0; i < wami->N_zone; ++i) {
      std::fprintf(stderr, "  zone[%d]:\n", i);
      Show_Atlas_Zone(wami->zone[i]);
      std::fprintf(stderr, "\n");
    }
  }
  std::fprintf(stderr, "----------------------\n");
  EXRETURN;
}
