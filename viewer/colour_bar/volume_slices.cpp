/*
 * Keeps the slice numbers, montage settings and show flags of a volume's controller in step with
 * its text fields, sliders and the renderer. Typed slice numbers, typed render counts and points
 * in space end in PLIV_set_slice, which clamps the number, updates the text and slider as the
 * caller's name directs, stores the result and redraws on request; montages are clamped and stored
 * by PLIV_set_mont. A variant's first letter picks the plane, while the show flags need the exact
 * name. Slider calls go through one shared table of operations, which leaves sliders alone until
 * another is installed.
 */
#include "viewer/colour_bar/volume_slices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/number_text.h"
#include "runtime/string_arrays.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/volume_objects.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/surface_viewer.h"

namespace {

// A, S and C pick a plane's record; V, the render slices, and other letters give null. Callers
// rely on that null to leave plane fields alone when they handle the render count.
PLIV_SLICE_FIELD *slice_field(PLIV_X_SurfCont *K, char letter) {
  if (K == nullptr) return nullptr;
  void *f = letter == 'A' ? K->Ax_slc : letter == 'S' ? K->Sa_slc : letter == 'C' ? K->Co_slc : nullptr;
  return static_cast<PLIV_SLICE_FIELD *>(f);
}

// Without a window a slider is not yet on the screen and is not moved.
bool not_realized(PLIV_TableWidget, int *, int *, int *) { return false; }
void no_scale(PLIV_TableWidget, int) {}
constexpr PLIV_SliceWidgetOps kHeadlessSliceOps = {not_realized, no_scale};
PLIV_SliceWidgetOps g_slice_ops = kHeadlessSliceOps;

// The three slice records of the controller, all present.
bool all_slice_fields(PLIV_X_SurfCont *K) {
  return K->Ax_slc != nullptr && K->Sa_slc != nullptr && K->Co_slc != nullptr;
}

bool blank_text(const char *text) {
  if (text == nullptr) return true;
  for (const char *p = text; *p != '\0'; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Exactly one number in text (a unit suffix does not disturb it).
bool one_number(const char *text, float *v) {
  std::string copy = text != nullptr ? text : "";
  return PLIV_StringToNum(copy.data(), v, 1, 1) == 1;
}

// A typed text that is not a number: the bell and the logged error, no
// line on standard error.
void bad_text_value(const char *routine) {
  PLIV_CB_Bell();
  PLIV_RegisterMessage(PLIV_message_log(), "Bad value in text field", routine, MLK_Error, MLA_Log);
}

void hand_on_render_settings(void *ado) { PLIV_colour_bar_widget_ops().volume_render_settings(ado); }

}  // namespace

void PLIV_install_slice_widget_ops(const PLIV_SliceWidgetOps &ops) {
  g_slice_ops = ORNU_with_defaults(ops, kHeadlessSliceOps);
}
const PLIV_SliceWidgetOps &PLIV_slice_widget_ops(void) { return g_slice_ops; }

int PLIV_set_slice_label(void *ado, const char *variant, float value) {
  static const char FuncName[] = {"PLIV_set_slice_label"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || variant == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0;
  }
  if (!all_slice_fields(K)) return 1;
  for (char l : {'A', 'S', 'C'})
    if (slice_field(K, l)->SliceText == nullptr) return 1;
  PLIV_SLICE_FIELD *SF = slice_field(K, variant[0]);
  if (SF == nullptr) return 1;
  char text[64];
  std::snprintf(text, sizeof text, "%3s", format_float_compact_static(value));
  // The record owns this string, so it must be null or come from malloc; the old one is freed
  // before the copy replaces it.
  std::free(SF->SpareText1);
  SF->SpareText1 = strdup(text);
  PLIV_CB_SetText(SF->SliceText, text);
  return 1;
}

int PLIV_set_slice_scale(void *ado, const char *variant, float value) {
  static const char FuncName[] = {"PLIV_set_slice_scale"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || variant == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0;
  }
  if (!all_slice_fields(K)) return 1;
  for (char l : {'A', 'S', 'C'})
    if (slice_field(K, l)->Scale == nullptr) return 1;
  const int pos = PLIV_SliceVal2ScalePos(ado, variant, &value);
  PLIV_SLICE_FIELD *SF = slice_field(K, variant[0]);
  if (SF != nullptr) g_slice_ops.set_scale(SF->Scale, pos);
  return 1;
}

// Turns a slice value into a whole slider position, rounding to the nearest, and corrects *value
// when it was negative or beyond the slider. Failure also returns 0, which can be a valid position
// too, so only the message tells them apart.
int PLIV_SliceVal2ScalePos(void *ado, const char *variant, float *value) {
  static const char FuncName[] = {"PLIV_SliceVal2ScalePos"};
  PLIV_X_SurfCont *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (K == nullptr || PLIV_ADO_VSaux(ado) == nullptr || variant == nullptr || value == nullptr) {
    PLIV_SL_Err("Null ado or no SurfCont");
    return 0;
  }
  PLIV_SLICE_FIELD *SF = slice_field(K, variant[0]);
  if (SF == nullptr || SF->Scale == nullptr) {
    PLIV_SL_Err("Null widget");
    return 0;
  }
  int dec = 0, lo = 0, hi = 0;
  if (!g_slice_ops.scale_range(SF->Scale, &dec, &lo, &hi)) {
    PLIV_S_Note("Slider widget not realized");
    return 0;
  }
  if (*value < 0.0f) *value = -*value;
  // A slider with dec decimals holds the value times ten to the power dec: with dec = 1, 2.5
  // becomes position 25; with dec = 0 it rounds to 3. The limits are in slider units, so a clamp
  // divides by the scale to get the value back.
  const double scale = std::pow(10.0, dec);
  const float p = static_cast<float>(*value * scale);
  int pos = static_cast<int>(p > 0.0f ? p + 0.5f : p - 0.5f);
  if (pos < lo) {
    pos = lo;
    *value = static_cast<float>(lo / scale);
  } else if (pos > hi) {
    pos = hi;
    *value = static_cast<float>(hi / scale);
  }
  return pos;
}

int PLIV_set_mont(void *ado, const char *variant, const float *mont_count, const float *mont_step, const char *,
                  int redisplay) {
  if (ado == nullptr || variant == nullptr || *variant == '\0') return 0;
  float N = mont_count != nullptr ? *mont_count : 1.0f;
  float S = mont_step != nullptr ? *mont_step : 1.0f;
  const auto n = static_cast<float>(PLIV_VO_N_Slices(static_cast<PLIV_VolumeObject *>(ado), variant));
  if (N < 1.0f)
    N = 1.0f;
  else if (N > n)
    N = n;
  if (S < 1.0f)
    S = 1.0f;
  else if (S > n)
    S = n;
  if (PLIV_SLICE_FIELD *SF = slice_field(PLIV_ADO_Cont(ado), variant[0])) {
    SF->MontNum = std::trunc(N);
    SF->MontInc = std::trunc(S);
  }
  if (redisplay) PLIV_Remixedisplay(ado);
  return 1;
}

void PLIV_SliceF_Text(const PLIV_SLICE_FIELD *SF, char *buf, int n) {
  if (SF == nullptr || buf == nullptr || n < 1) return;
  static const char *const units[] = {"", "", "p", "q", "%"};
  // Codes outside 0 to 4 print as a plain whole number, which also keeps the index into units in
  // range. The width pads on the right, so 12.7 shows as 12 and two blanks.
  if (SF->SliceUnits == 0 || SF->SliceUnits < 0 || SF->SliceUnits > 4)
    std::snprintf(buf, static_cast<size_t>(n), "%-4d", static_cast<int>(SF->SliceValue));
  else if (SF->SliceUnits == 1)
    std::snprintf(buf, static_cast<size_t>(n), "%s", format_float_compact_width(3, SF->SliceValue));
  else
    std::snprintf(buf, static_cast<size_t>(n), "%s%s", format_float_compact_static(SF->SliceValue),
                  units[SF->SliceUnits]);
}

void PLIV_SliceF_SetString(PLIV_SLICE_FIELD *SF) {
  if (SF == nullptr) return;
  char buf[64];
  PLIV_SliceF_Text(SF, buf, sizeof buf);
  PLIV_CB_SetText(SF->SliceText, buf);
}

bool PLIV_SliceF_SliceTyped(PLIV_SLICE_FIELD *SF, const char *text) {
  if (SF == nullptr || blank_text(text)) return false;
  std::string copy = text;
  const int unit = PLIV_NumStringUnits(copy.data(), 0);
  float v = 0.0f;
  if (!one_number(text, &v)) {
    bad_text_value("PLIV_SliceF_cb_label_change");
    PLIV_SliceF_SetString(SF);
    // The held value is passed on, so the slider and the display are refreshed and the result is
    // true even for a refused text.
    v = SF->SliceValue;
  } else {
    // The comparison is with the clamped number: after "300" has left 255 in the record, a second
    // "300" differs and is applied again.
    if (v == SF->SliceValue && unit == SF->SliceUnits) return false;
    // Stored before the clamp so that the field shows the number as typed; PLIV_set_slice then
    // overwrites the record with the clamped one and, for this caller, leaves the text alone.
    SF->SliceValue = v;
    SF->SliceUnits = unit;
    PLIV_SliceF_SetString(SF);
  }
  PLIV_set_slice(SF->NewValueCallbackData, SF->Variant, &v, "text_field", 1);
  return true;
}

bool PLIV_SliceF_MontTyped(PLIV_SLICE_FIELD *SF, const char *text) {
  static const char FuncName[] = {"PLIV_SliceF_cb_mont_change"};
  if (SF == nullptr || blank_text(text)) return false;
  float N = -1.0f, S = -1.0f;
  // Parts split at ':', leading blanks skipped, empty parts not counted.
  auto part = [&](int i) -> std::string {
    char *p = PLIV_NI_get_ith_string(text, ":", i);
    std::string out = p != nullptr ? p : "";
    std::free(p);
    const size_t b = out.find_first_not_of(" \t\n");
    return b == std::string::npos ? std::string() : out.substr(b);
  };
  std::string first = part(0);
  if (first.empty()) return false;
  if (one_number(first.c_str(), &N)) {
    std::string second = part(1);
    if (second.empty()) {
      S = 1.0f;
    } else if (!one_number(second.c_str(), &S)) {
      bad_text_value(FuncName);
      PLIV_SliceF_SetString(SF);
      S = SF->MontInc;
    }
  } else {
    bad_text_value(FuncName);
    PLIV_SliceF_SetString(SF);
    N = SF->MontNum;
    S = SF->MontInc;  // the spacing part is not read: the held spacing stays
  }
  // A negative number skips the store and is raised to 1 by PLIV_set_mont; a 0 is stored first and
  // then raised likewise. A refused part brings its held number here, so "x:9" changes nothing and
  // returns false.
  if (N >= 0.0f && S >= 0.0f) {
    if (N == SF->MontNum && S == SF->MontInc) return false;
    SF->MontNum = N;
    SF->MontInc = S;
    PLIV_SliceF_SetString(SF);
  }
  PLIV_set_mont(SF->NewValueCallbackData, SF->Variant, &N, &S, nullptr, 1);
  return true;
}

bool PLIV_VO_set_slices_XYZ(void *ado, const float xyz[3]) {
  if (ado == nullptr) {
    // No object: every volume whose slices follow the cross hair.
    bool any = false;
    // A null point ends the loop at once. The inner call gets a non-null object, so it recurses
    // one level only.
    for (int i = 0; xyz != nullptr && i < PLIVg_N_DOv; ++i) {
      void *op = PLIVg_DOv[i].OP;
      if (op == nullptr || *static_cast<const int *>(op) != VO_type) continue;
      const PLIV_VOL_AUX *aux = PLIV_ADO_VSaux(op);
      if (aux != nullptr && aux->SlicesAtCrosshair && PLIV_VO_set_slices_XYZ(op, xyz)) any = true;
    }
    return any;
  }
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  if (VO == nullptr || xyz == nullptr || VO->VE == nullptr || VO->VE[0] == nullptr) return false;
  const char *orc = PLIV_VO_orcode(VO);
  if (orc == nullptr || std::strlen(orc) < 3) return false;
  const PLIV_VolumeElement *ve = VO->VE[0];
  bool any = false;
  for (int a = 0; a < 3; ++a) {
    // Row a of the inverse transform gives the index along voxel axis a. For 2 mm voxels with x =
    // 2i - 255, x = -235 gives 0.5 * -235 + 127.5 = 10.
    const double ijk = static_cast<double>(ve->X2I[a][0]) * xyz[0] + static_cast<double>(ve->X2I[a][1]) * xyz[1] +
                       static_cast<double>(ve->X2I[a][2]) * xyz[2] + ve->X2I[a][3];
    const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(orc[a])));
    const char *plane = (l == 'I' || l == 'S')   ? "Ax"
                        : (l == 'R' || l == 'L') ? "Sa"
                        : (l == 'A' || l == 'P') ? "Co"
                                                 : nullptr;
    if (plane == nullptr) continue;
    const float v = static_cast<float>(std::lround(ijk));
    // This caller name starts with none of the special letters, so text and slider both follow.
    // Indices outside the volume are clamped there, and the redraw is left to the caller.
    PLIV_set_slice(ado, plane, &v, "EngXYZ", 0);
    any = true;
  }
  return any;
}

int PLIV_set_slice(void *ado, const char *variant, const float *value, const char *caller, int redisplay) {
  if (ado == nullptr || variant == nullptr || *variant == '\0') return 0;
  // The first letter of the caller steers the work: i adds to the held number, t spares the text
  // field, s spares the slider, and X, also used for no caller, spares both. A new caller name
  // must be chosen with this in mind.
  const char c = caller != nullptr && *caller != '\0' ? caller[0] : 'X';
  const char letter = variant[0];
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  const int n = PLIV_VO_N_Slices(VO, variant);
  // For a plane, null asks for the last slice: the count is taken here and the clamp below lowers
  // it to n - 1.
  float v = value != nullptr ? *value : static_cast<float>(n);
  PLIV_SLICE_FIELD *SF = slice_field(K, letter);
  auto *VrF = K != nullptr ? static_cast<PLIV_VR_FIELD *>(K->VR) : nullptr;
  if (c == 'i') {
    if (SF != nullptr) v += SF->SliceValue;
    if (letter == 'V' && VrF != nullptr) v += VrF->NsValue;
  }
  // The render count has no upper limit, only 0 below; a plane stops at n - 1, so 300 on 256
  // slices gives 255.
  float r = v;
  if (v < 0.0f)
    r = 0.0f;
  else if (v >= static_cast<float>(n) && letter != 'V')
    r = n > 0 ? static_cast<float>(n - 1) : 0.0f;  // a volume without slices keeps slice 0
  if (c != 'X' && letter != 'V') {
    if (c != 't') PLIV_set_slice_label(ado, variant, r);
    if (c != 's') PLIV_set_slice_scale(ado, variant, r);
  }
  if (SF != nullptr) SF->SliceValue = r;
  if (letter == 'V' && VrF != nullptr) {
    VrF->NsValue = r;
    hand_on_render_settings(ado);
  }
  if (redisplay) PLIV_Remixedisplay(ado);
  return 1;
}

int PLIV_SetShowSlice(void *ado, const char *variant, int on) {
  static const char FuncName[] = {"PLIV_SetShowSlice"};
  PLIV_VOL_AUX *aux = ado != nullptr ? PLIV_ADO_VSaux(ado) : nullptr;
  if (aux == nullptr || variant == nullptr || PLIV_ADO_Cont(ado) == nullptr) {
    PLIV_S_Warn("NULL input");
    return 0;
  }
  const std::string v = variant;
  int *flag = v == "Ax"      ? &aux->ShowAxSlc
              : v == "Sa"    ? &aux->ShowSaSlc
              : v == "Co"    ? &aux->ShowCoSlc
              : v == "Vr"    ? &aux->ShowVrSlc
              : v == "Sel"   ? &aux->VrSelect
              : v == "AtXYZ" ? &aux->SlicesAtCrosshair
                             : nullptr;
  if (flag == nullptr) {
    PLIV_S_Err("And what is variant %s for?", variant);
    return 0;
  }
  if (*flag == on) return 1;
  *flag = on;
  // Turning this on moves the slices to the cross hair at once, if a viewer shows the volume; it
  // happens before the settings are handed on and the display is redrawn.
  if (v == "AtXYZ" && on == 1) {
    const PLIV_SurfaceViewer *sv = PLIV_OneViewerWithADOVisible(ado);
    if (sv != nullptr && sv->Ch != nullptr) PLIV_VO_set_slices_XYZ(ado, sv->Ch->Position);
  }
  if (v == "Vr" || v == "Sel" || v == "AtXYZ") hand_on_render_settings(ado);
  if (v != "Sel") PLIV_Remixedisplay(ado);
  return 1;
}

void PLIV_VrF_CountText(const PLIV_VR_FIELD *VrF, char *buf, int n) {
  if (VrF == nullptr || buf == nullptr || n < 1) return;
  // The clamp is done in double because a float cannot hold 2147483647 exactly, and converting a
  // float beyond the int range is undefined: 1e10 shows as 2147483647.
  if (VrF->NsUnits == 1)
    std::snprintf(buf, static_cast<size_t>(n), "%s", format_float_compact_width(3, VrF->NsValue));
  else  // a count beyond what an int holds is shown at the int's limit
    std::snprintf(buf, static_cast<size_t>(n), "%-4d",
                  static_cast<int>(std::clamp(static_cast<double>(VrF->NsValue), -2147483647.0, 2147483647.0)));
}

bool PLIV_VrF_CountTyped(void *ado, PLIV_VR_FIELD *VrF, const char *text) {
  static const char FuncName[] = {"PLIV_VrF_cb_N_slc_change"};
  if (VrF == nullptr || blank_text(text)) return false;
  std::string copy = text;
  const int unit = PLIV_NumStringUnits(copy.data(), 0);
  float v = 0.0f;
  bool changed = false;
  // The finite test refuses a number too large for a float, such as "1e40"; "1e10" passes.
  if (PLIV_StringToNum(copy.data(), &v, 1, 1) >= 1 && std::isfinite(v)) {
    if (v == VrF->NsValue && unit == VrF->NsUnits) return false;
    VrF->NsValue = v;
    VrF->NsUnits = unit;
    changed = true;
  } else {
    PLIV_CB_Bell();
    PLIV_RegisterMessage(PLIV_message_log(), "Bad value in text field", FuncName, MLK_Error, MLA_Log);
  }
  char buf[32];
  PLIV_VrF_CountText(VrF, buf, sizeof buf);
  PLIV_CB_SetText(VrF->NsText, buf);
  // Reached after a refused text too, with the held count, so the renderer and the display are
  // refreshed although the result is false.
  PLIV_set_slice(ado, "VR", &VrF->NsValue, "text_field", 1);
  return changed;
}
