/*
 * Turns a request such as "atlas:side:label" into a mask dataset. The request's label and the
 * labels of the atlas are cut into lower-case words and numbers by the same function, so the
 * search compares like with like and ranks the regions by score. The report step turns the ranking
 * into text and a count of usable matches, and only with one or two of them does the mask step
 * mark voxels. THD_3dim_from_ROIstring runs this chain and frees the intermediate structures.
 * Display mode, decoding messages and the reference space are file-wide settings shared by all
 * calls.
 */
#include "atlas/atlas_roi.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atlas/atlas_labels.h"
#include "atlas/atlas_sort.h"
#include "atlas/atlas_zarl.h"
#include "atlas/dataset_space.h"
#include "atlas/where_am_i_coords.h"
#include "dataset/dataset.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Nonzero selects the long listing, with one field per line, in both Show_Atlas and
// Show_Atlas_Region.
int show_atlas_mode = 0;
// While nonzero, ROI_String_Decode reports its errors even at a low debug level.
int decode_verbose = 1;
// An owned copy. Null means that no reference space is set, and matches_reference_space then
// accepts any name.
char* reference_space = nullptr;

int dbg() { return atlas_debug_level(); }
bool talkative() { return dbg() >= 2 || decode_verbose; }
char* dupz(const char* s) { return s ? strdup(s) : nullptr; }
const char* nn(const char* s) { return s ? s : "NULL"; }

// ASCII letters only, whatever the locale; the chunking therefore treats bytes above 127 as
// separators.
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Cuts the label wherever letters and digits meet or a separator stands: "Left Amygdala" gives
// "left", "amygdala", and "Area 3.1b" gives "area", "3.1", "b". The region keeps its own copies of
// all texts and is released with Free_Atlas_Region.
ATLAS_REGION* Atlas_Chunk_Label(const char* lbli, int id, const char* aname, const char* longname) {
  ENTRY("Atlas_Chunk_Label");
  if (!lbli) {
    ERROR_message("NULL label");
    RETURN((ATLAS_REGION*)nullptr);
  }
  if (!*lbli) {
    ERROR_message("Empty label");
    RETURN((ATLAS_REGION*)nullptr);
  }
  ATLAS_REGION* aar = (ATLAS_REGION*)std::calloc(1, sizeof(ATLAS_REGION));
  if (!aar) RETURN(aar);
  // The side starts as unknown and is not derived from the text here: "left" remains an ordinary
  // chunk. ROI_String_Decode sets the side afterwards if the request names one.
  aar->side = 'u';
  aar->orig_label = dupz(lbli);
  aar->long_label = dupz(longname);
  aar->atlas_name = dupz(aname);
  aar->id = id;
  std::vector<std::string> chunks;
  std::string cur;
  enum { NONE, LETTERS, NUMBER } kind = NONE;
  bool seen_non_sep = false;
  // Closes the current chunk, if there is one, and resets the state. Calling it with nothing
  // pending adds no chunk, so runs of separators need no special treatment.
  auto finish = [&](bool announce) {
    if (kind != NONE && !cur.empty()) {
      if (announce && dbg() > 1) {
        std::fprintf(stderr, "Have chunk %s, will eat...\n", cur.c_str());
        if (chunks.empty()) std::fprintf(stderr, "Side check on %s returned %c\n", cur.c_str(), 'u');
      }
      chunks.push_back(cur.substr(0, 511));
    }
    cur.clear();
    kind = NONE;
  };
  for (const char* p = lbli; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (is_letter(c)) {
      if (kind == NUMBER) finish(true);
      kind = LETTERS;
      cur += (char)std::tolower(c);
      seen_non_sep = true;
    } else if (is_digit(c)) {
      if (kind == LETTERS) finish(true);
      kind = NUMBER;
      cur += (char)c;
      seen_non_sep = true;
    } else if (c == '.') {
      // A dot belongs to a number already begun, ends a word, or starts a number if nothing but
      // separators came before it. In other places it is dropped: ".5mm" gives ".5", "mm", but "a
      // .5" gives "a", "5".
      if (kind == NUMBER) {
        cur += '.';
      } else if (kind == LETTERS) {
        finish(true);
      } else if (!seen_non_sep) {
        kind = NUMBER;
        cur += '.';
      }
      seen_non_sep = true;
    } else {
      finish(true);
    }
  }
  // The end of the text closes the last chunk; without this call the final word or number would be
  // lost.
  finish(false);
  // May be 0 for a label of separators only, such as "--". The region is still returned, so
  // callers have to allow for one without chunks.
  aar->N_chnks = (int)chunks.size();
  if (aar->N_chnks > 0) {
    aar->chnks = (char**)std::calloc(aar->N_chnks, sizeof(char*));
    for (int i = 0; aar->chnks && i < aar->N_chnks; ++i) aar->chnks[i] = strdup(chunks[i].c_str());
    // Keeps the count in step with the array, because freeing, showing and comparing index chnks
    // by N_chnks without testing the array.
    if (!aar->chnks) aar->N_chnks = 0;
  }
  if (dbg() > 1) {
    std::fprintf(stderr, "Atlas_Chunk_Label:\n");
    Show_Atlas_Region(aar);
  }
  RETURN(aar);
}

ATLAS_REGION* Free_Atlas_Region(ATLAS_REGION* aar) {
  ENTRY("Free_Atlas_Region");
  if (!aar) {
    WARNING_message("NULL aar");
    RETURN((ATLAS_REGION*)nullptr);
  }
  for (int i = 0; i < aar->N_chnks; ++i) std::free(aar->chnks[i]);
  std::free(aar->chnks);
  std::free(aar->orig_label);
  std::free(aar->atlas_name);
  std::free(aar->long_label);
  std::free(aar);
  RETURN((ATLAS_REGION*)nullptr);
}

void Show_Atlas_Region(ATLAS_REGION* aar) {
  ENTRY("Show_Atlas_Region");
  if (!aar) {
    WARNING_message("NULL atlas region structure");
    EXRETURN;
  }
  // Outside the long mode a region takes one line, and its long label follows in brackets only
  // when it is not empty and differs from the original label.
  if (show_atlas_mode) {
    std::printf("Atlas_name: %s\nSide      : %c\norig_label: %s\nid        : %d\nN_chnks     : %d\n",
                nn(aar->atlas_name), aar->side, nn(aar->orig_label), aar->id, aar->N_chnks);
    for (int i = 0; i < aar->N_chnks; ++i) std::printf("aar->chnks[%d] = %s\n", i, aar->chnks[i]);
    std::printf("\n");
  } else if (aar->long_label && aar->long_label[0] &&
             (!aar->orig_label || std::strcmp(aar->long_label, aar->orig_label))) {
    std::printf("%c:%s:%-3d [%s]\n", aar->side, nn(aar->orig_label), aar->id, aar->long_label);
  } else {
    std::printf("%c:%s:%-3d\n", aar->side, nn(aar->orig_label), aar->id);
  }
  EXRETURN;
}

// Compares the chunks in order and ignores side, code and atlas name. Two entries with the same
// words but different codes are the same here, and so are two regions without chunks.
int Same_Chunks(ATLAS_REGION* a, ATLAS_REGION* b) {
  ENTRY("Same_Chunks");
  if (!a || !b || a->N_chnks != b->N_chnks) RETURN(0);
  for (int i = 0; i < a->N_chnks; ++i)
    if (std::strcmp(a->chnks[i], b->chnks[i])) RETURN(0);
  RETURN(1);
}

// Makes a searchable copy of the atlas's label list. Texts are duplicated, so the result does not
// point into the loaded atlas and is released separately with Free_Atlas.
REGION_ATLAS* Build_Atlas(const char* aname, ATLAS_LIST* atlas_list) {
  ENTRY("Build_Atlas");
  if (dbg() > 1) std::fprintf(stderr, "Building ORNU ATLAS %s\n", nn(aname));
  ATLAS* atlas = Atlas_With_Trimming(aname, 0, atlas_list);
  if (!atlas) {
    ERROR_message("Failed to get %s", nn(aname));
    RETURN((REGION_ATLAS*)nullptr);
  }
  atlas_dset_by_size(aname, 1);
  if (dbg() > 1) std::fprintf(stderr, "%s loaded\n", nn(aname));
  REGION_ATLAS* aa = (REGION_ATLAS*)std::calloc(1, sizeof(REGION_ATLAS));
  if (!aa) RETURN(aa);
  aa->atlas_name = dupz(atlas->atlas_name);
  ATLAS_POINT_LIST* apl = atlas->adh ? atlas->adh->apl2 : nullptr;
  // An atlas without a label list gives a valid result with no regions, not a failure.
  aa->N_regions = apl ? apl->n_points : 0;
  if (aa->N_regions > 0) {
    aa->reg = (ATLAS_REGION**)std::calloc(aa->N_regions, sizeof(ATLAS_REGION*));
    if (!aa->reg) aa->N_regions = 0;
    std::string an = Atlas_Name(atlas);
    for (int k = 0; k < aa->N_regions; ++k) {
      ATLAS_POINT* p = apl->points + k;
      // An empty name makes Atlas_Chunk_Label return null, so reg[k] can be null while k still
      // matches the position in the label list. Code that walks the regions has to test each
      // entry.
      aa->reg[k] = Atlas_Chunk_Label(p->name, p->val, an.c_str(), p->longname);
    }
  }
  RETURN(aa);
}

void Show_Atlas(REGION_ATLAS* aa) {
  ENTRY("Show_Atlas");
  if (!aa) {
    WARNING_message("NULL atlas");
    EXRETURN;
  }
  const char* nm = nn(aa->atlas_name);
  if (show_atlas_mode) {
    std::printf("\nAtlas     :%s\nN_regions :%d\n----------- Begin regions for %s atlas-----------\n", nm,
                aa->N_regions, nm);
    for (int k = 0; k < aa->N_regions; ++k) {
      const char* suf = k == 1 ? "st" : k == 2 ? "nd" : k == 3 ? "rd" : "th";
      std::printf("%d%s region:\n", k, suf);
      if (aa->reg[k]) Show_Atlas_Region(aa->reg[k]);
    }
  } else {
    std::printf("\nAtlas %s,      %d regions\n----------- Begin regions for %s atlas-----------\n", nm, aa->N_regions,
                nm);
    for (int k = 0; k < aa->N_regions; ++k)
      if (aa->reg[k]) Show_Atlas_Region(aa->reg[k]);
  }
  std::printf("----------- End regions for %s atlas --------------\n\n", nm);
  EXRETURN;
}

REGION_ATLAS* Free_Atlas(REGION_ATLAS* aa) {
  ENTRY("Free_Atlas");
  if (!aa) {
    ERROR_message("NULL atlas");
    RETURN((REGION_ATLAS*)nullptr);
  }
  std::free(aa->atlas_name);
  // Null entries are skipped here because Free_Atlas_Region warns about a null argument.
  for (int k = 0; k < aa->N_regions; ++k)
    if (aa->reg[k]) Free_Atlas_Region(aa->reg[k]);
  std::free(aa->reg);
  std::free(aa);
  RETURN((REGION_ATLAS*)nullptr);
}

// Accepts "atlas:label" and "atlas:side:label". In "TT:l:Amygdala" the colons are at 2 and 4, so
// the atlas is "TT", the side 'l' and the label "Amygdala"; "TT:Amygdala" leaves the side at 'u'.
// The caller owns the returned region.
ATLAS_REGION* ROI_String_Decode(const char* str, ATLAS_LIST* atlas_list) {
  ENTRY("ROI_String_Decode");
  if (!str) {
    if (talkative()) ERROR_message("NULL input");
    RETURN((ATLAS_REGION*)nullptr);
  }
  size_t n = std::strlen(str);
  // Three characters are the shortest possible request, as in "a:b".
  if (n <= 2) {
    if (talkative()) ERROR_message("Get Shorty");
    RETURN((ATLAS_REGION*)nullptr);
  }
  int ncol = 0;
  size_t c1 = 0, c2 = 0;
  for (size_t i = 0; i < n; ++i) {
    if (str[i] != ':') continue;
    ++ncol;
    if (ncol == 1) c1 = i;
    else if (ncol == 2) c2 = i;
    else {
      if (talkative()) ERROR_message("Too many ':' in ROI string");
      RETURN((ATLAS_REGION*)nullptr);
    }
  }
  if (ncol == 0) {
    if (talkative()) ERROR_message("Failed to find ':'\nin '%s'\n", str);
    RETURN((ATLAS_REGION*)nullptr);
  }
  if (c1 > 62) {
    ERROR_message("Atlas name in %s more than 62 characters. Not good.\n", str);
    RETURN((ATLAS_REGION*)nullptr);
  }
  std::string aname(str, c1);
  if (dbg() > 2) std::fprintf(stderr, "atlas_name from %s is: %s\n", str, aname.c_str());
  // An unknown atlas does not end the decoding. The region is still returned, and
  // THD_3dim_from_ROIstring looks the name up again before it builds anything.
  if (!get_Atlas_Named(aname.c_str(), atlas_list)) {
    if (talkative()) {
      ERROR_message("Atlas %s not recognized in specified atlas_list\nAvailable atlas names are:\n", aname.c_str());
      print_atlas_list(atlas_list);
    }
    WARNING_message("Proceeding with hope for an impossible miracle...\n");
  }
  // The label starts after the last colon. If nothing follows, as in "TT:l:", Atlas_Chunk_Label
  // refuses the empty text and the decoding fails.
  size_t last = ncol == 2 ? c2 : c1;
  std::string lbl = str + last + 1;
  if (dbg() > 2)
    std::fprintf(stderr, "lbl from %s(%d to %d) is : '%s'\n", str, (int)(last + 1), (int)n, lbl.c_str());
  // The id stays 0, so a numeric label is searched as text: "TT:17" looks for the chunk "17", not
  // for code 17.
  ATLAS_REGION* aar = Atlas_Chunk_Label(lbl.c_str(), 0, aname.c_str(), nullptr);
  if (!aar) {
    if (talkative()) ERROR_message("Failed in processing label");
    RETURN((ATLAS_REGION*)nullptr);
  }
  // With nothing between the colons, as in "TT::Amygdala", the side stays 'u'. Only the first
  // character after the first colon counts, so "left" works like "l".
  if (ncol == 2 && c2 > c1 + 1) {
    char s = (char)std::tolower((unsigned char)str[c1 + 1]);
    if (s != 'l' && s != 'r' && s != 'b' && s != 'u') {
      if (talkative()) ERROR_message("Bad side specifier");
      Free_Atlas_Region(aar);
      RETURN((ATLAS_REGION*)nullptr);
    }
    aar->side = s;
  }
  RETURN(aar);
}

ATLAS_SEARCH* Free_Atlas_Search(ATLAS_SEARCH* as) {
  ENTRY("Free_Atlas_Search");
  if (!as) RETURN(nullptr);
  std::free(as->index);
  std::free(as->score);
  std::free(as);
  RETURN(nullptr);
}

// Scores each region against the sought one and ranks them. Afterwards index[0] is the region
// number of the best match and score[0] its score, with the rest following in descending order;
// n_match counts the regions that share a sufficient top score.
ATLAS_SEARCH* Find_Atlas_Regions(REGION_ATLAS* aa, ATLAS_REGION* ur, ATLAS_SEARCH* reuse) {
  ENTRY("Find_Atlas_Regions");
  if (!aa || !ur) {
    ERROR_message("NULL input");
    RETURN((ATLAS_SEARCH*)nullptr);
  }
  ATLAS_SEARCH* as = reuse;
  if (as) {
    // A reused structure may be larger than needed. If it is too small it is freed here, so the
    // caller's old pointer is no longer valid after a null return.
    if (as->n_regions < aa->N_regions) {
      ERROR_message("Reused as structure too small for this atlas!");
      Free_Atlas_Search(as);
      RETURN((ATLAS_SEARCH*)nullptr);
    }
    as->n_match = 0;
  } else {
    as = (ATLAS_SEARCH*)std::calloc(1, sizeof(ATLAS_SEARCH));
    if (!as) RETURN(as);
    int nr = aa->N_regions > 0 ? aa->N_regions : 1;
    as->index = (int*)std::calloc(nr, sizeof(int));
    as->score = (float*)std::calloc(nr, sizeof(float));
    as->n_regions = aa->N_regions;
    if (!as->index || !as->score) {
      Free_Atlas_Search(as);
      RETURN((ATLAS_SEARCH*)nullptr);
    }
  }
  // A region given by code alone is matched by equal id, in atlas order, and the scores are left
  // untouched. Report_Found_Regions applies the same test to choose its wording, so both
  // conditions have to change together.
  if (ur->id >= 1 && ur->N_chnks == 0) {
    as->n_match = 0;
    for (int k = 0; k < aa->N_regions; ++k)
      if (aa->reg[k] && aa->reg[k]->id == ur->id) as->index[as->n_match++] = k;
    RETURN(as);
  }
  for (int k = 0; k < aa->N_regions; ++k) {
    ATLAS_REGION* r = aa->reg[k];
    float s = 0.0f;
    int rn = r ? r->N_chnks : 0;
    for (int j = 0; j < ur->N_chnks; ++j) {
      if (rn == 0) {
        s -= 4;
        continue;
      }
      // Each sought chunk keeps its best mark over the region's chunks: 4 if equal, 2 if it begins
      // a longer region chunk, 1 if a shorter region chunk begins it, plus 1 at the same position.
      // No match at all costs 4. Thus "left amygdala" scores 5 + 5 on itself and -4 + 5 on "right
      // amygdala", before the side point.
      int best = 0;
      const char* sc = ur->chnks[j];
      size_t ls = std::strlen(sc);
      for (int i = 0; i < rn; ++i) {
        const char* rc = r->chnks[i];
        size_t lr = std::strlen(rc);
        size_t m = ls < lr ? ls : lr;
        int mark = 0;
        if (std::strncmp(sc, rc, m) == 0) {
          mark = (ls == lr) ? 4 : (ls < lr ? 2 : 1);
          if (i == j) mark += 1;
        }
        if (mark > best) best = mark;
      }
      s += best > 0 ? (float)best : -4.0f;
    }
    // Each region chunk beyond the number sought costs 1, so among regions that fit equally well
    // the one with the fewest extra words ranks first.
    if (rn > ur->N_chnks) s -= (float)(rn - ur->N_chnks);
    char rs = r ? r->side : 'u';
    // An unknown side on either part counts as agreement. Regions from Build_Atlas have side 'u',
    // so for them this adds the same point throughout and does not change the ranking.
    if (ur->side == rs || ur->side == 'u' || ur->side == 'U' || rs == 'u' || rs == 'U') s += 1;
    // ranked last: with the chunk score a NULL region could rank first for a sought label without chunks
    // ("A:--", score 1 against a threshold of 0), and the report would read its label through a null pointer
    if (!r) s = -1e9f;
    as->score[k] = s;
  }
  // The sort rearranges the scores themselves and returns the matching region numbers; the code
  // below relies on the best score being at position 0.
  int* perm = z_iqsort(as->score, aa->N_regions);
  if (!perm) {
    ERROR_message("Error sorting!");
    Free_Atlas_Search(as);
    RETURN((ATLAS_SEARCH*)nullptr);
  }
  std::memcpy(as->index, perm, sizeof(int) * aa->N_regions);
  std::free(perm);
  // The best score has to reach 2 for each sought chunk. "amyg" against "left amygdala" gets 2 for
  // the beginning, loses 1 for the extra word and gains 1 for the side: 2 against a threshold of
  // 2, which is a match.
  float t = 2.0f * ur->N_chnks;
  as->n_match = 0;
  if (aa->N_regions > 0 && as->score[0] >= t) {
    if (aa->N_regions == 1 || as->score[0] > as->score[1]) {
      as->n_match = 1;
    } else {
      // All regions that tie with the best score count as matches; the ranking alone cannot choose
      // between them.
      int m = 0;
      while (m < aa->N_regions && as->score[m] == as->score[0]) ++m;
      as->n_match = m;
    }
  }
  RETURN(as);
}

// Writes the outcome as new text that the caller frees, and sets nexact to the number of regions
// that may be used. This differs from n_match: a tie that is only listed as potential matches
// leaves nexact at 0. The search result has to come from the same aa and ur, because its index
// values are used directly on aa->reg.
char* Report_Found_Regions(REGION_ATLAS* aa, ATLAS_REGION* ur, ATLAS_SEARCH* as, int* nexact) {
  ENTRY("Report_Found_Regions");
  if (!aa || !ur || !as) {
    ERROR_message("NULL input");
    RETURN((char*)nullptr);
  }
  if (nexact) *nexact = 0;
  std::vector<std::string> entries;
  auto fmt = [](const char* f, auto... a) {
    char b[480];
    std::snprintf(b, sizeof b, f, a...);
    return std::string(b);
  };
  // Applies to appended text the limit that fmt gets from its buffer, so an entry has at most 479
  // characters.
  auto cut = [](std::string s) { return s.size() > 479 ? s.substr(0, 479) : s; };
  if (ur->id >= 1 && ur->N_chnks == 0) {
    if (as->n_match) {
      std::string e = (ur->long_label && ur->long_label[0])
                          ? fmt("Best match for %s [%s] (code %-3d):", nn(ur->orig_label), ur->long_label, ur->id)
                          : fmt("Best match for %s (code %-3d):", nn(ur->orig_label), ur->id);
      for (int i = 0; i < as->n_match; ++i) {
        ATLAS_REGION* r = aa->reg[as->index[i]];
        if (!r) continue;
        e += "\n   ";
        e += nn(r->orig_label);
        if (r->long_label && r->long_label[0] && (!r->orig_label || std::strcmp(r->long_label, r->orig_label)))
          e += std::string(" [") + r->long_label + "]";
        e = cut(e);
      }
      entries.push_back(e);
      if (nexact) *nexact = as->n_match;
    } else {
      entries.push_back(fmt("No match for integer code %-3d", ur->id));
    }
  } else if (as->n_match) {
    int nr = aa->N_regions;
    float s0 = as->score[0];
    // The zeros only stand in for absent scores; the conditions below check nr before they rely on
    // them.
    float s1 = nr > 1 ? as->score[1] : 0.0f;
    float s2 = nr > 2 ? as->score[2] : 0.0f;
    ATLAS_REGION* b1 = aa->reg[as->index[0]];
    ATLAS_REGION* b2 = nr > 1 ? aa->reg[as->index[1]] : nullptr;
    if (nr == 1 || s0 > s1) {
      entries.push_back(fmt("Best match for %s:\n   %s (code %-3d)", nn(ur->orig_label), nn(b1->orig_label), b1->id));
      if (nexact) *nexact = 1;
    } else if (s0 == s1 && nr >= 3 && s1 > s2 && Same_Chunks(b1, b2)) {
      // Two equal best scores with the same chunks are taken as one region with two entries, for
      // example scores 6, 6, 2, and both are usable. Equal scores with different words are
      // ambiguous and go to the next branch.
      entries.push_back(fmt("Best match for %s:\n   %s (code %-3d)\n   %s (code %-3d)", nn(ur->orig_label),
                            nn(b1->orig_label), b1->id, nn(b2->orig_label), b2->id));
      if (nexact) *nexact = 2;
    } else {
      entries.push_back(fmt("%d potential matches for %s:", as->n_match, nn(ur->orig_label)));
      for (int i = 0; i < nr && as->score[i] == s0; ++i) {
        ATLAS_REGION* r = aa->reg[as->index[i]];
        if (r) entries.push_back(fmt("         %s (code %-3d):", nn(r->orig_label), r->id));
      }
    }
  } else {
    entries.push_back(fmt("No exact match for %s", nn(ur->orig_label)));
    int nr = aa->N_regions;
    // Guesses are offered only if the best score is positive and fewer than six regions share it.
    // The test on nr comes first because score[5] exists only from six regions on.
    if (nr >= 6 && as->score[0] > 0 && as->score[0] > as->score[5]) {
      entries.push_back("Closest few guesses:");
      for (int k = 0; k < 5 && k < nr; ++k) {
        ATLAS_REGION* r = aa->reg[as->index[k]];
        if (r) entries.push_back(fmt("   %s, as->score %.3f", nn(r->orig_label), as->score[k]));
        // Stops at the first score below the best, so only regions tied for first place are
        // listed: scores 3, 3, 1 give two guesses.
        if (k + 1 >= nr || as->score[k + 1] != as->score[0]) break;
      }
    } else {
      entries.push_back("   I don't even have good suggestions.\n   Try to be more explicit.");
    }
  }
  std::string out;
  for (auto& e : entries) out += e + "\n";
  RETURN(strdup(out.c_str()));
}

void Set_Show_Atlas_Mode(int md) { show_atlas_mode = md; }
void Set_ROI_String_Decode_Verbose(int v) { decode_verbose = v; }

// ------------------------------------------------------------ masks

THD_3DIM_DATASET* open_ROIstring_dset(const char* aname) {
  static bool tried = false;
  if (!global_atlas_list && !tried) {
    // Loading the global list is attempted at most once from here; after a failed attempt later
    // calls go on with the null list.
    tried = true;
    init_global_atlas_list();
  }
  return THD_3dim_from_ROIstring(aname, global_atlas_list);
}

THD_3DIM_DATASET* THD_3dim_from_ROIstring(const char* shar, ATLAS_LIST* atlas_list) {
  ENTRY("THD_3dim_from_ROIstring");
  if (!shar || std::strlen(shar) <= 2) RETURN((THD_3DIM_DATASET*)nullptr);
  bool loud = dbg() >= 2;
  // The switch is file-wide and stays at 0 after this function returns.
  Set_ROI_String_Decode_Verbose(0);
  ATLAS_REGION* aar = ROI_String_Decode(shar, atlas_list);
  if (!aar) {
    if (loud) ERROR_message("ROI string decoding failed.");
    RETURN((THD_3DIM_DATASET*)nullptr);
  }
  REGION_ATLAS* aa = nullptr;
  ATLAS_SEARCH* as = nullptr;
  THD_3DIM_DATASET* out = nullptr;
  // The loop runs once. It lets each failure break out to the common cleanup below, where aar is
  // set but aa and as may still be null.
  do {
    if (loud) {
      std::fprintf(stderr, "User seeks the following region in atlas %s:\n", nn(aar->atlas_name));
      Show_Atlas_Region(aar);
    }
    if (!get_Atlas_Named(aar->atlas_name, atlas_list)) {
      if (loud) ERROR_message("Atlas not found");
      break;
    }
    // Catches labels made only of separators, such as "TT:--", which pass the decoding but leave
    // nothing to search for.
    if (aar->N_chnks == 0 && aar->id <= 0) {
      if (loud) ERROR_message("bad or empty label");
      break;
    }
    aa = Build_Atlas(aar->atlas_name, atlas_list);
    if (!aa) {
      if (loud) ERROR_message("Failed to build atlas");
      break;
    }
    if (loud) Show_Atlas(aa);
    as = Find_Atlas_Regions(aa, aar, nullptr);
    int nbest = 0;
    char* rep = as ? Report_Found_Regions(aa, aar, as, &nbest) : nullptr;
    if (!rep) {
      if (loud) ERROR_message("NULL string returned");
      break;
    }
    if (loud) std::fprintf(stderr, "%s\n", rep);
    std::free(rep);
    // Also taken for an ambiguous tie, so no mask is made from a mere guess.
    if (nbest == 0) break;
    if (nbest >= 3) {
      ERROR_message(
          "More than 2 choices available. I am not used to this.\nPlease post a message explaining how you "
          "generated \nthis on the ORNU message board");
      break;
    }
    int codes[2];
    int nc = 0;
    // Two places are enough because nbest is 1 or 2 here. The regions used are not null, since
    // null ones are scored far below any threshold.
    codes[nc++] = aa->reg[as->index[0]]->id;
    // Two entries can share one code, for instance left and right under the same key; the code is
    // then passed only once.
    if (nbest == 2 && aa->reg[as->index[1]]->id != codes[0]) codes[nc++] = aa->reg[as->index[1]]->id;
    out = Atlas_Region_Mask(aar, codes, nc, atlas_list);
    if (!out) ERROR_message("Failed to create mask");
  } while (false);
  Free_Atlas_Region(aar);
  Free_Atlas_Search(as);
  if (aa) Free_Atlas(aa);
  RETURN(out);
}

namespace {

// Whether the label names a side in its own words ("Left Amygdala").
char label_side_word(ATLAS_REGION* aar) {
  if (!aar || aar->N_chnks < 1) return 'u';
  // Chunks are already in lower case, so plain comparison is enough. Only the first word counts:
  // "Left Amygdala" gives 'l', "Amygdala Left" gives 'u'.
  if (!std::strcmp(aar->chnks[0], "left")) return 'l';
  if (!std::strcmp(aar->chnks[0], "right")) return 'r';
  return 'u';
}

}  // namespace

// Marks the voxels of all given codes, clears those on the wrong side, and wraps the array in a
// new dataset with one sub-brick on the atlas's grid. The array belongs to this function until it
// is placed in that dataset, so error exits after its allocation go through fail().
THD_3DIM_DATASET* Atlas_Region_Mask(ATLAS_REGION* aar, int* codes, int n_codes, ATLAS_LIST* atlas_list) {
  ENTRY("Atlas_Region_Mask");
  if (!aar || !codes || n_codes == 0 || !aar->atlas_name) {
    ERROR_message("Nothing to do");
    RETURN((THD_3DIM_DATASET*)nullptr);
  }
  bool loud = dbg() >= 2;
  if (loud) {
    std::fprintf(stderr, "Looking for %d codes: \n   ", n_codes);
    for (int i = 0; i < n_codes; ++i) std::fprintf(stderr, "%d   ", codes[i]);
    std::fprintf(stderr, "\n");
  }
  ATLAS* atlas = Atlas_With_Trimming(aar->atlas_name, 0, atlas_list);
  if (!atlas || !atlas->adh || !atlas->adh->dset) {
    ERROR_message("Failed getting atlas for mask");
    RETURN((THD_3DIM_DATASET*)nullptr);
  }
  if (loud) std::fprintf(stderr, "Found atlas for mask\n   ");
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  THD_3DIM_DATASET* ads = adh->dset;
  int64_t nvox = DSET_NVOX(ads);
  int nsb = ads->dblk ? ads->dblk->nvals : 0;
  bool prob = is_probabilistic_atlas(atlas) != 0;
  // 16-bit probability maps keep their full stored values
  bool short_mask = prob && nsb > 0 && DSET_BRICK_TYPE(ads, 0) == MRI_short;
  int mkind = short_mask ? MRI_short : MRI_byte;
  size_t esz = short_mask ? sizeof(short) : 1;
  void* mask = std::calloc((size_t)nvox > 0 ? (size_t)nvox : 1, esz);
  if (!mask) {
    ERROR_message("Failed to allocate for mask");
    RETURN((THD_3DIM_DATASET*)nullptr);
  }
  unsigned char* bmask = (unsigned char*)mask;
  short* smask = (short*)mask;
  auto mark = [&](int64_t v, int value) {
    if (short_mask)
      smask[v] = (short)value;
    else
      bmask[v] = (unsigned char)value;
  };
  auto marked = [&](int64_t v) { return short_mask ? smask[v] != 0 : bmask[v] != 0; };
  auto fail = [&](void) -> THD_3DIM_DATASET* {
    std::free(mask);
    return nullptr;
  };
  const char* an = Atlas_Name(atlas);
  if (!prob) {
    for (int sb = 0; sb < nsb; ++sb) {
      float fac = ads->dblk->brick_fac ? ads->dblk->brick_fac[sb] : 0.0f;
      // A factor of 0 means unscaled. With any other factor than 0 or 1 the stored values would
      // not be the region codes that the loop below compares.
      if (fac != 0.0f && fac != 1.0f) {
        ERROR_message("Atlas dset %s'[%d]' has a brick factor of %f!\n", an, sb, fac);
        RETURN(fail());
      }
      int kind = DSET_BRICK_TYPE(ads, sb);
      if (kind == MRI_float && dbg() > 1) std::fprintf(stderr, "A float typed atlas? What's the big idea?\n");
      if (kind != MRI_byte && kind != MRI_short && kind != MRI_float) {
        ERROR_message("Bad dset type (%d) for %s", kind, an);
        RETURN(fail());
      }
      void* arr = DSET_ARRAY(ads, sb);
      if (!arr) {
        ERROR_message("Unexpected NULL array");
        RETURN(fail());
      }
      for (int c = 0; c < n_codes; ++c) {
        for (int64_t v = 0; v < nvox; ++v) {
          // Float values are cut to integers before the comparison, so a stored 17.0 matches code
          // 17. Marks add up over codes and sub-bricks, and the mask is the union of all regions
          // found.
          int val = kind == MRI_byte ? ((unsigned char*)arr)[v]
                                     : kind == MRI_short ? ((short*)arr)[v] : (int)((float*)arr)[v];
          if (val == codes[c]) mark(v, 1);
        }
      }
    }
  } else {
    if (loud) INFO_message("Speciality");
    // The type of sub-brick 0 is used to read every probability map, so all sub-bricks of such an
    // atlas need the same type.
    int kind = nsb > 0 ? DSET_BRICK_TYPE(ads, 0) : -1;
    float pmin = get_wami_prob_min();
    for (int c = 0; c < n_codes; ++c) {
      ATLAS_POINT* pt = nullptr;
      ATLAS_POINT_LIST* apl = adh->apl2;
      int lim = apl ? (apl->n_points < nsb ? apl->n_points : nsb) : 0;
      for (int i = 0; i < lim && !pt; ++i)
        if (apl->points[i].val == codes[c]) pt = apl->points + i;
      if (!pt) {
        ERROR_message("Unexpected negative find");
        RETURN(fail());
      }
      // A probabilistic atlas has one map per region instead of codes in the voxels. The code
      // leads to its point in the label list, and the point's cleaned sb_label has to equal a
      // sub-brick label exactly; the first such sub-brick is used.
      std::string want = Clean_Atlas_Label(pt->sb_label);
      if (loud) INFO_message("Looking for sub-brick labeled %s\n", want.c_str());
      int sbk = -1;
      for (int sb = 0; sb < nsb && sbk < 0; ++sb) {
        const char* lab = ads->dblk->brick_lab ? ads->dblk->brick_lab[sb] : "?";
        if (!lab || !*lab) continue;
        if (want == lab) sbk = sb;
      }
      if (sbk < 0) {
        ERROR_message("Unexpected negative find");
        RETURN(fail());
      }
      void* arr = DSET_ARRAY(ads, sbk);
      if (!arr) {
        ERROR_message("Could not get sub-brick from probability atlas");
        RETURN(fail());
      }
      if (kind != MRI_byte && kind != MRI_short && kind != MRI_float) {
        ERROR_message("Unexpected data type for probability maps");
        ERROR_message("Could not get sub-brick from probability atlas");
        RETURN(fail());
      }
      for (int64_t v = 0; v < nvox; ++v) {
        if (kind == MRI_float) {
          float p = ((float*)arr)[v];
          // The test p > 0 keeps empty voxels out even when the minimum probability is 0. Float
          // maps give a mask of ones, while integer maps below keep their stored values.
          if (p > 0.0f && p >= pmin) mark(v, 1);
        } else {
          int sv = kind == MRI_byte ? ((unsigned char*)arr)[v] : ((short*)arr)[v];
          // Stored values from 2 up are divided by the scale; 0 and 1 are taken as they are, so a
          // stored 1 counts as probability 1.0. With a scale of 100, a stored 50 would be 0.5.
          float p = sv >= 2 ? (float)sv / wami_prob_scale() : (float)sv;
          // Where the maps of two codes overlap, the value of the later code replaces the earlier
          // one.
          if (p > 0.0f && p >= pmin) mark(v, sv);
        }
      }
    }
  }
  // side: as asked in the ROI string, or as the label itself says when the
  // atlas's left and right regions share their codes
  char side = aar->side;
  if (side != 'l' && side != 'r' && adh->lr_shared_keys) side = label_side_word(aar);
  if (side == 'l' || side == 'r') {
    unsigned char* lrm = nullptr;
    // The left/right mask is used only if it has a byte sub-brick; otherwise lrm stays null and
    // the side is determined without it.
    if (adh->lr_mask && adh->lr_mask->dblk && adh->lr_mask->dblk->nvals > 0 &&
        DSET_BRICK_TYPE(adh->lr_mask, 0) == MRI_byte)
      lrm = (unsigned char*)DSET_ARRAY(adh->lr_mask, 0);
    // Only marked voxels are tested, and any whose side is not exactly the wanted one is cleared.
    for (int64_t v = 0; v < nvox; ++v)
      if (marked(v) && Atlas_Voxel_Side(ads, (int)v, lrm) != side) mark(v, 0);
  }
  std::string P = Clean_Atlas_Label_to_Prefix(Clean_Atlas_Label(aar->orig_label));
  char prefix[400], sblab[36];
  // The names follow the side asked for, not one read from the label, which already contains the
  // word. Side 'l' and label "Amygdala" in atlas "TT" give the prefix "TT.Amygdala.l" and the
  // sub-brick label "l.Amygdala", provided the cleaning leaves the label as it is. The sub-brick
  // label is cut at 35 characters.
  if (aar->side == 'l' || aar->side == 'r') {
    std::snprintf(prefix, sizeof prefix, "%s.%s.%c", nn(atlas->atlas_name), P.c_str(), aar->side);
    std::snprintf(sblab, sizeof sblab, "%c.%s", aar->side, P.c_str());
  } else {
    std::snprintf(prefix, sizeof prefix, "%s.%s", nn(atlas->atlas_name), P.c_str());
    std::snprintf(sblab, sizeof sblab, "%s", P.c_str());
  }
  THD_3DIM_DATASET* ds = EDIT_empty_copy(ads);
  int ftype = (ISVALID_DSET(ads) && (ads->type == HEAD_ANAT_TYPE || ads->type == GEN_ANAT_TYPE)) ? ads->func_type : 0;
  // The copy has the atlas's layout, so it is reduced to one value of the mask's type, without a
  // time axis, before the array is attached.
  EDIT_dset_items(ds, EKV_prefix, prefix, EKV_datum_all, mkind, EKV_nvals, 1, EKV_ntt, 0, EKV_func_type, ftype,
                  EKV_brick_label_one + 0, sblab, EKV_directory_name, "./", EKV_none);
  // The dataset takes over the array itself, which is why mask is not freed on this path.
  EDIT_substitute_brick(ds, 0, mkind, mask);
  RETURN(ds);
}

// Null clears the setting. Each call frees the previous text, so a pointer obtained earlier from
// get_reference_space_name must not be used afterwards.
const char* set_reference_space_name(const char* name) {
  std::free(reference_space);
  reference_space = dupz(name);
  return reference_space;
}

const char* get_reference_space_name(void) { return reference_space; }

int matches_reference_space(const char* name) {
  if (!reference_space) return 1;
  // Equal names match at once; different names still match if gen_space_str gives the same text
  // for both. If it gives null for either one, the answer is no match.
  if (name && !std::strcmp(name, reference_space)) return 1;
  const char* g1 = gen_space_str(name);
  const char* g2 = gen_space_str(reference_space);
  if (!g1 || !g2) return 0;
  return std::strcmp(g1, g2) == 0 ? 1 : 0;
}
