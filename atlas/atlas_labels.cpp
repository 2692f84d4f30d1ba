/*
 * Turns atlas points, keys, sub-bricks and voxels into text or numbers. Point labels go through
 * Atlas_Point_Label, whose form follows one file-wide setting, read from the environment on first
 * use. Where the two sides of an atlas share a key, the key lookups strip the side word with
 * NoLeftRight, and Atlas_Key_Side_Name puts one back with AddLeftRight. Both voxel readers use
 * voxel_value but differ in scaling and failure value. The lookups read the atlas's holder, so it
 * must be loaded first, and text in a static buffer must be copied before the same routine runs
 * again.
 */
#include "atlas/atlas_labels.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text_match.h"
#include "atlas/atlas_catalog.h"
#include "dataset/dataset.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Negative means not chosen yet; Atlas_Name_Type then consults the environment.
int name_type = -1;

// Removes the run of dots at the end only: "Amygdala..." gives "Amygdala", and a label of nothing
// but dots gives an empty string.
std::string strip_dots(const char* s) {
  std::string r = s ? s : "";
  while (!r.empty() && r.back() == '.') r.pop_back();
  return r;
}

}  // namespace

// The choice is cached, so later changes to the variable have no effect unless set_Atlas_Name_Type
// stores a negative value. Unset or unrecognised text selects 2.
int Atlas_Name_Type(void) {
  if (name_type < 0) {
    const char* v = my_getenv("ORNU_ATLAS_NAME_TYPE");
    if (v && !strcasecmp(v, "longname"))
      name_type = 1;
    else if (v && !strcasecmp(v, "name"))
      name_type = 0;
    else
      name_type = 2;
  }
  return name_type;
}

void set_Atlas_Name_Type(int type) { name_type = type; }

char* Atlas_Point_Label(ATLAS_POINT* atp) {
  // Room for a name and a longname plus the space, brackets and terminator of the combined form.
  static char buf[2 * ATLAS_CMAX + 8];
  buf[0] = '\0';
  if (!atp) return buf;
  switch (Atlas_Name_Type()) {
    case 0:
      std::snprintf(buf, sizeof buf, "%s", atp->name);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "%s", atp->longname[0] ? atp->longname : atp->name);
      break;
    default:
      // The bracketed form is used only when the longname adds something; a point with equal names
      // prints just the one.
      if (atp->longname[0] && std::strcmp(atp->longname, atp->name))
        std::snprintf(buf, sizeof buf, "%s [%s]", atp->name, atp->longname);
      else
        std::snprintf(buf, sizeof buf, "%s", atp->name);
  }
  return buf;
}

// Unlike its neighbours this returns heap memory that the caller frees. Null means short names are
// in force or memory ran out; a name without a longname gives an empty string.
char* Atlas_Label_Longname(ATLAS* atlas, const char* name) {
  if (Atlas_Name_Type() == 0) return nullptr;
  char* out = (char*)std::calloc(256, 1);
  if (!out) return nullptr;
  ATLAS_POINT_LIST* apl = (atlas && atlas->adh) ? atlas->adh->apl2 : nullptr;
  char* ln = atlas_point_longname(apl, name);
  if (ln) std::snprintf(out, 256, "%s", ln);
  return out;
}

// Failures return an empty string, not null, so a caller may build a std::string from the result
// directly.
char* Clean_Atlas_Label(const char* lb) {
  ENTRY("Clean_Atlas_Label");
  static char lab_buf[256];
  lab_buf[0] = '\0';
  if (!lb) {
    ERROR_message("NULL input!\n");
    RETURN(lab_buf);
  }
  if (std::strlen(lb) > 250) {
    ERROR_message("Dset labels too long!\n");
    RETURN(lab_buf);
  }
  std::string s = strip_dots(lb);
  // a single remaining character is kept (the label is not empty)
  if (!s.empty()) std::snprintf(lab_buf, sizeof lab_buf, "%s", s.c_str());
  RETURN(lab_buf);
}

// Makes a label usable as a dataset prefix. Runs of replaced characters collapse into one
// underscore, so "Left  Amygdala" becomes "Left_Amygdala".
char* Clean_Atlas_Label_to_Prefix(const char* lb) {
  ENTRY("Clean_Atlas_Label_to_Prefix");
  static char lab_buf[256];
  lab_buf[0] = '\0';
  if (!lb) RETURN(lab_buf);
  if (std::strlen(lb) > 250) {
    ERROR_message("Dset labels too long!\n");
    RETURN(lab_buf);
  }
  bool digits = true;
  // A label made of digits alone is rewritten as a number, which drops leading zeros: "007" gives
  // "7".
  for (const char* p = lb; *p; ++p)
    if (!std::isdigit((unsigned char)*p)) digits = false;
  if (digits) {
    std::snprintf(lab_buf, sizeof lab_buf, "%d", std::atoi(lb));
    RETURN(lab_buf);
  }
  std::string r;
  bool last_replaced = false;
  for (const char* p = lb; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    bool keep = (c < 128 && std::isalpha(c)) || c == '-' || c == '.' || c == '_';
    if (keep) {
      r += (char)c;
      last_replaced = false;
    } else {
      // This also tests for an underscore copied from the label itself, so "a_ b" gives "a_b" and
      // not "a__b".
      if (!r.empty() && r.back() == '_') continue;
      r += '_';
      last_replaced = true;
    }
  }
  (void)last_replaced;
  std::snprintf(lab_buf, sizeof lab_buf, "%s", r.c_str());
  RETURN(lab_buf);
}

// Any letter other than l or r returns the caller's own pointer, not the buffer. The name must not
// be an earlier result of this function, because source and target would then overlap.
char* AddLeftRight(char* name, char lr) {
  ENTRY("AddLeftRight");
  static char buf[512];
  if (lr == 'l' || lr == 'L') {
    std::snprintf(buf, sizeof buf, "Left %s", name ? name : "");
    RETURN(buf);
  }
  if (lr == 'r' || lr == 'R') {
    std::snprintf(buf, sizeof buf, "Right %s", name ? name : "");
    RETURN(buf);
  }
  RETURN(name);
}

// Returns a pointer into the caller's text, just past the side word and the blanks after it: "Left
// Amygdala" gives "Amygdala". The text must be writable, since long input is cut in place, and
// must outlive the result.
char* NoLeftRight(char* name) {
  ENTRY("NoLeftRight");
  if (!name) RETURN((char*)nullptr);
  if (std::strlen(name) > 498) name[498] = '\0';
  std::string copy = name;
  std::string up = copy;
  for (char& c : up) c = (char)std::toupper((unsigned char)c);
  // The search runs on an upper-case copy of equal length, so the position also holds in the
  // original. LEFT is tried first, anywhere in the text, and whatever precedes the side word is
  // dropped with it.
  size_t pos = up.find("LEFT");
  size_t len = 4;
  if (pos == std::string::npos) {
    pos = up.find("RIGHT");
    len = 5;
  }
  if (pos == std::string::npos) RETURN(name);
  size_t k = pos + len;
  while (k < copy.size() && std::strchr(" \t\n\v\f\r", copy[k])) ++k;
  RETURN(name + k);
}

char Is_Side_Label(char* str, char* opt) {
  ENTRY("Is_Side_Label");
  RETURN('u');
}

// Negative x is the right side; x of exactly zero counts as left.
char MNI_Anatomical_Side(ATLAS_COORD ac) {
  ENTRY("MNI_Anatomical_Side");
  RETURN(ac.x < 0.0f ? 'r' : 'l');
}

char Atlas_Voxel_Side(THD_3DIM_DATASET* dset, int k1d, unsigned char* lrmask) {
  ENTRY("Atlas_Voxel_Side");
  // A mask, when given, decides alone: 1 is right, 2 is left, anything else is undecided. The
  // index is not checked against the mask's length.
  if (lrmask) {
    if (lrmask[k1d] == 1) RETURN('r');
    if (lrmask[k1d] == 2) RETURN('l');
    RETURN('u');
  }
  if (!dset || !dset->daxes) {
    ERROR_message("Need an atlas dset");
    RETURN('u');
  }
  int nx = DSET_NX(dset);
  int nxy = nx * DSET_NY(dset);
  THD_ivec3 iv;
  // Splits the linear index with x running fastest. With nx 10 and ny 20, index 437 gives 437 %
  // 200 = 37, hence x 7, y 3 and z 2.
  iv.ijk[0] = (k1d % nxy) % nx;
  iv.ijk[1] = (k1d % nxy) / nx;
  iv.ijk[2] = k1d / nxy;
  THD_fvec3 mm = THD_3dind_to_3dmm(dset, iv);
  RETURN(mm.xyz[0] < 0.0f ? 'r' : 'l');
}

// Names a key without regard to side. When sides share keys, several points may match, and they
// are reduced to one common name or joined with "-AND-". Null means the key is out of range or has
// no point.
char* Atlas_Val_Key_to_Val_Name(ATLAS* atlas, int tdval) {
  ENTRY("Atlas_Val_Key_to_Val_Name");
  static char buf[600];
  buf[0] = '\0';
  if (!atlas || !atlas->adh) RETURN((char*)nullptr);
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  if (tdval > adh->max_key || tdval < adh->min_key) {
    ERROR_message("integer code %d outside [%d %d]!", tdval, adh->min_key, adh->max_key);
    RETURN((char*)nullptr);
  }
  ATLAS_POINT_LIST* apl = adh->apl2;
  if (!apl || !apl->points) {
    ERROR_message("No list for this atlas, fool!");
    RETURN((char*)nullptr);
  }
  if (!adh->lr_shared_keys) {
    ATLAS_POINT* p = nullptr;
    // Tries the point at position tdval first, which is immediate for tables ordered by key;
    // otherwise the first match in a scan wins.
    if (tdval >= 0 && tdval < apl->n_points && apl->points[tdval].val == tdval) p = apl->points + tdval;
    for (int i = 0; !p && i < apl->n_points; ++i)
      if (apl->points[i].val == tdval) p = apl->points + i;
    if (!p) RETURN((char*)nullptr);
    RETURN(Atlas_Point_Label(p));
  }
  std::vector<int> idx;
  // The cap of 32 keeps the per-name share computed below positive: (600 - 192) / 32 is 12.
  for (int i = 0; i < apl->n_points && idx.size() < 32; ++i)
    if (apl->points[i].val == tdval) idx.push_back(i);
  if (idx.empty()) RETURN((char*)nullptr);
  if (idx.size() == 1) {
    std::string lab = Atlas_Point_Label(apl->points + idx[0]);
    // NoLeftRight may write to its argument, so it works on a copy and the result is printed
    // before that copy goes away.
    std::vector<char> b(lab.begin(), lab.end());
    b.push_back('\0');
    std::snprintf(buf, sizeof buf, "%s", NoLeftRight(b.data()));
    RETURN(buf);
  }
  auto side_less = [&](int i) {
    // Clean_Atlas_Label reuses one buffer, so each name is copied out before the next is cleaned.
    std::string c = Clean_Atlas_Label(apl->points[i].name);
    std::vector<char> b(c.begin(), c.end());
    b.push_back('\0');
    return std::string(NoLeftRight(b.data()));
  };
  if (idx.size() == 2) {
    std::string a = side_less(idx[0]), b = side_less(idx[1]);
    // "Left Amygdala" and "Right Amygdala" both reduce to "Amygdala", which is returned once.
    // Differing names are joined with their side words kept.
    if (a == b) {
      std::snprintf(buf, sizeof buf, "%s", a.c_str());
    } else {
      std::string c0 = Clean_Atlas_Label(apl->points[idx[0]].name);
      std::string c1 = Clean_Atlas_Label(apl->points[idx[1]].name);
      std::snprintf(buf, sizeof buf, "%s-AND-%s", c0.c_str(), c1.c_str());
    }
    RETURN(buf);
  }
  int n = (int)idx.size();
  // Shares the buffer equally. Three names give (600 - 18) / 3 = 194, so each piece has at most
  // 193 characters, separator included, and the total of 579 fits.
  int size = (600 - 6 * n) / n;
  std::string r = std::string(Clean_Atlas_Label(apl->points[idx[0]].name)).substr(0, size - 1);
  for (int k = 1; k < n; ++k) {
    std::string piece = "-AND-" + std::string(Clean_Atlas_Label(apl->points[idx[k]].name));
    r += piece.substr(0, size - 1);
  }
  std::snprintf(buf, sizeof buf, "%s", r.c_str());
  RETURN(buf);
}

// With shared keys the stored side word says nothing about the voxel, so the sign of *lr chooses
// it: "Left Amygdala" with *lr at -20 gives "Right Amygdala". Without lr, or with separate keys,
// the point's label is returned as it stands.
char* Atlas_Key_Side_Name(ATLAS* atlas, int key, float* lr) {
  if (!atlas || !atlas->adh || key == 0) return nullptr;
  ATLAS_POINT_LIST* apl = atlas->adh->apl2;
  if (!apl || apl->n_points <= 0) return nullptr;
  ATLAS_POINT* p = nullptr;
  for (int i = 0; !p && i < apl->n_points; ++i)
    if (apl->points[i].val == key) p = apl->points + i;
  if (!p) return nullptr;
  if (!lr || !atlas->adh->lr_shared_keys) return Atlas_Point_Label(p);
  static char nm[ATLAS_CMAX];
  // A copy keeps NoLeftRight from touching the atlas's own name.
  std::snprintf(nm, sizeof nm, "%s", p->name);
  return AddLeftRight(NoLeftRight(nm), *lr < 0.0f ? 'R' : 'L');
}

char* Atlas_Closest_Name(const char* target, ATLAS_LIST* atlas_list) {
  static char buf[128];
  if (!target || !atlas_list || atlas_list->natlases <= 0) return nullptr;
  int n = atlas_list->natlases;
  std::vector<char*> names(n);
  // The sort receives private copies, with an empty string for a missing name; both these and the
  // returned strings are freed below, after the first result is saved.
  for (int i = 0; i < n; ++i) names[i] = strdup(atlas_list->atlas[i].atlas_name ? atlas_list->atlas[i].atlas_name : "");
  char** ranked = approx_str_sort(names.data(), n, target, 1, nullptr, 1, nullptr, nullptr);
  char* out = nullptr;
  if (ranked && ranked[0]) {
    std::snprintf(buf, sizeof buf, "%.123s", ranked[0]);
    out = buf;
  }
  for (int i = 0; ranked && i < n; ++i) std::free(ranked[i]);
  std::free(ranked);
  for (char* s : names) std::free(s);
  return out;
}

char* prob_atlas_sb_to_label(ATLAS* atlas, int sb, int* key) {
  ENTRY("prob_atlas_sb_to_label");
  // Set before any check, so -1 tells the caller that no point matched.
  if (key) *key = -1;
  if (!atlas || !atlas->adh || !atlas->adh->apl2) {
    ERROR_message("Have no apl2");
    RETURN((char*)nullptr);
  }
  ATLAS_DSET_HOLDER* adh = atlas->adh;
  THD_3DIM_DATASET* ds = adh->dset;
  if (!ds || !ds->dblk || sb < 0 || sb >= ds->dblk->nvals || !ds->dblk->brick_lab) RETURN((char*)nullptr);
  const char* lab = ds->dblk->brick_lab[sb] ? ds->dblk->brick_lab[sb] : "";
  if ((int)std::strlen(lab) > adh->label_len_max)
    ERROR_message("Dset labels too long! Max allowed is %d, proceeding...", adh->label_len_max);
  if (atlas_debug_level() > 1) INFO_message("Trying to find a match for sub-brick label in atlas point list %s\n", lab);
  ATLAS_POINT* hit = nullptr;
  for (int i = 0; i < adh->apl2->n_points; ++i) {
    ATLAS_POINT* p = adh->apl2->points + i;
    if (atlas_debug_level() > 1) INFO_message("struct %d has label %s", i, p->sb_label);
    // The match is exact, including case and trailing characters.
    if (std::strcmp(p->sb_label, lab) == 0) {
      if (key) *key = p->val;
      hit = p;
      if (atlas_debug_level() > 1) INFO_message(" Matched %s with %s\n", lab, p->sb_label);
      break;
    }
  }
  // A matched point with a negative value still reports it through key, but returns no name.
  if (hit && hit->val >= 0) RETURN(hit->name);
  RETURN((char*)nullptr);
}

namespace {

// The value of one voxel and the sub-brick scale factor; false for an
// unsupported datum or a voxel outside the grid.
bool voxel_value(ATLAS* atlas, int sb, int vox, double* v, float* fac, int* kind) {
  *kind = -1;
  if (!atlas || !atlas->adh || !atlas->adh->dset) return false;
  THD_3DIM_DATASET* ds = atlas->adh->dset;
  if (!ds->dblk || sb < 0 || sb >= ds->dblk->nvals || vox < 0 || vox >= DSET_NVOX(ds)) return false;
  MRI_IMAGE* im = DSET_BRICK(ds, sb);
  *kind = im ? im->kind : -1;
  *fac = ds->dblk->brick_fac ? ds->dblk->brick_fac[sb] : 0.0f;
  // The kind is already set here, so the callers' error message can name the datum type when the
  // brick has no data.
  void* p = im ? mri_data_pointer(im) : nullptr;
  if (!p) return false;
  switch (im->kind) {
    case MRI_byte: *v = ((unsigned char*)p)[vox]; return true;
    case MRI_short: *v = ((short*)p)[vox]; return true;
    case MRI_float: *v = ((float*)p)[vox]; return true;
    default: return false;
  }
}

}  // namespace

// Byte and short values come back as stored, ignoring the scale factor, because they serve as
// keys. Floats are scaled and truncated toward zero. A failure gives -1.
int Atlas_Voxel_Ival(ATLAS* atlas, int sb, int vox) {
  double v = 0;
  float fac = 0;
  int kind = -1;
  if (!voxel_value(atlas, sb, vox, &v, &fac, &kind)) {
    ERROR_message("Bad Atlas dset brick type %d\n", kind);
    return -1;
  }
  if (kind == MRI_float) return (int)(v * (fac == 0.0f ? 1.0f : fac));
  return (int)v;
}

// Applies the factor to every datum type: a stored 50 with factor 0.01 gives 0.5. Factors 0 and 1
// both mean unscaled. The failure value 0 cannot be told from a real zero.
float Atlas_Voxel_Fval(ATLAS* atlas, int sb, int vox) {
  double v = 0;
  float fac = 0;
  int kind = -1;
  if (!voxel_value(atlas, sb, vox, &v, &fac, &kind)) {
    ERROR_message("Bad Atlas dset brick type %d\n", kind);
    return 0.0f;
  }
  float f = (float)v;
  if (fac != 0.0f && fac != 1.0f) f *= fac;
  return f;
}

char** atlas_point_coord_labels(const char* atname, int flip) {
  ATLAS_POINT_LIST* apl = atlas_point_list(atname);
  if (!apl) {
    if (atlas_debug_level()) ERROR_message("Failed getting atlas point list for %s", atname ? atname : "NULL");
    return nullptr;
  }
  // One string per point in list order; the caller frees each string and the array. An entry is
  // null if its allocation failed.
  char** out = (char**)std::calloc(apl->n_points > 0 ? apl->n_points : 1, sizeof(char*));
  if (!out) return nullptr;
  // Flipping negates x and y but not z, so (-20, 5, -12) prints as 20, -5, -12.
  float sg = flip ? -1.0f : 1.0f;
  for (int i = 0; i < apl->n_points; ++i) {
    ATLAS_POINT* p = apl->points + i;
    out[i] = (char*)std::calloc(128, 1);
    if (out[i])
      std::snprintf(out[i], 128, "%.112s [%3.0f,%3.0f,%3.0f]", Atlas_Point_Label(p), sg * p->cog_x, sg * p->cog_y,
                    p->cog_z);
  }
  return out;
}

int atlas_points_have_gyoar(ATLAS_POINT* apl, int n_points) {
  if (!apl || n_points <= 0) return 0;
  for (int i = 0; i < n_points; ++i)
    if (apl[i].gyoar) return 1;
  return 0;
}

// Measures bytes of the label as currently displayed, so a width taken before set_Atlas_Name_Type
// may not fit afterwards.
int max_atlas_point_label_width(ATLAS_POINT* apl, int n_points) {
  if (!apl || n_points <= 0) return 0;
  int w = 0;
  for (int i = 0; i < n_points; ++i) {
    int n = (int)std::strlen(Atlas_Point_Label(apl + i));
    if (n > w) w = n;
  }
  return w;
}
