#include "surface/objects/mask_object_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/number_strings.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/object_upcalls.h"

namespace {

bool type_is(const char *mtype, const char *a, const char *b) {
  return PLIV_iswordsame_ci(mtype, a) == 1 || PLIV_iswordsame_ci(mtype, b) == 1;
}

// The four types a mask's surface is drawn as, letter case ignored.
bool drawable_type(const char *mtype) { return type_is(mtype, "box", "cube") || type_is(mtype, "ball", "sphere"); }

PLIV_MaskDO *registered_mask(int i) { return PLIV_object_upcalls().registered_mask(i); }

bool mode_ok(int trans) { return trans >= 0 && trans <= 17; }

// The first letter 'a'..'y' that no registered mask uses and that is not
// `taken` (the letter just given to a mask that may not be registered yet).
// Without `taken`, a holder displaced by a mask not yet registered (a markup
// mask) could get its own letter back, and two masks would share one name.
void give_automatic_name(PLIV_MaskDO *mdo, char taken) {
  static const char FuncName[] = "PLIV_MDO_SetVarName";
  mdo->varname[0] = '\0';
  bool used[26] = {};
  if (taken >= 'a' && taken <= 'z') used[taken - 'a'] = true;
  for (int i = 0;; ++i) {
    const PLIV_MaskDO *m = registered_mask(i);
    if (m == nullptr) break;
    if (m->varname[0] == '\0') continue;
    if (m->varname[0] < 'a' || m->varname[0] > 'z') {
      PLR_Err("Bad variable name for mdo %s", m->Label ? m->Label : "NULL");
      continue;
    }
    used[m->varname[0] - 'a'] = true;
  }
  for (int c = 0; c < 25; ++c)
    if (!used[c]) {
      mdo->varname[0] = static_cast<char>('a' + c);
      mdo->varname[1] = '\0';
      return;
    }
}

bool all_finite(const float *v, int n) { return v == nullptr || PLIV_finite_numbers(v, n); }

// What a parameter change may alter and a failed rebuild must give back:
// type, geometry, colours and mode.  The label is not part of the drawing
// and stays as set.
struct MaskShape {
  char mtype[PLIV_MASK_TYPE_LENGTH];
  std::vector<float> cen, hdim, init_hdim, init_col, dcolv;
  float dim;
  int trans;
};

std::vector<float> copy_of(const float *v, int n) { return v ? std::vector<float>(v, v + n) : std::vector<float>(); }
void put_back(float *v, const std::vector<float> &from) {
  if (v != nullptr) std::copy(from.begin(), from.end(), v);
}

MaskShape shape_of(const PLIV_MaskDO *mdo) {
  MaskShape m{};
  std::memcpy(m.mtype, mdo->mtype, sizeof m.mtype);
  const int n = mdo->N_obj > 0 ? mdo->N_obj : 0;
  m.cen = copy_of(mdo->cen, 3 * n);
  m.hdim = copy_of(mdo->hdim, 3 * n);
  m.init_hdim = copy_of(mdo->init_hdim, 3 * n);
  m.init_col = copy_of(mdo->init_col, 4 * n);
  m.dcolv = copy_of(mdo->dcolv, 4 * n);
  m.dim = mdo->dim;
  m.trans = mdo->trans;
  return m;
}

void restore_shape(PLIV_MaskDO *mdo, const MaskShape &m) {
  std::memcpy(mdo->mtype, m.mtype, sizeof m.mtype);
  put_back(mdo->cen, m.cen);
  put_back(mdo->hdim, m.hdim);
  put_back(mdo->init_hdim, m.init_hdim);
  put_back(mdo->init_col, m.init_col);
  put_back(mdo->dcolv, m.dcolv);
  mdo->dim = m.dim;
  mdo->trans = m.trans;
}

}  // namespace

bool PLIV_is_mask_type_ok(const char *mtype) {
  return mtype != nullptr &&
         (type_is(mtype, "box", "cube") || std::strstr(mtype, "sphere") != nullptr || std::strstr(mtype, "ball") != nullptr);
}

int PLIV_MDO_New_Params(PLIV_MaskDO *mdo, const float *cen, const float *hdim, const float *col, const char *label,
                        const char *mtype, float alpha, float dim_fac, int trans) {
  static const char FuncName[] = "PLIV_MDO_New_Params";
  if (mdo == nullptr) return -1;
  const unsigned char sent = mdo->SO != nullptr ? mdo->SO->SentToOrnu : 0;
  bool rebuild = false;
  const bool any_pointer = cen || hdim || col || label || mtype;
  if (!any_pointer && alpha < 0.0f && dim_fac < 0.0f && !mode_ok(trans)) return -1;
  // A typed number beyond the float range arrives as an infinity: no
  // surface can be built from it, so it is refused before anything changes.
  if (!all_finite(cen, 3) || !all_finite(hdim, 3) || !all_finite(col, 4) || std::isnan(alpha) ||
      std::isnan(dim_fac)) {
    PLR_Err("Mask centre, size and colour must be finite numbers");
    return -2;
  }
  const MaskShape before = shape_of(mdo);

  float made_hdim[3], made_init_hdim[3];
  const float *new_hdim = hdim;
  bool made = false;
  if (any_pointer) {
    if (hdim != nullptr && !drawable_type(mdo->mtype)) {
      PLR_Err("Cannot change dims for type %s", mdo->mtype);
      return -2;
    }
    if (mtype != nullptr && !PLIV_is_mask_type_ok(mtype)) {
      PLR_Err("Not ready for type %s", mtype);
      return -2;
    }
    if (mtype != nullptr) {
      (void)PLIV_Set_MaskDO_Type(mdo, mtype);
      rebuild = true;
      if (type_is(mdo->mtype, "ball", "sphere") && hdim == nullptr && mdo->N_obj > 0) {
        for (int k = 0; k < 3; ++k) {
          made_hdim[k] = mdo->hdim[0];
          made_init_hdim[k] = mdo->init_hdim[0];
        }
        new_hdim = made_hdim;
        made = true;
      }
    }
    if (label != nullptr) (void)PLIV_Set_MaskDO_Label(mdo, label);
    if (cen != nullptr) {
      if (drawable_type(mdo->mtype)) {
        if (mdo->N_obj > 0) {
          float d[3];
          for (int k = 0; k < 3; ++k) d[k] = cen[k] - mdo->init_cen[k];
          for (int i = 0; i < mdo->N_obj; ++i)
            for (int k = 0; k < 3; ++k) mdo->cen[3 * i + k] = mdo->init_cen[3 * i + k] + d[k];
        }
        rebuild = true;
      } else if (PLIV_iswordsame_ci(mdo->mtype, "surf") == 1 && mdo->SO != nullptr) {
        PLR_Warn(
            "Not quite, you cannot revert to initial positions this wayNeed at least to store initial center "
            "somewhere...");
        PLIV_SurfaceObject *SO = mdo->SO;
        float d[3];
        for (int k = 0; k < 3; ++k) d[k] = cen[k] - SO->Center[k];
        for (int n = 0; n < SO->N_Node; ++n)
          for (int k = 0; k < 3; ++k) SO->NodeList[SO->NodeDim * n + k] += d[k];
        for (int k = 0; k < 3; ++k) SO->Center[k] = cen[k];
      }
    }
    if (new_hdim != nullptr) {
      (void)PLIV_Set_MaskDO_Dim(mdo, new_hdim);
      if (made) (void)PLIV_Set_MaskDO_InitDim(mdo, made_init_hdim);
      rebuild = true;
    }
    if (col != nullptr) {
      (void)PLIV_Set_MaskDO_Color(mdo, col, -1.0f);
      rebuild = true;
    }
  }
  if (mode_ok(trans)) {
    (void)PLIV_Set_MaskDO_Trans(mdo, trans);
    rebuild = true;
  }
  if (alpha >= 0.0f) {
    (void)PLIV_Set_MaskDO_Alpha(mdo, alpha);
    rebuild = true;
  }
  if (dim_fac >= 0.0f) {
    (void)PLIV_Set_MaskDO_Color(mdo, nullptr, dim_fac);
    rebuild = true;
  }
  if (rebuild && !PLIV_AccessorizeMDO(mdo)) {
    PLR_Err("Failed to create SO etc!");
    // Unlike a plain failed rebuild, which would keep the new values and
    // leave the mask without a surface (undrawable on every redraw), the
    // mask gets back the shape it had and the surface built from it.
    restore_shape(mdo, before);
    if (PLIV_AccessorizeMDO(mdo)) mdo->SO->SentToOrnu = sent;
    return -1;
  }
  if (mtype == nullptr && hdim == nullptr && col == nullptr && mdo->SO != nullptr) mdo->SO->SentToOrnu = sent;
  return 1;
}

bool PLIV_is_single_lowercase_letter(const char *s) {
  return s != nullptr && s[0] >= 'a' && s[0] <= 'z' && s[1] == '\0';
}

bool PLIV_is_box_mask_type(const char *s) {
  return s != nullptr && !(std::strstr(s, "sphere") != nullptr && std::strstr(s, "ball") != nullptr);
}

PLIV_MaskDO *PLIV_MDO_GetVar(const char *name) {
  if (name == nullptr) return nullptr;
  for (int i = 0;; ++i) {
    PLIV_MaskDO *m = registered_mask(i);
    if (m == nullptr) return nullptr;
    if (m->varname[0] == name[0]) return m;
  }
}

bool PLIV_MDO_SetVarName(PLIV_MaskDO *mdo, const char *name) {
  static const char FuncName[] = "PLIV_MDO_SetVarName";
  if (mdo == nullptr) return false;
  if (name == nullptr) {
    give_automatic_name(mdo, '\0');
    return true;
  }
  if (name[0] < 'a' || name[0] > 'z') {
    PLR_Err("Bad variable name %s", name);
    return false;
  }
  PLIV_MaskDO *holder = PLIV_MDO_GetVar(name);
  mdo->varname[0] = name[0];
  mdo->varname[1] = '\0';
  if (holder != nullptr && holder != mdo) give_automatic_name(holder, mdo->varname[0]);
  return true;
}
