#include "viewer/colour_bar/volume_slices.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "runtime/number_text.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/volume_objects.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"

namespace {

PLIV_SLICE_FIELD *slice_field(PLIV_X_SurfCont *K, char letter) {
  if (K == nullptr) return nullptr;
  void *f = letter == 'A' ? K->Ax_slc : letter == 'S' ? K->Sa_slc : letter == 'C' ? K->Co_slc : nullptr;
  return static_cast<PLIV_SLICE_FIELD *>(f);
}

void hand_on_render_settings(void *ado) {
  if (PLIV_colour_bar_widget_ops().volume_render_settings != nullptr)
    PLIV_colour_bar_widget_ops().volume_render_settings(ado);
}

}  // namespace

int PLIV_set_slice(void *ado, const char *variant, const float *value, const char *caller, int redisplay) {
  if (ado == nullptr || variant == nullptr || *variant == '\0') return 0;
  const char c = caller != nullptr && *caller != '\0' ? caller[0] : 'X';
  const char letter = variant[0];
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  auto *VO = static_cast<PLIV_VolumeObject *>(ado);
  const int n = PLIV_VO_N_Slices(VO, variant);
  float v = value != nullptr ? *value : static_cast<float>(n);
  PLIV_SLICE_FIELD *SF = slice_field(K, letter);
  auto *VrF = K != nullptr ? static_cast<PLIV_VR_FIELD *>(K->VR) : nullptr;
  if (c == 'i') {
    if (SF != nullptr) v += SF->SliceValue;
    if (letter == 'V' && VrF != nullptr) v += VrF->NsValue;
  }
  float r = v;
  if (v < 0.0f)
    r = 0.0f;
  else if (v >= static_cast<float>(n) && letter != 'V')
    r = n > 0 ? static_cast<float>(n - 1) : 0.0f;  // a volume without slices keeps slice 0
  if (c != 'X' && letter != 'V' && c != 't' && SF != nullptr && SF->SliceText != nullptr &&
      PLIV_colour_bar_widget_ops().set_text != nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "%3s", format_float_compact_static(r));
    std::free(SF->SpareText1);
    SF->SpareText1 = strdup(text);
    PLIV_colour_bar_widget_ops().set_text(SF->SliceText, text);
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
    std::fprintf(stderr, "Error %s: And what is variant %s for?\n", FuncName, variant);
    return 0;
  }
  if (*flag == on) return 1;
  *flag = on;
  if (v == "Vr" || v == "Sel" || v == "AtXYZ") hand_on_render_settings(ado);
  if (v != "Sel") PLIV_Remixedisplay(ado);
  return 1;
}

void PLIV_VrF_CountText(const PLIV_VR_FIELD *VrF, char *buf, int n) {
  if (VrF == nullptr || buf == nullptr || n < 1) return;
  if (VrF->NsUnits == 1)
    std::snprintf(buf, static_cast<size_t>(n), "%s", format_float_compact_width(3, VrF->NsValue));
  else
    std::snprintf(buf, static_cast<size_t>(n), "%-4d", static_cast<int>(VrF->NsValue));
}

bool PLIV_VrF_CountTyped(void *ado, PLIV_VR_FIELD *VrF, const char *text) {
  static const char FuncName[] = {"PLIV_VrF_cb_N_slc_change"};
  if (VrF == nullptr || text == nullptr) return false;
  bool blank = true;
  for (const char *p = text; *p != '\0'; ++p) blank = blank && std::isspace(static_cast<unsigned char>(*p));
  if (blank) return false;
  std::string copy = text;
  const int unit = PLIV_NumStringUnits(copy.data(), 0);
  float v = 0.0f;
  bool changed = false;
  if (PLIV_StringToNum(copy.data(), &v, 1, 1) >= 1) {
    if (v == VrF->NsValue && unit == VrF->NsUnits) return false;
    VrF->NsValue = v;
    VrF->NsUnits = unit;
    changed = true;
  } else {
    PLIV_CB_Bell();
    PLIV_SL_Err("Bad value in text field");
  }
  if (VrF->NsText != nullptr && PLIV_colour_bar_widget_ops().set_text != nullptr) {
    char buf[32];
    PLIV_VrF_CountText(VrF, buf, sizeof buf);
    PLIV_colour_bar_widget_ops().set_text(VrF->NsText, buf);
  }
  PLIV_set_slice(ado, "VR", &VrF->NsValue, "text_field", 1);
  return changed;
}
