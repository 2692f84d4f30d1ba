/*
 * Applies values typed into the three mask tables. A masks-table edit finds its mask through the
 * object identifier kept for the row, passes the value to the mask, and puts the mask's own value
 * back in the cell when the text is refused. The expression setter translates the text before it
 * touches the stored one, and the length setter holds each limit against the other. Mask and
 * expression edits finish by raising the mask-change counter ahead of any redraw, while length
 * edits only redraw.
 */
#include "viewer/masks/mask_table_values.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/colour_strings.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_parameters.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_digits.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_lookups.h"

namespace {

constexpr float kMaxLength = 2000.0f;

// The leading integer of text as atoi reads it ("5x" 5, "abc" 0); false
// only for a number beyond the int range, which atoi could not convert.
bool leading_int(const char *text, int *out) {
  // A null text is read as an empty one and so gives 0.
  if (text == nullptr) text = "";
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) {
    *out = 0;
    return true;
  }
  // strtoll flags only what overflows long long, so the int limits are tested as well: 3000000000
  // fits long long but is refused here.
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

void write_cell(PLIV_TABLE_FIELD *TF, int row, int col, const std::string &text) {
  // Cells are numbered down the columns: with 4 rows, row 2 of column 3 is cell 2 + 3 * 4 = 14.
  PLIV_MaskTable_SetCellText(TF, row + col * TF->N_Rows, text.c_str());
}

// The checks every setter makes: a percent unit, a row below min_row, a
// column below 1.  False after the message.
bool cell_ok(const char *FuncName, int units, int row, int min_row, int col) {
  if (units == PLIV_PERC_UNITS) {
    PLIV_S_Err("No percentiles allowed here");
    return false;
  }
  if (row < min_row) {
    PLIV_S_Err("What is for row %d < %d?", row, min_row);
    return false;
  }
  if (col < 1) {
    PLIV_S_Err("What is for col %d < 1?", col);
    return false;
  }
  return true;
}

// Every visible viewer redisplayed; a failed engine run is reported.
void redisplay_all(const char *FuncName) {
  if (!PLIV_MaskRedisplayAll()) PLIV_SLP_Err("Failed to redisplay.");
}

void done(const char *FuncName, int redisplay) {
  // The change is counted even when no redraw is asked for.
  PLIV_MaskChanged();
  if (redisplay) redisplay_all(FuncName);
}

}  // namespace

bool PLIV_SetMaskTableValueNew(int row, int col, const char *text, int write_back, int redisplay, int units) {
  static const char FuncName[] = {"PLIV_SetMaskTableValueNew"};
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskTable");
  if (PLIV_MaskCont() == nullptr || TF == nullptr || !cell_ok(FuncName, units, row, 1, col)) return false;
  // The row is checked against the table before its identifier is read; a row past the end, or one
  // with no identifier, leaves ado null and is refused below.
  void *ado = (row < TF->N_Rows && TF->RowObjectIds && TF->RowObjectIds[row])
                  ? PLIV_whichADOg(TF->RowObjectIds[row], PLIVg_DOv, PLIVg_N_DOv)
                  : nullptr;
  if (ado == nullptr) {
    PLIV_S_Err("Failed to find mask object from row %d!", row);
    return false;
  }
  if (PLIV_ADO_type(ado) != MASK_type) {
    PLIV_S_Err("Need MDO");
    return false;
  }
  auto *mdo = static_cast<PLIV_MaskDO *>(ado);
  const char *t = text ? text : "";
  switch (col) {
    case 1:
      // An accepted letter refills the whole table, not just this row; a refused one only restores
      // the mask's letter in the cell.
      if (PLIV_is_single_lowercase_letter(t) && PLIV_MDO_SetVarName(mdo, t))
        PLIV_InitMasksTable(PLIV_MaskCont());
      else
        write_cell(TF, row, 1, mdo->varname);
      break;
    case 2:
      PLIV_MDO_New_Params(mdo, nullptr, nullptr, nullptr, t, nullptr, -1, -1, 18);
      if (write_back) write_cell(TF, row, 2, PLIV_ADO_sLabel(mdo));
      break;
    case 3: {
      // The shape is tried only when its name is known. Here just a result of -2 counts as a
      // refusal, whereas the centre, size and colour below treat any negative result as one.
      if (PLIV_is_box_mask_type(t) &&
          PLIV_MDO_New_Params(mdo, nullptr, nullptr, nullptr, nullptr, t, -1, -1, 18) != -2) {
        PLIV_InitMasksTable_row(PLIV_MaskCont(), mdo, row);
      } else {
        write_cell(TF, row, 3, mdo->mtype);
      }
      break;
    }
    case 4:
    case 5:
    case 6: {
      // Starts as a failure, so v, which has no initial values, is read only after the parser has
      // cleared err.
      int err = 1;
      float v[4];
      PLIV_string_to_RGBA(t, v, 1.0f, &err);
      if (err == 0) {
        // A value the mask refuses (one that is not finite, or one its
        // surface cannot be built from) is shown no more than a bad text.
        int r = 1;
        if (col == 4) r = PLIV_MDO_New_Params(mdo, v, nullptr, nullptr, nullptr, nullptr, -1, -1, 18);
        if (col == 5) r = PLIV_MDO_New_Params(mdo, nullptr, v, nullptr, nullptr, nullptr, -1, -1, 18);
        if (col == 6) r = PLIV_MDO_New_Params(mdo, nullptr, nullptr, v, nullptr, nullptr, -1, -1, 18);
        if (r < 0) err = 1;
      }
      // A refusal rewrites the cell even without write_back, since it would otherwise keep showing
      // the bad text. The new text is built from the mask's fields, not from v.
      if (write_back || err != 0) {
        if (col == 4) write_cell(TF, row, 4, PLIV_MaskFloatsText(mdo->cen, 3, -1));
        if (col == 5) write_cell(TF, row, 5, PLIV_MaskFloatsText(mdo->hdim, 3, 3));
        if (col == 6 && mdo->init_col) write_cell(TF, row, 6, PLIV_MaskFloatsText(mdo->init_col, 4, 4));
      }
      break;
    }
    case 7:
    case 8:
    case 9: {
      int d = 0;
      if (!leading_int(t, &d)) {
        // Beyond the int range: the value in force stays and is shown.
        PLIV_InitMasksTable_row(PLIV_MaskCont(), mdo, row);
        break;
      }
      // Out-of-range digits are pulled to the nearest end: "12" becomes 9 and "-3" becomes 0. The
      // cell then shows this clamped digit, not the typed text.
      d = std::clamp(d, 0, 9);
      if (col == 7) {
        PLIV_MDO_New_Params(mdo, nullptr, nullptr, nullptr, nullptr, nullptr, PLIV_DigitToUnit(d), -1, 18);
        // The colour cell shows four values, the last being alpha, so a new alpha means column 6
        // must be written again too.
        if (mdo->init_col) write_cell(TF, row, 6, PLIV_MaskFloatsText(mdo->init_col, 4, 4));
      } else if (col == 8) {
        PLIV_MDO_New_Params(mdo, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, PLIV_DigitToTransMode(d));
      } else {
        PLIV_MDO_New_Params(mdo, nullptr, nullptr, nullptr, nullptr, nullptr, -1, PLIV_DigitToUnit(d), 18);
      }
      if (write_back) write_cell(TF, row, col, std::to_string(d));
      break;
    }
    default: PLIV_SL_Err("You make me sick");
  }
  // Refused texts get here as well, so a true result says that the row had a mask, not that the
  // value was taken.
  done(FuncName, redisplay);
  return true;
}

bool PLIV_SetMaskEvalTableValueNew(int row, int col, const char *text, int write_back, int redisplay, int units) {
  static const char FuncName[] = {"PLIV_SetMaskEvalTableValueNew"};
  PLIV_TABLE_FIELD *TF = PLIV_MaskEvalTable();
  // Row 0 is valid in this table, unlike the masks table, where it is the title row.
  if (PLIV_MaskCont() == nullptr || !cell_ok(FuncName, units, row, 0, col)) return false;
  if (col > 1 || TF == nullptr || TF->N_Rows < 1 || TF->N_Cols < 2) {
    PLIV_SL_Err("You make me sick");
  } else {
    const int cell = row + col * TF->N_Rows;
    std::string ev, cp;
    // On failure the stored text is still untouched, so it can be shown again, and the early
    // return skips both the change count and the redraw.
    if (!PLIV_DispExpr_To_EvalForms(PLIV_MaskExpr_Bounded(text, FuncName), &ev, &cp)) {
      const char *kept = TF->TextValues && TF->TextValues[cell] ? TF->TextValues[cell] : "";
      PLIV_mask_window_hooks().show_cell(TF, cell, kept);
      return false;
    }
    if (TF->TextValues) {
      // The cell owns its text as a malloc'd string. cp is a separate copy, so freeing the old
      // string is fine even if text points to it.
      std::free(TF->TextValues[cell]);
      TF->TextValues[cell] = ::strdup(cp.c_str());
    }
    if (write_back) PLIV_mask_window_hooks().show_cell(TF, cell, cp.c_str());
  }
  done(FuncName, redisplay);
  return true;
}

bool PLIV_SetMaskLenTableValueNew(int row, int col, int write_back, int redisplay, int units, float v) {
  static const char FuncName[] = {"PLIV_SetMaskLenTableValueNew"};
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  if (sc == nullptr) return false;
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskLenTable");
  // Without a usable table the limits can still be set; only their display is dropped.
  if (TF == nullptr || TF->N_Rows < 1 || TF->N_Cols < 3) write_back = 0;
  if (!cell_ok(FuncName, units, row, 0, col)) return false;
  // Shows a limit in row 0 of column c, whatever row the caller gave. With always set it ignores
  // write_back, which a refused value needs in order to be replaced on screen.
  auto show = [&](int c, float value, bool always) {
    if (TF == nullptr || TF->N_Rows < 1 || TF->N_Cols < 3 || (!always && !write_back)) return;
    if (TF->ValueType != PLIV_VT_INT && TF->ValueType != PLIV_VT_FLOAT) {
      PLIV_SL_Err("Macro also for numerical tables only");
      return;
    }
    const int cell = c * TF->N_Rows;
    if (TF->NumValues) TF->NumValues[cell] = value;
    // show_number takes its cell from CurrentCell, so it is set just for the call and then put
    // back to -1.
    TF->CurrentCell = cell;
    PLIV_mask_window_hooks().show_number(TF);
    TF->CurrentCell = -1;
  };
  if (col > 2) {
    PLIV_SL_Err("You make me sick");
    if (redisplay) redisplay_all(FuncName);
    return true;
  }
  // A reference into the controller, so the assignment further down changes the limit in force.
  float &limit = col == 1 ? sc->MaskLenMin : sc->MaskLenMax;
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too.
  if (!(v >= 0.0f && v <= kMaxLength)) {
    PLIV_mask_window_hooks().bell();
    show(col, limit, true);
    return false;
  }
  float next;
  if (col == 1 && sc->MaskLenMax < sc->MaskLenMin) {
    // No maximum yet: the smaller of v and the maximum - 1 would store -2, and
    // the window [-2, -1] would hide every tract while the length toggle is on.
    next = v;
    // Typing 30 gives the window 30 to 2000; typing 2000 gives 2000 to 2001, which keeps the
    // limits 1 apart even at the top.
    sc->MaskLenMax = std::max(kMaxLength, v + 1.0f);
    show(2, sc->MaskLenMax, false);
  } else {
    // With limits 10 and 50, a typed minimum of 80 becomes 49 and a typed maximum of 5 becomes 11.
    next = col == 1 ? std::min(v, sc->MaskLenMax - 1.0f) : std::max(v, sc->MaskLenMin + 1.0f);
  }
  // The comparison comes after the adjustment: with limits 49 and 50, a typed minimum of 80 comes
  // out as 49 again, so the bell rings and nothing is redrawn.
  if (next == limit) {
    PLIV_mask_window_hooks().bell();
    return true;
  }
  limit = next;
  show(col, limit, false);
  if (redisplay) redisplay_all(FuncName);  // the length limits are no mask state
  return true;
}
