/*
 * Saves the masks, the mask expression, the length limits and both switches as one "MaskObjects"
 * group, and loads such a group back. Saving settles the file name and asks about overwriting
 * before it gathers anything, then writes through a temporary file. Loading checks the file and
 * the group's name, then brings each mask in separately, so one bad mask does not stop the rest.
 * The saved settings are applied after the masks, and only if at least one mask came in; the table
 * refill and the redraw come last.
 */
#include "viewer/masks/multi_mask_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/text_tools.h"
#include "runtime/whole_file_read.h"
#include "surface/datasets/object_type_names.h"
#include "surface/formats/format_upcalls.h"
#include "surface/log/lists.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/objects/mask_object_markup.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_switches.h"
#include "viewer/masks/mask_table_values.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_registration.h"

namespace {

// A missing attribute reads as 0, so a switch that the file does not mention is turned off.
int attr_int(const void *el, const char *name) {
  const char *v = NI_get_attribute(el, name);
  return v ? std::atoi(v) : 0;
}

// Puts a display expression in the expression cell, translated; a text that
// does not translate leaves the cell as it was.
void set_expression_cell(const char *text) {
  static const char FuncName[] = {"PLIV_LoadMultiMasks_eng"};
  PLIV_TABLE_FIELD *TF = PLIV_MaskEvalTable();
  // The cell is updated but no redraw is requested, because the loader does one redraw at its end.
  if (!PLIV_SetMaskEvalTableValueNew(0, 1, text, 1, 0, TF ? TF->ValueUnits : 0))
    PLIV_SL_Warn("Mask expression %s of the file not accepted", text);
}

// Writes group in text form to path through a temporary beside it, moved
// into place when complete (replacing a file the user agreed to replace);
// a null group leaves the file empty.
bool write_group(const std::string &path, NI_group *group) {
  static const char FuncName[] = {"PLIV_SaveMultiMasks_eng"};
  bool opened = false;  // the stream beside the name was open: later failures are write failures
  const bool ok = PLIV_write_replacing(
      path, PLIV_MULTI_MASK_EXT, FuncName,
      [&](const std::string &tmp) {
        NI_stream ns = NI_stream_open(("file:" + tmp).c_str(), "w");
        if (ns == nullptr) return false;
        opened = true;
        // With a null group nothing is written and n stays 0, so an empty file counts as a
        // success.
        const int n = group != nullptr ? NI_write_element(ns, group, NI_TEXT_MODE) : 0;
        const bool closed = NI_stream_close(ns) >= 0;  // text lost at the close is a failed write
        return n >= 0 && closed;
      },
      true);
  if (ok) return true;
  // opened is also still false when the replacing step failed before it ever called the writer, so
  // that case gets this message too.
  if (!opened)
    PLIV_SLP_Err("Failed to open %s for writing", ("file:" + path).c_str());
  else
    PLIV_SLP_Err("Failed to write %s", path.c_str());
  return false;
}

}  // namespace

bool PLIV_SaveMultiMasks_eng(const char *fname) {
  static const char FuncName[] = {"PLIV_SaveMultiMasks_eng"};
  if (fname == nullptr) {
    PLIV_S_Err("Null data");
    return false;
  }
  char *p = PLIV_Extension(fname, PLIV_MULTI_MASK_EXT, 0);
  // The name is copied into path before the string from PLIV_Extension is freed; a null result
  // keeps the name as given.
  const std::string path = p ? p : fname;
  std::free(p);
  // Asked for any name taken (a dangling link, a file it cannot read): a readable-file test let the save replace them.
  if (THD_name_exists(path.c_str())) {
    if (PLIV_format_upcalls().ask_yes_no("Overwrite existing file?", 1) != 1) {
      PLIV_S_Note("File %s exists, user chose not to overwrite", path.c_str());
      return false;
    }
  }
  std::vector<PLIV_MaskDO *> masks;
  if (DList *list = PLIV_AssembleMasksList_inDOv(PLIVg_DOv, PLIVg_N_DOv, 0)) {
    // The list does not own the masks, so destroying it below leaves the pointers gathered here
    // valid.
    for (DListElmt *el = list->head; el != nullptr; el = el->next) masks.push_back(static_cast<PLIV_MaskDO *>(el->data));
    dlist_destroy(list);
    std::free(list);
  }
  // Covers both a null list (no mask at all) and an empty one (only the shadow mask, which is left
  // out).
  if (masks.empty()) {
    PLIV_S_Note("No masks, nothing written");
    return write_group(path, nullptr);  // the file stays empty
  }
  NI_group *group = NI_new_group_element();
  if (group == nullptr) return false;
  NI_rename_group(group, "MaskObjects");
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  const std::string expr = PLIV_GetMaskEvalExpr();
  // The expression's switch is saved only together with an expression; the length settings below
  // need only a controller.
  if (!expr.empty()) {
    NI_set_attribute(group, "MaskEval", expr.c_str());
    if (sc) NI_set_attribute(group, "UseMaskEval", std::to_string(sc->UseMaskEval).c_str());
  }
  if (sc) {
    char buf[128];
    // Limits of 0 and 100 are written as " 0.000000 100.000000", which the loader splits back into
    // two numbers.
    std::snprintf(buf, sizeof buf, " %f %f", sc->MaskLenMin, sc->MaskLenMax);
    NI_set_attribute(group, "TractLength", buf);
    NI_set_attribute(group, "UseTractLength", std::to_string(sc->UseMaskLen).c_str());
  }
  // A mask that cannot be converted is reported and left out; the others are still saved.
  for (PLIV_MaskDO *m : masks)
    if (PLIV_MDO_to_NIMDO(m, group) == nullptr)
      PLIV_S_Err("Failed to transform mdo %s, continuing", PLIV_ADO_sLabel(m));
  const bool ok = write_group(path, group);
  // The group is freed whether or not the write succeeded.
  NI_free_element(group);
  return ok;
}

void PLIV_SaveMultiMasks(const char *fname) {
  static const char FuncName[] = {"PLIV_SaveMultiMasks"};
  if (fname == nullptr)
    PLIV_SLP_Err("Null filename");
  else if (!PLIV_SaveMultiMasks_eng(fname))
    PLIV_SLP_Err("Failed saving masks");
}

bool PLIV_LoadMultiMasks_eng(const char *fname, bool refill, bool redisplay) {
  static const char FuncName[] = {"PLIV_LoadMultiMasks_eng"};
  if (fname == nullptr) {
    PLIV_S_Err("Null filename");
    return false;
  }
  if (!PLIV_filexists(fname)) {
    PLIV_SLP_Err("File not found");
    return false;
  }
  // Only a regular file within the read bound is read: a FIFO would hold the
  // viewer until something wrote to it, a huge sparse file as long as it lasts.
  if (const std::string why = ORNU_file_read_problem(fname); !why.empty()) {
    PLIV_SLP_Err("Can't read %s: it %s", fname, why.c_str());
    return false;
  }
  const std::string sname = std::string("file:") + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) {
    PLIV_SLP_Err("Failed to open %s", sname.c_str());
    return false;
  }
  // The element is read into memory whole, so the stream can be closed before the result is
  // examined.
  void *el = NI_read_element(ns, 1);
  NI_stream_close(ns);
  if (el == nullptr) {
    PLIV_SLP_Err("Failed to read element from %s", sname.c_str());
    return false;
  }
  if (NI_element_type(el) != NI_GROUP_TYPE) {
    PLIV_SLP_Err("Failed to NI element %s not group type", sname.c_str());
    NI_free_element(el);
    return false;
  }
  auto *ngr = static_cast<NI_group *>(el);
  if (ngr->name == nullptr || std::strcmp(ngr->name, "MaskObjects") != 0) {
    PLIV_SLP_Err("Unexpected NI name of %s, wanted %s", ngr->name ? ngr->name : "(null)", "MaskObjects");
    NI_free_element(el);
    return false;
  }
  int made = 0;
  for (int ip = 0; ip < ngr->part_num; ++ip) {
    void *part = ngr->part[ip];
    const int kind = NI_element_type(part);
    const char *pname = NI_element_name(part);
    // Plain elements and groups not named "Mask" are skipped with a warning, while parts of other
    // kinds are skipped silently below.
    if (kind == NI_ELEMENT_TYPE || (kind == NI_GROUP_TYPE && (pname == nullptr || std::strcmp(pname, "Mask") != 0))) {
      PLIV_S_Warn("Don't know what to make of %s", pname ? pname : "(null)");
      continue;
    }
    if (kind != NI_GROUP_TYPE) continue;
    const char *old = NI_get_attribute(part, "idcode_str");
    // Kept as a copy for the comparison after the mask is in place. If the loaded mask still has
    // this code, the deletion must not run, as it would look up the very code the new mask
    // carries.
    const std::string old_code = old ? old : "";
    PLIV_MaskDO *mdo = PLIV_NIMDO_to_MDO(static_cast<NI_group *>(part));
    if (mdo == nullptr) {
      PLIV_S_Err("Failed to translate mask for %s", pname);
      continue;
    }
    if (!PLIV_AccessorizeMDO(mdo)) {
      PLIV_S_Err("No accessorizing");
      // Until PLIV_AddDO succeeds the mask belongs to this loop, so each failure up to there frees
      // it.
      PLIV_free_MaskDO(mdo);
      continue;
    }
    if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, mdo, MASK_type, PLIV_LOCAL)) {
      PLIV_S_Err("Failed in PLIV_AddDO.");
      PLIV_free_MaskDO(mdo);
      continue;
    }
    // Relies on the mask just added being the last entry of the vector. The vector holds it from
    // here on, so a failed registration must not free it.
    if (!PLIV_RegisterDO(PLIVg_N_DOv - 1, nullptr)) {
      PLIV_S_Err("Failed in PLIV_RegisterDO.");
      continue;
    }
    ++made;
    // Only now that the copy is in place: the mask it was saved from goes.
    if (!old_code.empty() && (mdo->idcode_str == nullptr || old_code != mdo->idcode_str))
      PLIV_DeleteMask(old_code.c_str());
  }
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  // When no mask came in, the limits, expression, switches and table stay as they were, yet the
  // result is still true.
  if (made > 0) {
    const char *tl = NI_get_attribute(ngr, "TractLength");
    if (sc && tl) {
      // Both limits are cleared first, so one that the attribute does not supply ends up as 0
      // instead of keeping its earlier value.
      sc->MaskLenMin = 0.0f;
      sc->MaskLenMax = 0.0f;
      int nread = 0;
      float *lim = static_cast<float *>(PLIV_strtol_vec(tl, 2, &nread, 3, nullptr));
      if (lim != nullptr) {
        if (nread > 0) sc->MaskLenMin = lim[0];
        if (nread > 1) sc->MaskLenMax = lim[1];
        std::free(lim);
      }
      PLIV_Set_UseMaskLen(attr_int(ngr, "UseTractLength"), 0, 1);
    }
    const char *me = NI_get_attribute(ngr, "MaskEval");
    if (sc && me && PLIV_MaskEvalTable()) {
      set_expression_cell(me);
      PLIV_Set_UseMaskEval(attr_int(ngr, "UseMaskEval") != 0, 0, 1);
    }
    // Done after the loop, so the rows reflect both the masks added and the old ones deleted.
    if (refill && sc) PLIV_InitMasksTable(sc);
    if (redisplay) {
      PLIV_MaskChanged();
      if (!PLIV_MaskRedisplayAll()) PLIV_SLP_Err("Failed to redisplay.");
    }
  }
  // Freed last because tl and me point to attribute text held by this element.
  NI_free_element(el);
  return true;
}

// Loads with the table refill and the redraw both on, and reports a false result as a message.
void PLIV_LoadMultiMasks(const char *fname) {
  static const char FuncName[] = {"PLIV_LoadMultiMasks"};
  if (fname == nullptr)
    PLIV_SLP_Err("Null filename");
  else if (!PLIV_LoadMultiMasks_eng(fname, true, true))
    PLIV_SLP_Err("Failed loading, and processing masks");
}
