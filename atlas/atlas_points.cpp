/*
 * Converts region labels between an ATLAS_POINT_LIST in memory, the markup group stored in a
 * dataset's ATLAS_LABEL_TABLE attribute, and a value-label Dtable. Reading parses the attribute
 * text into a temporary group and copies one part into each list entry; writing goes the other
 * way, one element per point gathered in a group that is sent to a file, to standard output or
 * into a string. Label lookup in a dataset searches the parsed group directly and builds no list.
 * Lists and strings that are returned belong to the caller, while groups made here are freed
 * before the function returns.
 */
#include "atlas/atlas_points.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atlas/space_registry.h"
#include "dataset/dataset.h"
#include "markup/ni_output_file.h"
#include "markup/ni_strings.h"
#include "markup/zarl.h"
#include "runtime/prefilter.h"
#include "runtime/messages.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"

namespace {

// Labels enter a point only through this call, so the ATLAS_CMAX bound of the fixed arrays is
// applied in one place.
void copy_text(char* dst, const char* src) { NI_strncpy(dst, src, ATLAS_CMAX); }

// Trailing dots removed one by one, never the first character.
void strip_trailing_dots(char* s) {
  // The limit n > 1 keeps one character: "Insula.." becomes "Insula", and "..." becomes "." rather
  // than an empty name.
  size_t n = std::strlen(s);
  while (n > 1 && s[n - 1] == '.') s[--n] = '\0';
}

// Missing numeric attributes are tolerated and read as 0. A part without OKEY therefore gets okey
// 0, not the -999 that means "same as val".
void fill_point(ATLAS_POINT* p, void* part) {
  const char* s;
  s = NI_get_attribute(part, "VAL");
  p->val = (short)(s ? std::atoi(s) : 0);
  s = NI_get_attribute(part, "OKEY");
  p->okey = (short)(s ? std::atoi(s) : 0);
  s = NI_get_attribute(part, "GYoAR");
  p->gyoar = (short)(s ? std::atoi(s) : 0);
  // Zeroed first because COG may be absent or hold fewer than three numbers: "10 20" gives 10, 20,
  // 0.
  p->cog_x = p->cog_y = p->cog_z = 0.0f;
  s = NI_get_attribute(part, "COG");
  if (s) {
    int nread = 0;
    float* v = static_cast<float*>(PLIV_strtol_vec(s, 3, &nread, 3, nullptr));
    if (v) {
      if (nread > 0) p->cog_x = v[0];
      if (nread > 1) p->cog_y = v[1];
      if (nread > 2) p->cog_z = v[2];
      std::free(v);
    }
  }
  copy_text(p->name, NI_get_attribute(part, "STRUCT"));
  copy_text(p->longname, NI_get_attribute(part, "LONGNAME"));
  copy_text(p->sb_label, NI_get_attribute(part, "SB_LABEL"));
}

// The dataset's ATLAS_LABEL_TABLE parsed as a group with parts, or null
// (with the warning when the attribute is not usable).
NI_group* label_table_group(const THD_ATR* atr) {
  void* nini = atr->ch ? NI_read_element_fromstring(atr->ch) : nullptr;
  // The order of the tests matters: part_num may be read only after the element is known to be a
  // group. A group without parts is refused too, so the callers always have a part to look at.
  if (!nini || NI_element_type(nini) != NI_GROUP_TYPE || ((NI_group*)nini)->part_num <= 0) {
    WARNING_message("** WARNING: Poorly formatted ATLAS_LABEL_TABLE\n");
    NI_free_element(nini);
    return nullptr;
  }
  // Ownership passes to the caller, which has to release the group with NI_free_element on each of
  // its exits.
  return (NI_group*)nini;
}

}  // namespace

// Part i becomes points[i]. The conversion is all or nothing: one null part discards the whole
// list, so a returned list has no unfilled entries.
ATLAS_POINT_LIST* zarl_atlas_label_table_to_atlas_list(void* vngr) {
  ENTRY("zarl_atlas_label_table_to_atlas_list");
  if (!vngr || NI_element_type(vngr) != NI_GROUP_TYPE) RETURN((ATLAS_POINT_LIST*)nullptr);
  NI_group* ngr = (NI_group*)vngr;
  ATLAS_POINT_LIST* apl = (ATLAS_POINT_LIST*)std::calloc(1, sizeof(ATLAS_POINT_LIST));
  if (!apl) RETURN(apl);
  int n = ngr->part_num > 0 ? ngr->part_num : 0;
  // At least one entry is requested because calloc may return null for a size of zero, which the
  // next test would take for a failure.
  apl->points = (ATLAS_POINT*)std::calloc(n > 0 ? n : 1, sizeof(ATLAS_POINT));
  if (!apl->points) {
    WARNING_message("** WARNING: Poorly formatted ATLAS_POINT_LIST\n");
    std::free(apl);
    RETURN((ATLAS_POINT_LIST*)nullptr);
  }
  // Set before the loop, since free_atlas_point_list releases the array only for a positive count
  // and may be called from inside the loop.
  apl->n_points = n;
  for (int i = 0; i < n; ++i) {
    void* part = ngr->part[i];
    if (!part) {
      free_atlas_point_list(apl);
      RETURN((ATLAS_POINT_LIST*)nullptr);
    }
    fill_point(apl->points + i, part);
  }
  RETURN(apl);
}

ATLAS_POINT_LIST* dset_zarl_to_atlas_list(THD_3DIM_DATASET* dset) {
  ENTRY("dset_zarl_to_atlas_list");
  if (wami_verb()) std::fprintf(stderr, "assigning ZARL attributes to apl.\n");
  if (!dset || !dset->dblk) RETURN((ATLAS_POINT_LIST*)nullptr);
  THD_ATR* atr = THD_find_char_atr(dset->dblk, "ATLAS_LABEL_TABLE");
  if (!atr) {
    if (wami_verb()) std::fprintf(stderr, "Label table NOT found in attributes.\n");
    RETURN((ATLAS_POINT_LIST*)nullptr);
  }
  if (wami_verb()) std::fprintf(stderr, "Label table found in attributes.\n");
  NI_group* ngr = label_table_group(atr);
  if (!ngr) RETURN((ATLAS_POINT_LIST*)nullptr);
  // The texts are copied into the arrays of each point, so the list stays valid after the group is
  // freed.
  ATLAS_POINT_LIST* apl = zarl_atlas_label_table_to_atlas_list(ngr);
  NI_free_element(ngr);
  RETURN(apl);
}

// Searches the parts in stored order and stops at the first hit, trying STRUCT before LONGNAME
// within each part. A LONGNAME match in part 2 thus wins over a STRUCT match in part 5. Apart from
// blanks and underscores the comparison is exact, including upper and lower case.
int dset_atlas_label_lookup(THD_3DIM_DATASET* dset, char* lb, int* found) {
  ENTRY("dset_atlas_label_lookup");
  // Cleared before the first return, so that each early exit reports no match.
  if (found) *found = 0;
  if (!dset || !lb) RETURN(0);
  THD_ATR* atr = dset->dblk ? THD_find_char_atr(dset->dblk, "ATLAS_LABEL_TABLE") : nullptr;
  if (!atr) RETURN(0);
  if (wami_verb()) std::fprintf(stderr, "Label table found in attributes.\n");
  NI_group* ngr = label_table_group(atr);
  if (!ngr) RETURN(0);
  if (wami_verb()) {
    std::printf("Could read atlas labels in attributes\n");
    std::printf("Number of points in atlas is %d\n", ngr->part_num);
  }
  // Reached only with a usable table; on the earlier returns the caller's label is left as it was.
  for (char* p = lb; *p; ++p)
    if (*p == ' ') *p = '_';
  for (int i = 0; i < ngr->part_num; ++i) {
    void* part = ngr->part[i];
    if (!part) break;
    const char* v = NI_get_attribute(part, "VAL");
    int key = v ? std::atoi(v) : 0;
    const char* s = NI_get_attribute(part, "STRUCT");
    const char* l = NI_get_attribute(part, "LONGNAME");
    if (wami_verb()) std::printf("index %d STRUCT: %s LONGNAME %s\n", key, s ? s : "(null)", l ? l : "(null)");
    if (s) {
      // The blanks are replaced in a copy because the attribute text belongs to the group. "Left
      // Amygdala" in the table then matches "Left Amygdala" and "Left_Amygdala" alike.
      std::string ss = s;
      for (char& c : ss)
        if (c == ' ') c = '_';
      if (ss == lb) {
        if (wami_verb()) std::printf("Found label %s at index %d\n", lb, key);
        // The key was already converted to an int, so nothing from the group is needed after this.
        NI_free_element(ngr);
        if (found) *found = 1;
        RETURN(key);
      }
    }
    if (l) {
      std::string ll = l;
      int nrep = 0;
      for (char& c : ll)
        if (c == ' ') {
          c = '_';
          ++nrep;
        }
      if (ll == lb) {
        if (wami_verb())
          std::printf("Found label %s at index %d.\nReplaced %d spaces with underscores\n", lb, key, nrep);
        NI_free_element(ngr);
        if (found) *found = 1;
        RETURN(key);
      }
    }
  }
  NI_free_element(ngr);
  RETURN(0);
}

int dset_atlas_label_index(THD_3DIM_DATASET* dset, char* lb) {
  ENTRY("dset_atlas_label_index");
  RETURN(dset_atlas_label_lookup(dset, lb, nullptr));
}

// Each label fills both name and sb_label, so the list serves a search by structure name as well
// as one by sub-brick label. Trailing dots are removed from both.
ATLAS_POINT_LIST* label_table_to_atlas_point_list(Dtable* dtbl) {
  ENTRY("label_table_to_atlas_point_list");
  if (!dtbl) RETURN((ATLAS_POINT_LIST*)nullptr);
  char** keys = nullptr;
  char** labs = nullptr;
  int n = Dtable_list_pairs(dtbl, &keys, &labs);
  if (n <= 0 || !keys || !labs) {
    std::free(keys);
    std::free(labs);
    RETURN((ATLAS_POINT_LIST*)nullptr);
  }
  ATLAS_POINT_LIST* apl = (ATLAS_POINT_LIST*)std::calloc(1, sizeof(ATLAS_POINT_LIST));
  if (apl) apl->points = (ATLAS_POINT*)std::calloc(n, sizeof(ATLAS_POINT));
  // One test covers both allocations; when only the second failed, the empty list is released
  // here.
  if (!apl || !apl->points) {
    std::free(apl);
    std::free(keys);
    std::free(labs);
    RETURN((ATLAS_POINT_LIST*)nullptr);
  }
  apl->n_points = n;
  for (int i = 0; i < n; ++i) {
    ATLAS_POINT* p = apl->points + i;
    // Text that is not a number gives key 0. The key is stored in a short, so table values have to
    // lie within -32768 to 32767.
    long v = keys[i] ? std::strtol(keys[i], nullptr, 10) : 0;
    p->val = (short)v;
    p->okey = (short)v;
    p->gyoar = 0;
    copy_text(p->name, labs[i]);
    strip_trailing_dots(p->name);
    copy_text(p->sb_label, labs[i]);
    strip_trailing_dots(p->sb_label);
    p->longname[0] = '\0';
    if (atlas_debug_level() > 1) {
      INFO_message("Dtable %d %s\n", (int)v, labs[i] ? labs[i] : "");
      INFO_message("atlas_point %d %s temp\n", p->val, p->name);
    }
  }
  // Only the two arrays are freed here, not the strings they point to.
  std::free(keys);
  std::free(labs);
  RETURN(apl);
}

void* atlas_point_to_zarl_element(ATLAS_POINT* at_pt) {
  ENTRY("atlas_point_to_zarl_element");
  // The element has length 0: it carries no data rows, and the whole point travels in its
  // attributes.
  NI_element* nel = NI_new_data_element("ATLAS_POINT", 0);
  if (!nel) RETURN((void*)nullptr);
  char buf[64];
  NI_set_attribute(nel, "data_type", "atlas_point");
  NI_set_attribute(nel, "STRUCT", at_pt->name);
  std::snprintf(buf, sizeof buf, "%d", at_pt->val);
  NI_set_attribute(nel, "VAL", buf);
  // The -999 marker is resolved on writing: val 17 with okey -999 is stored as OKEY 17, and reads
  // back as 17.
  std::snprintf(buf, sizeof buf, "%d", at_pt->okey == -999 ? at_pt->val : at_pt->okey);
  NI_set_attribute(nel, "OKEY", buf);
  std::snprintf(buf, sizeof buf, "%d", at_pt->gyoar);
  NI_set_attribute(nel, "GYoAR", buf);
  std::string cog;
  const float c3[3] = {at_pt->cog_x, at_pt->cog_y, at_pt->cog_z};
  for (int k = 0; k < 3; ++k) {
    if (cog.size() >= 350) {
      std::fprintf(stderr, "Warning:\n");
      std::fprintf(stderr, "Too long a vector, might get truncated");
      break;
    }
    // Each value starts with a blank that separates it from the one before: 1, -2.5, 0 gives "
    // 1.000000 -2.500000 0.000000". Even the largest finite float takes 48 characters here, which
    // buf can hold.
    std::snprintf(buf, sizeof buf, " %f", c3[k]);
    cog += buf;
  }
  NI_set_attribute(nel, "COG", cog.c_str());
  if (at_pt->sb_label[0]) NI_set_attribute(nel, "SB_LABEL", at_pt->sb_label);
  if (at_pt->longname[0]) NI_set_attribute(nel, "LONGNAME", at_pt->longname);
  RETURN((void*)nel);
}

char* atlas_point_to_zarl_string(ATLAS_POINT* at_pt) {
  void* nel = atlas_point_to_zarl_element(at_pt);
  if (!nel) return nullptr;
  NI_stream ns = NI_stream_open("str:", "w");
  if (!ns) {
    NI_free_element(nel);
    return nullptr;
  }
  NI_write_element(ns, nel, NI_TEXT_MODE);
  const char* b = NI_stream_getbuf(ns);
  // The buffer belongs to the stream, so the text has to be duplicated before the stream is
  // closed.
  char* out = strdup(b ? b : "");
  NI_stream_close(ns);
  NI_free_element(nel);
  return out;
}

namespace {

// The group takes over the elements added to it, so freeing the group frees them as well. A point
// whose element could not be created is left out, and the group then has fewer parts than the list
// has points.
NI_group* list_group(ATLAS_POINT_LIST* atp) {
  NI_group* ngr = NI_new_group_element();
  if (!ngr) return nullptr;
  NI_rename_group(ngr, "atlas_point_list");
  for (int i = 0; i < atp->n_points; ++i) {
    void* nel = atlas_point_to_zarl_element(atp->points + i);
    if (nel) NI_add_to_group(ngr, nel);
  }
  return ngr;
}

}  // namespace

void atlas_list_to_zarl(ATLAS_POINT_LIST* atp, const char* fname) {
  ENTRY("atlas_list_to_zarl");
  if (!atp) EXRETURN;
  if (atlas_debug_level() > 1) INFO_message("opening %s", fname ? fname : "stdout:");
  std::string sname = fname ? std::string("file:") + fname : std::string("stdout:");
  // A file is written beside its name and moved into place only when whole;
  // a taken name is replaced only under the overwrite switch.
  NI_OutputFile out;
  NI_stream ns = fname ? out.open(fname) : NI_stream_open(sname.c_str(), "w");
  if (!ns) {
    WARNING_message("Could not open atlas file for ZARL output %s", sname.c_str());
    EXRETURN;
  }
  NI_group* ngr = list_group(atp);
  bool ok = ngr && NI_write_element(ns, ngr, NI_TEXT_MODE) >= 0;
  // For a file, commit runs only after a complete write, so a partial result is not moved into
  // place. For standard output the close stands first in the expression and therefore runs even
  // after a failed write.
  ok = (fname ? ok && out.commit(THD_overwrite_allowed() != 0) : NI_stream_close(ns) == 0) && ok;
  if (!ok) WARNING_message("Could not write atlas point list to ZARL file");
  NI_free_element(ngr);
  EXRETURN;
}

char* atlas_list_to_zarl_string(ATLAS_POINT_LIST* atp) {
  if (!atp) return nullptr;
  NI_stream ns = NI_stream_open("str:", "w");
  if (!ns) return nullptr;
  NI_group* ngr = list_group(atp);
  char* out = nullptr;
  // A failed write yields null instead of partial text, which a caller might otherwise store as a
  // label table.
  if (ngr && NI_write_element(ns, ngr, NI_TEXT_MODE) >= 0) {
    const char* b = NI_stream_getbuf(ns);
    out = strdup(b ? b : "");
  }
  NI_free_element(ngr);
  NI_stream_close(ns);
  return out;
}

void free_atlas_point_list(ATLAS_POINT_LIST* apl) {
  if (!apl) return;
  if (atlas_debug_level() > 1) {
    INFO_message("Freeing atlas point list with %d points", apl->n_points);
    print_atlas_point_list(apl);
  }
  if (apl->n_points > 0) std::free(apl->points);
  std::free(apl);
}

void print_atlas_point_list(ATLAS_POINT_LIST* apl) {
  INFO_message("----- Atlas point list: -------");
  if (!apl) return;
  for (int i = 0; i < apl->n_points; ++i) {
    ATLAS_POINT* p = apl->points + i;
    INFO_message("%d: \"%s\", \"%s\" %5.1f %5.1f %5.1f\n", p->val, p->name, p->sb_label, p->cog_x,
                 p->cog_y, p->cog_z);
  }
  INFO_message("%s", "");
}

// The comparison is exact, without the blank and underscore folding of the dataset lookup. With
// duplicate names the first entry wins. The result points into the list and is valid only as long
// as the list.
ATLAS_POINT* atlas_point_named(ATLAS_POINT_LIST* apl, const char* name) {
  if (!apl || apl->n_points <= 0 || !name) return nullptr;
  for (int i = 0; i < apl->n_points; ++i)
    if (std::strcmp(apl->points[i].name, name) == 0) return apl->points + i;
  return nullptr;
}

// The result is part of the point and must not be freed. Null means that no point has the name; a
// point without a long name gives an empty string.
char* atlas_point_longname(ATLAS_POINT_LIST* apl, const char* name) {
  ATLAS_POINT* p = atlas_point_named(apl, name);
  return p ? p->longname : nullptr;
}

ATLAS_LUT* read_atlas_lut(THD_3DIM_DATASET* dset) {
  ENTRY("read_atlas_lut");
  if (!dset || !dset->dblk || !THD_find_atr(dset->dblk, "ATLAS_LUT")) RETURN((ATLAS_LUT*)nullptr);
  ATLAS_LUT* lut = (ATLAS_LUT*)std::calloc(1, sizeof(ATLAS_LUT));
  if (!lut) WARNING_message("Could not allocate memory for Atlas LUT\n");
  RETURN(lut);
}

