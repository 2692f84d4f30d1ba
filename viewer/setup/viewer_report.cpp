/*
 * Turns a viewer record, and the GL enabling flags in it, into one readable text. Pieces are
 * collected in a std::string, the formatted ones through add, and hand_over copies the result to a
 * heap block that the caller frees. The record is only read, and its optional parts are tested for
 * null, so a viewer that is only partly set up can be reported too. PLIV_Show_SurfaceViewer_Struct
 * makes the report, writes it to a stream and frees it.
 */
#include "viewer/setup/viewer_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/log/report.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"

namespace {

// Appends printf-style text of any length. The first vsnprintf has no buffer and only measures,
// the second writes. A va_list can't be read twice, hence the copy. The attribute lets the
// compiler check the arguments against fmt.
__attribute__((format(printf, 2, 3))) void add(std::string &s, const char *fmt, ...) {
  va_list ap, ap2;
  va_start(ap, fmt);
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  // Empty output and a format error (negative n) both append nothing; ap2 still has to be ended
  // below.
  if (n > 0) {
    // The extra byte takes the null that vsnprintf writes and is cut off again: for "ab" n is 2,
    // the buffer 3 and the appended piece 2.
    std::string piece(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(piece.data(), piece.size(), fmt, ap2);
    piece.resize(static_cast<size_t>(n));
    s += piece;
  }
  va_end(ap2);
}

// Null texts are printed as "NULL".
const char *text(const char *s) { return s ? s : "NULL"; }

// Allocates with strdup so that callers can use free; null when memory runs out.
char *hand_over(const std::string &s) { return strdup(s.c_str()); }

// v must point to at least three floats.
void add3(std::string &s, const char *name, const float *v) { add(s, "   %s = [%f %f %f]\n", name, v[0], v[1], v[2]); }

}  // namespace

char *PLIV_EnablingState_Info(const PLIV_EnablingRecord *ser) {
  if (ser == nullptr) return strdup("NULL enabling state\n");
  std::string s;
  // The table takes copies of the flags, and its order is the order of the printed lines. Any
  // nonzero flag counts as ON.
  const struct {
    const char *name;
    unsigned char on;
  } flags[] = {{"GL_ALPHA_TEST", ser->ALPHA_TEST}, {"GL_BLEND", ser->BLEND},
               {"GL_COLOR_MATERIAL", ser->COLOR_MATERIAL}, {"GL_CULL_FACE", ser->CULL_FACE},
               {"GL_DEPTH_TEST", ser->DEPTH_TEST}, {"GL_TEXTURE_2D", ser->TEXTURE_2D},
               {"GL_TEXTURE_3D", ser->TEXTURE_3D}, {"GL_TEXTURE_GEN_S", ser->TEXTURE_GEN_S},
               {"GL_TEXTURE_GEN_T", ser->TEXTURE_GEN_T}, {"GL_TEXTURE_GEN_R", ser->TEXTURE_GEN_R},
               {"GL_LIGHTING", ser->LIGHTING}, {"GL_LIGHT0", ser->LIGHT0},
               {"GL_LIGHT1", ser->LIGHT1}, {"GL_LIGHT2", ser->LIGHT2}};
  for (const auto &f : flags) add(s, "%s is %s\n", f.name, f.on ? "ON" : "OFF");
  for (int i = 0; i < PLIV_MAX_CLIP_PLANES; ++i) add(s, "GL_CLIP_PLANE%d is %s\n", i, ser->CLIP_PLANE[i] ? "ON" : "OFF");
  return hand_over(s);
}

// Goes through the record section by section. A missing part prints a substitute, or nothing, and
// the report goes on, so one null pointer does not hide what follows.
char *PLIV_SurfaceViewer_StructInfo(const PLIV_SurfaceViewer *sv, int detail) {
  (void)detail;
  if (sv == nullptr) return strdup("NULL SV.\n");
  std::string s = "SV contents:\n";
  add(s, "   verbose = %d\n", sv->verbose);
  s += sv->ShowLeft ? "   Show Left = YES\n" : "   Show Left = NO\n";
  s += sv->ShowRight ? "   Show Right = YES\n" : "   Show Right = NO\n";
  s += sv->ortho ? "   Projection: Orthographic\n" : "   Projection: Perspective\n";
  add(s, "   Display Labels At Crosshair: %s\n", sv->ShowLabelAtXhair ? "ON" : "OFF");
  add(s, "   Aspect = %f\n", sv->Aspect);
  add(s, "   Freeze Zoom across states = %d\n", sv->FreezeZoomXstates);
  // The view in use; a zeroed one when the record has none.
  PLIV_GeomViewStruct none = {};
  // StdView must lie in 0 to N_GVS - 1 and GVS must exist; otherwise g refers to the zeroed local
  // and the view lines print zeros. StdView 2 with N_GVS 2 is such a case. The local must stay in
  // scope as long as g is used.
  const PLIV_GeomViewStruct &g =
      (sv->GVS && sv->StdView >= 0 && sv->StdView < sv->N_GVS) ? sv->GVS[sv->StdView] : none;
  add(s, "   Dim. Scale Factor = %f\n", g.DimSclFac);
  add(s, "   ViewDistance = %f\n", g.ViewDistance);
  add3(s, "ViewFrom", g.ViewFrom);
  add3(s, "ViewFromOrig", g.ViewFromOrig);
  add3(s, "ViewCenter", g.ViewCenter);
  add3(s, "ViewCenterOrig", g.ViewCenterOrig);
  add3(s, "ViewCamUp", g.ViewCamUp);
  add3(s, "RotaCenter", g.RotaCenter);
  // Leaves the bracket open; either the NULL text or the last kernel row closes it.
  add(s, "   Convolution Filter = %d\n      [ ", sv->C_mode);
  if (sv->C_filter == nullptr || sv->C_filter->weights == nullptr) {
    s += " NULL! ]\n";
  } else {
    const PLIV_ConvKernel *k = sv->C_filter;
    for (int i = 0; i < k->rows; ++i) {
      // weights is one flat array stored row by row: in a 3 by 3 kernel, row 1 and column 2 is
      // element 5.
      for (int j = 0; j < k->cols; ++j) add(s, "%.3f ", k->weights[i * k->cols + j]);
      s += i < k->rows - 1 ? "\n        " : " ]\n";
    }
  }
  const float *l0 = sv->light0_position, *l1 = sv->light1_position;
  add(s, "   light0_position = [%f %f %f %f] (lit for %d)\n", l0[0], l0[1], l0[2], l0[3], sv->lit_for);
  add(s, "   light1_position = [%f %f %f %f]\n", l1[0], l1[1], l1[2], l1[3]);
  add(s, "   ZoomCompensate = %f\n", sv->ZoomCompensate);
  // Without an X record the middle number is 0, here and in the height line.
  add(s, "   WindWidth/WIDTH/Offset = %d/%d/%d\n", sv->WindWidth, sv->X ? sv->X->WIDTH : 0, sv->DrawAreaWidthOffset);
  add(s, "   WindHeight/HEIGHT/Offset = %d/%d/%d\n", sv->WindHeight, sv->X ? sv->X->HEIGHT : 0,
      sv->DrawAreaHeightOffset);
  add(s, "   ShowWorldAxis = %d\n", sv->ShowWorldAxis);
  if (sv->WAx) {
    const PLIV_Axis *a = sv->WAx;
    // BR is printed turned round: the first row takes element 0 of its three entries, the second
    // row element 1.
    add(s, "   WorldAxis: Center = [%f %f %f] \n              BR = [%f %f %f ,\n                    %f %f %f]\n",
        a->Center[0], a->Center[1], a->Center[2], a->BR[0][0], a->BR[1][0], a->BR[2][0], a->BR[0][1], a->BR[1][1],
        a->BR[2][1]);
  } else {
    s += "   WorldAxis: NULL\n";
  }
  add(s, "   currentQuat = [%f %f %f %f]\n", g.currentQuat[0], g.currentQuat[1], g.currentQuat[2], g.currentQuat[3]);
  add(s, "   deltaQuat = [%f %f %f %f]\n", g.deltaQuat[0], g.deltaQuat[1], g.deltaQuat[2], g.deltaQuat[3]);
  add(s, "   ApplyMomentum = %d\n", g.ApplyMomentum);
  add(s, "   MinIdleDelta = %d\n", g.MinIdleDelta);
  add(s, "   zoomDelta = %f, zoomBegin = %f\n", g.zoomDelta, g.zoomBegin);
  // The angle is kept in radians; 0.2618 rad is reported as about 15 degrees.
  add(s, "   ArrowRotationAngle=%f rad (%f deg)\n", sv->ArrowRotationAngle, sv->ArrowRotationAngle * 180.0 / M_PI);
  add(s, "   KeyZoomGain=%f \n", sv->KeyZoomGain);
  add(s, "   FOV_original=%f\n", sv->FOV_original);
  add(s, "   spinDeltaX/Y = %.4f/%.4f\n", g.spinDeltaX, g.spinDeltaY);
  add(s, "   spinBeginX/Y = %.4f/%.4f\n", g.spinBeginX, g.spinBeginY);
  add(s, "   TranslateGain = %f\n", g.TranslateGain);
  add(s, "   ArrowtranslateDeltaX/Y = %f/%f\n", g.ArrowtranslateDeltaX, g.ArrowtranslateDeltaY);
  add(s, "   translateBeginX/Y = %.4f/%.4f\n", g.translateBeginX, g.translateBeginY);
  add(s, "   translateDeltaX/Y = %f/%f\n", g.translateDeltaX, g.translateDeltaY);
  // The third component is fixed text and not read from the record.
  add(s, "   translateVec = [%f %f 0.0]\n", g.translateVec[0], g.translateVec[1]);
  add(s, "   LHpry = [%f %f %f], LHpry0 = [%f %f %f], LHlol = %d\n", g.LHpry[0], g.LHpry[1], g.LHpry[2], g.LHpry0[0],
      g.LHpry0[1], g.LHpry0[2], g.LHlol);
  add(s, "   Show Mesh Axis %d\n", sv->ShowMeshAxis);
  add(s, "   Show Eye Axis %d\n", sv->ShowEyeAxis);
  add(s, "   Show Cross Hair %d\n", sv->ShowCrossHair);
  add(s, "   PolyMode %d\n", sv->PolyMode);
  add(s, "   DO_DrawMask %d\n", sv->DO_DrawMask);
  add(s, "   Blend_Mode %d\n", sv->Blend_Mode);
  if (sv->N_otseq <= 0) {
    s += "No object ordering sequence";
  } else {
    s += "Object rendering sequence:\n   ";
    // The count is capped at the array size so that the loop can't run past otseq. The comma test
    // uses the capped n too, so none follows the last name.
    const int n = sv->N_otseq < PLIV_MAX_OTSEQ ? sv->N_otseq : PLIV_MAX_OTSEQ;
    for (int i = 0; i < n; ++i) {
      s += PLIV_ObjectTypeCode2ObjectTypeName(sv->otseq[i]);
      if (i < n - 1) s += ", ";
    }
    s += "\n";
  }
  add(s, "   Group Name %s, indexed %d\n", text(sv->CurGroupName), sv->iCurGroup);
  // Looked up by name in VSv, not through iState, so the answer belongs to the state printed by
  // name even if the index differs. No state or no match gives NO.
  bool anat = false;
  if (sv->State && sv->VSv) {
    for (int i = 0; i < sv->N_VSv; ++i) {
      if (sv->VSv[i].Name && std::strcmp(sv->VSv[i].Name, sv->State) == 0) {
        anat = sv->VSv[i].AnatCorrect != 0;
        break;
      }
    }
  }
  add(s, "   Current State %s, indexed %d, Anatomical %s\n", text(sv->State), sv->iState, anat ? "YES" : "NO");
  add(s, "   N_DO = %d\n", sv->N_DO);
  s += "   RegistDO = ";
  for (int i = 0; sv->RegistDO && i < sv->N_DO; ++i) {
    const int id = sv->RegistDO[i].iDO;
    const char *label = "NO OBJECT!";
    // An index outside the vector keeps the substitute label, so a stale entry shows up in the
    // report instead of being followed.
    if (id >= 0 && id < PLIVg_N_DOv && PLIVg_DOv) label = text(PLIV_ADO_Label(PLIVg_DOv[id].OP));
    add(s, "[id %d] %s \n%s", id, label, i < sv->N_DO - 1 ? "               " : "");
  }
  add(s, "   N_ColList = %d\n", sv->N_ColList);
  s += "   ColList = ";
  for (int i = 0; sv->ColList && i < sv->N_ColList; ++i) {
    const PLIV_ColorListStruct *cl = sv->ColList[i];
    // Null slots are skipped, so the numbers in brackets can have gaps.
    if (cl == nullptr) continue;
    const char *label = "NO OBJECT!";
    if (cl->idcode_str && PLIVg_DOv) {
      // A colour list names its object by identifier code only, so the index has to be searched
      // for; a code no longer in the vector keeps the substitute label.
      const int id = PLIV_whichDO(cl->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
      if (id >= 0) label = text(PLIV_ADO_Label(PLIVg_DOv[id].OP));
    }
    add(s, "[%d] for DO %s, id %s, Remix %d, RemixID %d, %d colors, N_links = %d\n%s", i, label, text(cl->idcode_str),
        cl->Remix, cl->RemixID, cl->N_glar_floats, cl->N_links, i < sv->N_ColList - 1 ? "             " : "");
  }
  s += sv->X ? "   X struct defined.\n" : "   X struct is NULL!\n";
  add(s, "   DO in focus %d\n", sv->Focus_DO_ID);
  add(s, "\nView States (%d total):\n", sv->N_VSv);
  for (int i = 0; sv->VSv && i < sv->N_VSv; ++i) {
    // FOV and auto_FOV_val run parallel to VSv, one value for each state. States count from 0 and
    // the second number is the last index, so the first of three reads 0/2.
    add(s, "\nView State %d/%d (FOV = %f) (autoFOVval = %f):\n", i, sv->N_VSv - 1, sv->FOV ? sv->FOV[i] : 0.0,
        sv->auto_FOV_val ? sv->auto_FOV_val[i] : 0.0);
    // The text comes through a hook and is freed here once copied; a null one adds an error line
    // and the loop goes on.
    char *vsi = PLIV_viewer_parts().view_state_info(&sv->VSv[i], 0);
    if (vsi) {
      s += vsi;
      std::free(vsi);
    } else {
      s += "*** Error in PLIV_Show_ViewState ***\n";
    }
  }
  add(s, "\nStandard viewing mode: %d\n", sv->StdView);
  add(s, "\nBackground Modulation Factor= %f\n", sv->Back_Modfact);
  add(s, "\nLast non mappable visited %d\n", sv->LastNonMapStateID);
  char *ser = PLIV_EnablingState_Info(&sv->SER);
  // text covers the null that PLIV_EnablingState_Info gives when memory runs out, which "%s" must
  // not receive.
  add(s, "Enabling state in sv->SER\n%s", text(ser));
  std::free(ser);
  s += "\n";
  return hand_over(s);
}

// A null viewer is no failure: its one-line report is written and the result is true.
bool PLIV_Show_SurfaceViewer_Struct(const PLIV_SurfaceViewer *sv, FILE *out) {
  static const char FuncName[] = {"PLIV_Show_SurfaceViewer_Struct"};
  char *s = PLIV_SurfaceViewer_StructInfo(sv, 0);
  if (s == nullptr) {
    PLIV_SL_Err("Failed in PLIV_SurfaceViewer_StructInfo");
    return false;
  }
  std::fputs(s, out ? out : stdout);
  std::free(s);
  return true;
}
