/*
 * Saves and loads drawn ROIs in a markup form and in a plain column form. Both writers build the
 * whole content in memory and then hand PLIV_write_replacing a callback that puts it on disk. The
 * markup reader works in stages: it gathers the acceptable elements, converts them all to ROIs,
 * and only then deletes the registered ROIs they replace. The column reader checks a numeric table
 * and leaves the grouping into ROIs to PLIV_MultiColumnsToDrawnROI. When reading markup for
 * display, questions about duplicates and parents go to the viewer's services, and RoiFileRead
 * keeps answers meant for the rest of the file.
 */
#include "surface/formats/drawn_roi_files.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_strings.h"
#include "runtime/prefilter.h"
#include "surface/colour/roi_table_columns.h"
#include "surface/formats/drawn_roi_1d_form.h"
#include "surface/formats/drawn_roi_markup_form.h"
#include "surface/formats/format_upcalls.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/object_registry.h"

namespace {

// Copies the returned text into a string so that callers have nothing to free; a null result
// becomes an empty name.
std::string with_extension(const char *name, const char *ext) {
  char *s = PLIV_Extension(name, ext, 0);
  std::string out = s ? s : "";
  free(s);
  return out;
}

// Writes all of data to the file tmp; false on any failure.
bool write_bytes(const std::string &tmp, const char *data, size_t n) {
  FILE *fp = fopen(tmp.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = fwrite(data, 1, n, fp) == n;
  // The close is tested first so that the file is closed even after a short write, and because
  // buffered data may fail to reach the disk only at this point.
  return (fclose(fp) == 0) && ok;
}

// True when fname exists, may not be replaced without asking and the user
// (through the viewer's question, when a viewer runs) says to replace it.
// Without a viewer nobody answers and the file is kept.
bool replacing_asked(const std::string &fname) {
  // False does not forbid the write; it says only that the user gave no leave. A free name or a
  // standing permission to overwrite therefore returns early, without a needless question.
  if (!PLIV_output_name_taken(fname.c_str()) || THD_overwrite_allowed()) return false;
  const std::string q = "File " + fname + " exists.\nOverwrite it?";
  return PLIV_format_upcalls().ask_yes_no(q.c_str(), 0) == 1;
}

// The markup writer stores "~" for a null text, so "~" is read back as an absent attribute. The
// result points into the element and must not be used after the element is freed.
const char *attr(const NI_element *nel, const char *name) {
  const char *v = NI_get_attribute(nel, name);
  if (v == nullptr || strcmp(v, "~") == 0) return nullptr;
  return v;
}

// Moves the first present alias to `name` when `name` is absent.
void apply_alias(NI_element *nel, const char *name, const char *alias1, const char *alias2, bool make_new) {
  if (attr(nel, name)) return;
  const char *v = attr(nel, alias1);
  if (v == nullptr) v = attr(nel, alias2);
  if (v) {
    // The value belongs to the same element that is about to be changed, so a private copy is
    // passed on.
    const std::string keep = v;
    NI_set_attribute(nel, name, keep.c_str());
  } else if (make_new) {
    char *id = UNIQ_idcode();
    NI_set_attribute(nel, name, id);
    free(id);
  }
}

// A colour text through the number reader: three numbers with alpha 1,
// the fourth taken as alpha when the text holds exactly four.  Returns how
// many numbers the text holds (under 3: not a colour).
int read_colour(const char *text, float c[4]) {
  c[3] = 1.0f;
  if (text == nullptr) return 0;
  std::string copy = text;  // the reader cleans its text in place
  // The call stores at most three numbers but returns how many the text holds, which is how a
  // fourth one is noticed. "1 0 0" gives 3 and keeps alpha 1; "1 0 0 0.5" gives 4 and is read
  // again with room for alpha. With five or more numbers the first three are used and alpha stays
  // 1.
  const int n = PLIV_StringToNum(copy.data(), c, 3, 1);
  if (n == 4) {
    copy = text;
    (void)PLIV_StringToNum(copy.data(), c, 4, 1);
  }
  return n;
}

// Reads through a double so that the range can be checked before the cast, which would be
// undefined for a value that does not fit an int. Fractions are cut off: "2.9" gives 2. An absent,
// non-numeric, infinite or too large value, such as "3000000000", gives 0, so callers cannot tell
// these from a real 0.
int attr_int(const NI_element *nel, const char *name) {
  const char *v = attr(nel, name);
  if (v == nullptr) return 0;
  const double d = strtod(v, nullptr);
  if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) return 0;
  return static_cast<int>(d);
}

// The copy is the caller's to free and outlives the element; an absent attribute or "~" gives
// null.
char *attr_copy(const NI_element *nel, const char *name) {
  const char *v = attr(nel, name);
  return v ? strdup(v) : nullptr;
}

void free_elements(std::vector<NI_element *> &kept) {
  for (NI_element *e : kept) NI_free_element(e);
  // Emptying the list makes a second call harmless, which the failure path of
  // PLIV_OpenDrawnROI_ZARL relies on after its elements are already released.
  kept.clear();
}

}  // namespace

// Writes every ROI as one element into an in-memory stream and touches the disk only when all of
// them have succeeded. Any bad ROI thus ends the call with the existing file unchanged. Each error
// path inside the loop has to close the stream and free whatever the current round still holds.
bool PLIV_Write_DrawnROI_ZARL(PLIV_DrawnROI **ROIv, int N_ROI, const char *filename, int Format) {
  static const char FuncName[] = {"PLIV_Write_DrawnROI_ZARL"};
  if (Format != 1 && Format != 2) {
    PLIV_SL_Err("Wrong format");
    return false;
  }
  const int code = PLIV_ZARL_ROI_DatumCode();
  if (code < 0) {
    PLIV_SL_Err("Bad zarl type code");
    return false;
  }
  if (filename == nullptr || *filename == '\0') {
    PLIV_SL_Err("Invalid filename");
    return false;
  }
  // The length is measured before the extension is added.
  if (strlen(filename) >= 480) {
    PLIV_SLP_Err("Give me a break, what kind of a filename is this ?");
    return false;
  }
  if (N_ROI > 0 && ROIv == nullptr) {
    PLIV_SL_Err("NULL ROI!");
    return false;
  }
  const std::string fname = with_extension(filename, ".zarl.roi");
  NI_stream ns = NI_stream_open("str:", "w");
  if (ns == nullptr) {
    PLIV_SL_Err("Failed to open stream for %s", fname.c_str());
    return false;
  }
  const int mode = Format == 1 ? (NI_TEXT_MODE | NI_HEADERSHARP_FLAG) : NI_BINARY_MODE;
  for (int i = 0; i < N_ROI; ++i) {
    if (ROIv[i] == nullptr) {
      PLIV_SL_Err("NULL ROI!");
      NI_stream_close(ns);
      return false;
    }
    PLIV_ZARL_DRAWN_ROI *z = PLIV_DrawnROI_to_ZARLDrawnROI(ROIv[i]);
    if (z == nullptr) {
      PLIV_SL_Err("NULL zarl_ROI!");
      NI_stream_close(ns);
      return false;
    }
    if (z->N_ROI_datum == 0) {
      // An element without rows would end the reading of the file there.
      PLIV_SL_Err("ROI %s has no strokes; not written to %s", z->idcode_str ? z->idcode_str : "", fname.c_str());
      PLIV_Free_ZARLDrawnROI(z);
      NI_stream_close(ns);
      return false;
    }
    NI_element *nel = NI_new_data_element("Node_ROI", z->N_ROI_datum);
    NI_add_column(nel, code, z->ROI_datum);
    auto text = [](const char *s) { return s ? s : "~"; };
    // Large enough for the four-number colour texts below: the longest float takes 47 characters
    // under %f (sign, 39 digits, point, 6 decimals), so four with three spaces and the end mark
    // need 192.
    char buf[200];
    NI_set_attribute(nel, "self_idcode", text(z->idcode_str));
    NI_set_attribute(nel, "domain_parent_idcode", text(z->Parent_idcode_str));
    NI_set_attribute(nel, "Parent_side", PLIV_ROI_SideName(z->Parent_side));
    NI_set_attribute(nel, "Label", text(z->Label));
    snprintf(buf, sizeof buf, "%d", z->iLabel);
    NI_set_attribute(nel, "iLabel", buf);
    snprintf(buf, sizeof buf, "%d", z->Type);
    NI_set_attribute(nel, "Type", buf);
    NI_set_attribute(nel, "ColPlaneName", text(z->ColPlaneName));
    snprintf(buf, sizeof buf, "%f %f %f %f", z->FillColor[0], z->FillColor[1], z->FillColor[2], z->FillColor[3]);
    NI_set_attribute(nel, "FillColor", buf);
    snprintf(buf, sizeof buf, "%f %f %f %f", z->EdgeColor[0], z->EdgeColor[1], z->EdgeColor[2], z->EdgeColor[3]);
    NI_set_attribute(nel, "EdgeColor", buf);
    snprintf(buf, sizeof buf, "%d", z->EdgeThickness);
    NI_set_attribute(nel, "EdgeThickness", buf);
    const int wrote = NI_write_element(ns, nel, mode);
    // Element and markup form are both released before the result is tested, which leaves only the
    // stream to close on failure.
    NI_free_element(nel);
    PLIV_Free_ZARLDrawnROI(z);
    if (wrote < 0) {
      PLIV_SL_Err("Badness, failed to write nel");
      NI_stream_close(ns);
      return false;
    }
  }
  // The data stay inside the stream's buffer, so the stream may be closed only after the callback
  // below has written them out.
  const char *data = NI_stream_getbuf(ns);
  const size_t nbytes = data ? static_cast<size_t>(ns->nbuf) : 0;
  const bool ok = PLIV_write_replacing(
      fname, ".zarl.roi", FuncName,
      [&](const std::string &tmp) {
        if (write_bytes(tmp, data ? data : "", nbytes)) return true;
        PLIV_SL_Err("Failed to write %s", fname.c_str());
        return false;
      },
      replacing_asked(fname));
  NI_stream_close(ns);
  return ok;
}

// Gathers the blocks of all ROIs in one string before anything is written, so a null ROI late in
// the array leaves no partial file. The header lines start with # and count as comments in a 1D
// file, which leaves a two-column table of node and label for PLIV_OpenDrawnROI_1D.
bool PLIV_Write_DrawnROI_1D(PLIV_DrawnROI **ROIv, int N_ROI, const char *filename) {
  static const char FuncName[] = {"PLIV_Write_DrawnROI_1D"};
  if (filename == nullptr || *filename == '\0') {
    PLIV_SL_Err("Invalid filename");
    return false;
  }
  const std::string fname = with_extension(filename, ".1D.roi");
  std::string out;
  char line[128];
  for (int i = 0; i < N_ROI; ++i) {
    // A null array is an error only when there is an ROI to fetch from it.
    if (ROIv == nullptr || ROIv[i] == nullptr) {
      PLIV_SL_Err("NULL ROI!");
      return false;
    }
    PLIV_1D_DRAWN_ROI *f = PLIV_DrawnROI_to_1DDrawROI(ROIv[i]);
    if (f == nullptr) {
      PLIV_SL_Err("NULL zarl_ROI!");
      return false;
    }
    auto text = [](const char *s) { return std::string(s ? s : ""); };
    out += "# Node_ROI\n";
    out += "#  ni_type = \"PLIV_1D_ROI_DATUMorint,int?\"\n";
    out += "#  ni_dimen = \"" + std::to_string(f->N) + "\"\n";
    out += "#  ni_datasize = \"???\"\n";
    out += "#  idcode_str = \"" + text(f->idcode_str) + "\"\n";
    out += "#  Parent_idcode_str = \"" + text(f->Parent_idcode_str) + "\"\n";
    out += "#  Parent_side = \"" + std::string(PLIV_ROI_SideName(f->Parent_side)) + "\"\n";
    out += "#  Label = \"" + text(f->Label) + "\"\n";
    out += "# >\n";
    // An ROI without nodes still gets its header and end line, with ni_dimen 0 and no rows between
    // them.
    for (int r = 0; r < f->N; ++r) {
      snprintf(line, sizeof line, " %d %d\n", f->iNode[r], f->iLabel[r]);
      out += line;
    }
    out += "# </Node_ROI>\n\n";
    PLIV_Free_1DDrawROI(f);
  }
  return PLIV_write_replacing(
      fname, ".1D.roi", FuncName,
      [&](const std::string &tmp) {
        if (write_bytes(tmp, out.data(), out.size())) return true;
        PLIV_SL_Err("Failed to open file for writing.");
        return false;
      },
      replacing_asked(fname));
}

namespace {

// What reading an ROI file's elements gathers, with the answers the user
// gave on the way.
struct RoiFileRead {
  // The elements here are owned by this list until free_elements releases them.
  std::vector<NI_element *> kept;
  // At most one of the two answers for all can be set, since no further question is asked once
  // either is. The third flag limits the adoption notice to one per file.
  bool yes_to_all = false, no_to_all = false, adoption_warned = false;
  // Counts everything taken from the stream, also what is later skipped, so that an empty file can
  // be told from one whose elements were all left out.
  int n_read = 0;
};

// Skip drops one element and reading goes on; fail gives up the whole file.
enum class ElementVerdict { keep, skip, fail };

// Whether the file's copy of a registered ROI is to replace it: the user is
// asked, unless an answer for all was given before. A copy that is not
// kept is counted and its label listed.
ElementVerdict duplicate_verdict(RoiFileRead &R, const NI_element *nel) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  // The caller has already filled in self_idcode from an older name or with a new code, so the
  // lookup has an identifier to work with.
  const char *id = attr(nel, "self_idcode");
  if (!PLIV_format_upcalls().drawn_roi_display.is_registered(id)) return ElementVerdict::keep;
  bool keep = R.yes_to_all;
  if (R.no_to_all) {
    keep = false;
  } else if (!R.yes_to_all) {
    const char *lab = attr(nel, "Label");
    char q[600];
    // A long label is cut to fit the buffer, which affects only the question shown.
    snprintf(q, sizeof q, "Found duplicate ROIs.\nReplace ROI %s (%s) by\nversion in file ?", lab ? lab : "", id);
    const int ans = PLIV_format_upcalls().drawn_roi_display.ask_replace(q);
    switch (ans) {
      case 1: keep = true; break;
      case 2: keep = false; break;
      // Answers 5 and 6 also settle this element, besides all later duplicates in the file.
      case 5: keep = R.yes_to_all = true; break;
      case 6: keep = false, R.no_to_all = true; break;
      default: PLIV_SLP_Crit("Don't know what to do with this button."); return ElementVerdict::fail;
    }
  }
  if (!keep) return ElementVerdict::skip;
  return ElementVerdict::keep;
}

// An element whose parent surface is not loaded takes the adoptive parent
// of its side; false, after a message, when there is none.
bool adopt_parent(RoiFileRead &R, NI_element *nel, const char *filename, PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  const char *pid = attr(nel, "domain_parent_idcode");
  // Without an object list no parent counts as loaded, so the ROI then needs an adoptive one.
  const bool loaded = pid && dov && PLIV_object_registry().find_surface(dov, N_dov, pid) != nullptr;
  if (loaded) return true;
  if (!R.adoption_warned) {
    fprintf(stderr,
            "ROI's parent surface not loaded, or ROI is\nunparented. Looking for adoptive parents...\n"
            "(Message muted for remainder of ROIs in:\n %s )\n",
            filename);
    R.adoption_warned = true;
  }
  const int side = PLIV_ROI_SideCode(attr(nel, "Parent_side"));
  const char *adopt = PLIV_format_upcalls().drawn_roi_display.adoptive_parent(side);
  if (adopt == nullptr) {
    fprintf(stderr,
            "--     Error %s (%s:%d):\nCan't find adoptive surface\nTry selecting adoptive surface before\n"
            "opening ROI\n",
            FuncName, PLIV_source_file_name(__FILE__), __LINE__);
    return false;
  }
  // The new parent is stored in the element itself, so roi_of_element later looks up the adoptive
  // surface and checks the nodes against that one.
  NI_set_attribute(nel, "domain_parent_idcode", adopt);
  return true;
}

// The file's "Node_ROI" elements, those kept for display in R.kept; false
// after a message, with every element freed and the stream closed.
bool read_roi_elements(NI_stream ns, RoiFileRead &R, const char *filename, int code, bool ForDisplay, PLIV_DO *dov,
                       int N_dov) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  // Takes the element that is not yet in the kept list, or null when it is already freed. It also
  // closes the stream, so the caller must not close it again after a false result; after true the
  // closing is the caller's task.
  auto fail = [&](NI_element *nel) {
    if (nel) NI_free_element(nel);
    free_elements(R.kept);
    NI_stream_close(ns);
    return false;
  };
  for (;;) {
    void *nini = NI_read_element(ns, 1);
    if (nini == nullptr) break;
    ++R.n_read;
    // Checked before the cast, because the fields used below belong to a data element and not to a
    // group.
    if (NI_element_type(nini) != 17) {
      PLIV_SLP_Err("File %s holds a markup group, not \"Node_ROI\" elements.", filename);
      NI_free_element(nini);
      return fail(nullptr);
    }
    auto *nel = static_cast<NI_element *>(nini);
    // An element without columns ends the reading. As the first one it is an error; after others
    // it counts as the end of the file and the elements kept so far are used.
    if (nel->vec_num == 0) {
      NI_free_element(nel);
      if (R.n_read == 1) {
        PLIV_SL_Err("Found no elements in file!\n(%s)", filename);
        return fail(nullptr);
      }
      break;
    }
    if (nel->name == nullptr || strcmp(nel->name, "Node_ROI") != 0) {
      PLIV_SLP_Err("ni element not of the \nNode ROI variety.\nElement discarded.\n(file %s)", filename);
      return fail(nel);
    }
    // The rows are later cast to PLIV_ZARL_ROI_DATUM, so a column of another type must not get
    // through. The first column exists here because vec_num was found to be nonzero.
    if (nel->vec_type[0] != code) {
      PLIV_SLP_Err("Datum type mismatch.\n(file %s)", filename);
      return fail(nel);
    }
    // Has to run before the duplicate check, which looks the ROI up by this attribute. An element
    // with none of the three names gets a fresh identifier.
    apply_alias(nel, "self_idcode", "idcode_str", "Object_ID", true);
    if (ForDisplay) {
      const ElementVerdict v = duplicate_verdict(R, nel);
      if (v == ElementVerdict::fail) return fail(nel);
      if (v == ElementVerdict::skip) {
        NI_free_element(nel);
        continue;
      }
    }
    // No identifier is invented for a missing parent. For display the element may still be
    // adopted; otherwise roi_of_element refuses it, and with it the whole file.
    apply_alias(nel, "domain_parent_idcode", "Parent_idcode_str", "Parent_ID", false);
    // An ROI that finds no parent is dropped alone, and the elements after it are still read.
    if (ForDisplay && !adopt_parent(R, nel, filename, dov, N_dov)) {
      NI_free_element(nel);
      continue;
    }
    R.kept.push_back(nel);
  }
  return true;
}

// The strokes of an element copied into z, each node checked against the
// parent surface when it is loaded; false after a message.
bool copy_strokes(PLIV_ZARL_DRAWN_ROI *z, const NI_element *nel, const PLIV_SurfaceObject *parent,
                  const char *filename) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  const int nrow = nel->vec_len;
  const auto *rows = static_cast<const PLIV_ZARL_ROI_DATUM *>(nel->vec[0]);
  // Zeroed rows keep every path pointer null until it is filled, so the caller can free a
  // half-copied form after a failure.
  z->ROI_datum = nrow > 0 ? static_cast<PLIV_ZARL_ROI_DATUM *>(calloc(nrow, sizeof(PLIV_ZARL_ROI_DATUM))) : nullptr;
  z->N_ROI_datum = nrow > 0 ? nrow : 0;
  if (nrow > 0 && (z->ROI_datum == nullptr || rows == nullptr)) {
    PLIV_SLP_Crit("Failed to allocate");
    return false;
  }
  for (int r = 0; r < nrow; ++r) {
    const PLIV_ZARL_ROI_DATUM &src = rows[r];
    PLIV_ZARL_ROI_DATUM &dst = z->ROI_datum[r];
    // The count comes from the file, so it is checked against the path pointer before the loop and
    // the copy below depend on it.
    if (src.N_n < 0 || (src.N_n > 0 && src.nPath == nullptr)) {
      PLIV_SLP_Err("Stroke %d of ROI %s in file %s has a bad node count %d.", r, z->idcode_str, filename, src.N_n);
      return false;
    }
    for (int k = 0; k < src.N_n; ++k) {
      // With a parent of 100 nodes, 99 passes and 100 is refused. Without a loaded parent only
      // negative indices can be caught.
      if (src.nPath[k] < 0 || (parent && src.nPath[k] >= parent->N_Node)) {
        PLIV_SLP_Err("Node index %d of ROI %s in file %s is outside the surface (%d nodes).", src.nPath[k],
                     z->idcode_str, filename, parent ? parent->N_Node : 0);
        return false;
      }
    }
    dst.action = src.action;
    dst.Type = src.Type;
    dst.N_n = src.N_n;
    if (src.N_n > 0) {
      dst.nPath = static_cast<int *>(malloc(sizeof(int) * src.N_n));
      if (dst.nPath == nullptr) {
        PLIV_SLP_Crit("Failed to allocate");
        return false;
      }
      // The path gets its own memory because the element's rows are freed separately from z.
      memcpy(dst.nPath, src.nPath, sizeof(int) * src.N_n);
    }
  }
  return true;
}

// The ROI of one kept element, or null after a message.
PLIV_DrawnROI *roi_of_element(const NI_element *nel, const char *filename, bool ForDisplay, PLIV_DO *dov, int N_dov) {
  // Fills a zeroed markup form from the attributes and strokes, then lets
  // PLIV_ZARLDrawnROI_to_DrawnROI build the ROI from it. Each failure frees the form, whatever
  // part of it is filled. A null result makes the caller give up the whole file.
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  const char *pid = attr(nel, "domain_parent_idcode");
  const PLIV_SurfaceObject *parent =
      (pid && dov) ? PLIV_object_registry().find_surface(dov, N_dov, pid) : nullptr;
  if (pid == nullptr) {
    PLIV_SLP_Err("ROI %s in file %s has no parent surface.", attr(nel, "self_idcode"), filename);
    return nullptr;
  }
  PLIV_ZARL_DRAWN_ROI *z = static_cast<PLIV_ZARL_DRAWN_ROI *>(calloc(1, sizeof(PLIV_ZARL_DRAWN_ROI)));
  if (z == nullptr) {
    PLIV_SLP_Crit("Failed to allocate");
    return nullptr;
  }
  z->Type = attr_int(nel, "Type");
  z->idcode_str = attr_copy(nel, "self_idcode");
  z->Parent_idcode_str = attr_copy(nel, "domain_parent_idcode");
  z->Label = attr_copy(nel, "Label");
  z->ColPlaneName = attr_copy(nel, "ColPlaneName");
  z->iLabel = attr_int(nel, "iLabel");
  z->EdgeThickness = attr_int(nel, "EdgeThickness");
  // Three numbers are enough, with alpha then 1; a missing colour counts as zero numbers and fails
  // too.
  if (read_colour(attr(nel, "FillColor"), z->FillColor) < 3) {
    PLIV_SLP_Err("Failed in reading FillColor.\n(file %s)", filename);
    PLIV_Free_ZARLDrawnROI(z);
    return nullptr;
  }
  if (read_colour(attr(nel, "EdgeColor"), z->EdgeColor) < 3) {
    PLIV_SLP_Err("Failed in reading EdgeColor.\n(file %s)", filename);
    PLIV_Free_ZARLDrawnROI(z);
    return nullptr;
  }
  if (!copy_strokes(z, nel, parent, filename)) {
    PLIV_Free_ZARLDrawnROI(z);
    return nullptr;
  }
  PLIV_DrawnROI *roi = PLIV_ZARLDrawnROI_to_DrawnROI(z, ForDisplay, dov, N_dov);
  PLIV_Free_ZARLDrawnROI(z);
  // The side is set to 0 whatever the element says; its Parent_side attribute serves only the
  // search for an adoptive parent.
  if (roi != nullptr) roi->Parent_side = 0;
  return roi;
}

// The copies replace registered ROIs of their identifier (the user agreed
// when reading); a copy whose original cannot be removed is dropped, so
// that neither is lost and no identifier is registered twice.
void replace_registered(std::vector<PLIV_DrawnROI *> &out, bool ForDisplay, const char *filename) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  std::vector<PLIV_DrawnROI *> ready;
  for (PLIV_DrawnROI *roi : out) {
    const auto &disp = PLIV_format_upcalls().drawn_roi_display;
    // The order of the tests matters: deletion is tried only for display and only for an
    // identifier that is registered. ROIs read for other uses pass through unchanged.
    if (ForDisplay && disp.is_registered(roi->idcode_str) && !disp.delete_roi(roi->idcode_str)) {
      PLIV_SLP_Err("Failed to delete ROI %s; its copy in %s is not loaded.", roi->Label ? roi->Label : roi->idcode_str,
                   filename);
      PLIV_freeDrawnROI(roi);
      continue;
    }
    ready.push_back(roi);
  }
  // Dropped copies were freed in the loop, so the caller's list must end up without their
  // pointers.
  out.swap(ready);
}

}  // namespace

PLIV_DrawnROI **PLIV_OpenDrawnROI_ZARL(const char *filename, int *N_ROI, bool ForDisplay, PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_ZARL"};
  if (N_ROI == nullptr) return nullptr;
  *N_ROI = 0;
  const int code = PLIV_ZARL_ROI_DatumCode();
  if (code < 0) {
    PLIV_SL_Err("Bad zarl type code");
    return nullptr;
  }
  if (filename == nullptr || !THD_is_file(filename)) {
    PLIV_SL_Err("Can't open ROI file %s", filename ? filename : "(null)");
    return nullptr;
  }
  // The prefix takes 5 of the 255 characters allowed, so a path of 250 is still opened while one
  // of 251 gets the same message as a file that cannot be opened.
  const std::string sname = std::string("file:") + filename;
  NI_stream ns = sname.size() <= 255 ? NI_stream_open(sname.c_str(), "r") : nullptr;
  if (ns == nullptr) {
    PLIV_SL_Err("Can't open ROI file %s", filename);
    return nullptr;
  }
  RoiFileRead R;
  // On failure the helper has already freed its elements and closed the stream.
  if (!read_roi_elements(ns, R, filename, code, ForDisplay, dov, N_dov)) return nullptr;
  NI_stream_close(ns);
  if (R.n_read == 0) {
    PLIV_SL_Err("Found no elements in file!\n(%s)", filename);
    return nullptr;
  }
  if (R.kept.empty()) return nullptr;  // every element skipped: no result, count 0

  // Every element is checked and converted before any registered ROI is
  // replaced, so that a bad element later in the file leaves the loaded
  // ROIs as they were.
  std::vector<PLIV_DrawnROI *> out;
  // Frees the ROIs converted so far and the elements, so a failure at any ROI hands nothing to the
  // caller.
  auto fail_convert = [&]() -> PLIV_DrawnROI ** {
    for (PLIV_DrawnROI *r : out) PLIV_freeDrawnROI(r);
    free_elements(R.kept);
    return nullptr;
  };
  for (NI_element *nel : R.kept) {
    PLIV_DrawnROI *roi = roi_of_element(nel, filename, ForDisplay, dov, N_dov);
    if (roi == nullptr) return fail_convert();
    out.push_back(roi);
  }
  // The ROIs carry on without the elements, which are released before any registered ROI is
  // touched.
  free_elements(R.kept);
  replace_registered(out, ForDisplay, filename);
  auto **arr = static_cast<PLIV_DrawnROI **>(malloc(sizeof(PLIV_DrawnROI *) * out.size()));
  if (arr == nullptr) {
    PLIV_SLP_Crit("Failed to allocate");
    return fail_convert();
  }
  for (size_t i = 0; i < out.size(); ++i) arr[i] = out[i];
  *N_ROI = static_cast<int>(out.size());
  return arr;
}

// Reads the table as floats, checks each value, and copies the columns into vectors so that the
// image can be freed before the ROIs are built. Each failure on the way frees the image and leaves
// the count at 0.
PLIV_DrawnROI **PLIV_OpenDrawnROI_1D(const char *filename, const char *Parent_idcode_str, int *N_ROI, bool ForDisplay,
                                     PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_OpenDrawnROI_1D"};
  if (N_ROI == nullptr) return nullptr;
  *N_ROI = 0;
  MRI_IMAGE *im = filename ? mri_read_1D(filename) : nullptr;
  if (im == nullptr) {
    PLIV_SLP_Err("Failed to read 1D file %s", filename ? filename : "(null)");
    return nullptr;
  }
  const int nrow = im->nx, ncol = im->ny;  // x over rows, y over columns
  if (nrow <= 0 || ncol <= 0) {
    PLIV_SL_Err("Empty file %s", filename);
    mri_free(im);
    return nullptr;
  }
  if (ncol != 1 && ncol != 2 && ncol != 4 && ncol != 5) {
    PLIV_SL_Err("File must have\n 1,2,4 or 5 columns.\n(%s has %d)", filename, ncol);
    mri_free(im);
    return nullptr;
  }
  const float *v = MRI_FLOAT_PTR(im);
  const PLIV_SurfaceObject *parent =
      (Parent_idcode_str && dov) ? PLIV_object_registry().find_surface(dov, N_dov, Parent_idcode_str) : nullptr;
  std::vector<std::vector<float>> cols(ncol, std::vector<float>(nrow));
  for (int r = 0; r < nrow; ++r) {
    for (int c = 0; c < ncol; ++c) {
      // The values lie column after column: with 100 rows, row 3 of column 2 is at 3 + 2 * 100 =
      // 203.
      const float x = v[static_cast<size_t>(r) + static_cast<size_t>(c) * nrow];
      // Nodes and labels become integers, so their size is held below 2.0e9, which fits an int.
      // The second column is a label only in tables of 2 or 5 columns; with 4 it is a colour and
      // only has to be finite.
      if (!std::isfinite(x) || ((c == 0 || (c == 1 && (ncol == 2 || ncol == 5))) && std::fabs(x) >= 2.0e9f)) {
        PLIV_SL_Err("Bad value in row %d, column %d of %s", r, c, filename);
        mri_free(im);
        return nullptr;
      }
      cols[c][r] = x;
    }
    const float node = cols[0][r];
    // The comparison follows the cast, which cuts toward zero: -0.5 becomes node 0 and passes,
    // while -1 is refused. With 100 nodes, 99.5 becomes 99 and passes, and 100 does not.
    if (node <= -1.0f || (parent && static_cast<int>(node) >= parent->N_Node)) {
      PLIV_SL_Err("Node index %d in row %d of %s is outside the surface (%d nodes)", static_cast<int>(node), r,
                  filename, parent ? parent->N_Node : 0);
      mri_free(im);
      return nullptr;
    }
  }
  mri_free(im);
  // A column the table lacks is passed as null with type -1. The pointers lead into cols, which
  // lasts only until this function returns.
  auto col = [&](int c) -> const void * { return c < ncol ? cols[c].data() : nullptr; };
  auto tp = [&](int c) { return c < ncol ? 3 : -1; };
  PLIV_DrawnROI **rois =
      PLIV_MultiColumnsToDrawnROI(nrow, col(0), 3, col(1), tp(1), col(2), tp(2), col(3), tp(3), col(4), tp(4), nullptr,
                                  0, filename, Parent_idcode_str, N_ROI, ForDisplay, 0, dov, N_dov);
  // The callee was given the counter directly, so it is cleared again to keep a null result paired
  // with 0.
  if (rois == nullptr) *N_ROI = 0;
  return rois;
}
