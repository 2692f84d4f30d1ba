#include "viewer/session/visual_state_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <unistd.h>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/number_strings.h"
#include "runtime/temporary_output_file.h"
#include "runtime/upcall_defaults.h"
#include "runtime/whole_file_read.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields.h"
#include "viewer/session/output_names.h"
#include "viewer/view/clip_plane_state.h"

namespace {

// Without a window: no positions to save, nothing moved or resized.
bool no_shell(PLIV_SurfaceViewer *, int *, int *, int *, int *) { return false; }
void no_move(PLIV_SurfaceViewer *, int, int) {}
bool no_controller(PLIV_SurfaceViewer *, int *, int *) { return false; }
bool no_controller_move(PLIV_SurfaceViewer *, int, int) { return false; }
constexpr PLIV_VisualStateWindowHooks kHeadless = {no_shell, no_move, no_move, no_controller, no_controller_move};
PLIV_VisualStateWindowHooks g_hooks = kHeadless;

constexpr size_t kVectorLimit = 2998;
constexpr long kMaxPosition = 32767;
const char kExtension[] = ".zarl.vvs";
// A state file holds a few hundred attributes: far less than this.
constexpr size_t kStateFileBytes = size_t(16) << 20;

bool ends_with(const std::string &s, const char *tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void log_error(const char *routine, const char *text) {
  if (PLIVg_CF != nullptr && PLIVg_CF->MessageList != nullptr)
    PLIV_RegisterMessage(PLIVg_CF->MessageList, text, routine, 3, 1);
}

// Sets attribute name to the n values of v, "%f " each; false when the
// text would be too long (the attribute then holds what fitted).
bool set_vector(void *nel, const char *name, const float *v, int n) {
  std::string text;
  char piece[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(piece, sizeof piece, "%f ", static_cast<double>(v[i]));
    if (text.size() + std::strlen(piece) > kVectorLimit) {
      std::fprintf(stderr, "Error %s\nVector exceeded buffer length.\n", "PLIV_SaveVisualState");
      NI_set_attribute(nel, name, text.c_str());
      return false;
    }
    text += piece;
  }
  NI_set_attribute(nel, name, text.c_str());
  return true;
}
void set_float(void *nel, const char *name, float v) {
  char t[64];
  std::snprintf(t, sizeof t, "%f", static_cast<double>(v));
  NI_set_attribute(nel, name, t);
}
void set_int(void *nel, const char *name, int v) {
  char t[32];
  std::snprintf(t, sizeof t, "%d", v);
  NI_set_attribute(nel, name, t);
}

// Reads n numbers of attribute name into v; false when absent or short.
bool get_numbers(void *nel, const char *name, float *v, int n) {
  const char *a = NI_get_attribute(nel, name);
  if (a == nullptr) return false;
  std::string copy(a);
  float tmp[16] = {};
  if (n > 16) return false;
  if (PLIV_StringToNum(copy.data(), tmp, n, 1) < n) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(tmp[i])) return false;
  for (int i = 0; i < n; ++i) v[i] = tmp[i];
  return true;
}

// An integer attribute within [lo, hi]; out of range warns and is not applied.
template <typename T>
void apply_int(void *nel, const char *name, T *field, long lo, long hi) {
  float v = 0;
  if (!get_numbers(nel, name, &v, 1)) return;
  const double t = std::trunc(static_cast<double>(v));
  if (t < static_cast<double>(lo) || t > static_cast<double>(hi)) {
    std::fprintf(stderr, "Warning PLIV_ApplyVisualState: %s of %g is outside [%ld, %ld]; not applied.\n", name, t, lo,
                 hi);
    return;
  }
  *field = static_cast<T>(static_cast<long>(t));  // a byte field keeps the low byte
}

void write_position(void *nel, const char *xname, const char *yname, int x, int y, int sw, int sh) {
  if (x < 0 || x >= sw)
    std::fprintf(stderr, "Warning PLIV_SaveVisualState: X position is %d, outside of [0,%d[\n", x, sw);
  else
    set_int(nel, xname, x);
  if (y < 0 || y >= sh)
    std::fprintf(stderr, "Warning PLIV_SaveVisualState: Y position is %d, outside of [0,%d[\n", y, sh);
  else
    set_int(nel, yname, y);
}

}  // namespace

void PLIV_install_visual_state_window_hooks(const PLIV_VisualStateWindowHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_VisualStateWindowHooks &PLIV_visual_state_window_hooks(void) { return g_hooks; }

std::string PLIV_visual_state_file_name(const char *fname) {
  if (fname == nullptr || *fname == '\0') return std::string("test") + kExtension;
  std::string name(fname);
  if (!ends_with(name, kExtension)) name += kExtension;
  return name;
}

bool PLIV_SaveVisualState(const char *fname, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_SaveVisualState";
  if (sv == nullptr || sv->iState < 0 || sv->GVS == nullptr || sv->FOV == nullptr) return false;
  const std::string file = PLIV_visual_state_file_name(fname);
  if (!PLIV_may_write_output(file, FuncName)) return false;
  PLIV_set_dset_quiet(1);
  NI_element *nel = PLIV_NewNel(PLIV_VIEWER_VISUAL_SETTING, nullptr, nullptr, 0, nullptr, nullptr);
  if (nel == nullptr) {
    PLIV_S_Err("Failed to create nel.");
    log_error(FuncName, "Failed to create nel.");
    return false;
  }
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  bool ok = set_vector(nel, "currentQuat", g.currentQuat, 4) && set_vector(nel, "translateVec", g.translateVec, 2) &&
            set_vector(nel, "clear_color", sv->clear_color, 4);
  if (ok) {
    set_float(nel, "FOV", sv->FOV[sv->iState]);
    set_float(nel, "Aspect", sv->Aspect);
    set_int(nel, "WindWidth", sv->WindWidth);
    set_int(nel, "WindHeight", sv->WindHeight);
    int x = 0, y = 0, sw = 0, sh = 0;
    if (g_hooks.shell_position(sv, &x, &y, &sw, &sh)) {
      write_position(nel, "WindX", "WindY", x, y, sw, sh);
      int cx = 0, cy = 0;
      if (g_hooks.controller_position(sv, &cx, &cy))
        write_position(nel, "ContX", "ContY", cx, cy, sw, sh);
    }
    set_int(nel, "BF_Cull", sv->BF_Cull);
    set_float(nel, "Back_Modfact", sv->Back_Modfact);
    set_int(nel, "PolyMode", sv->PolyMode);
    set_int(nel, "DO_DrawMask", sv->DO_DrawMask);
    set_int(nel, "ShowEyeAxis", sv->ShowEyeAxis);
    set_int(nel, "ShowMeshAxis", sv->ShowMeshAxis);
    set_int(nel, "ShowWorldAxis", sv->ShowWorldAxis);
    set_int(nel, "ShowCrossHair", sv->ShowCrossHair);
    set_int(nel, "ShowForeground", sv->ShowForeground);
    set_int(nel, "ShowBackground", sv->ShowBackground);
    // The element is formed in memory and written beside the file, which
    // it replaces only once whole: a failed write leaves the old file.
    PLIV_TemporaryOutput out;
    if (!out.open(file)) {
      std::fprintf(stderr, "%s: Can't open file\n", FuncName);
      ok = false;
    } else {
      NI_stream ns = NI_stream_open("str:", "w");
      ok = ns != nullptr && NI_write_element(ns, nel, NI_TEXT_MODE | NI_HEADERSHARP_FLAG) > 0;
      if (ok) {
        const char *text = NI_stream_getbuf(ns);
        const size_t n = text != nullptr ? strnlen(text, static_cast<size_t>(std::max(NI_stream_getbufsize(ns), 0))) : 0;
        ok = n > 0 && std::fwrite(text, 1, n, out.fp()) == n;
      }
      if (ns != nullptr) NI_stream_close(ns);
      ok = ok && out.commit(true);  // the overwrite rule was applied above
      if (!ok) std::fprintf(stderr, "Error %s: Failed to write %s.\n", FuncName, file.c_str());
    }
  }
  NI_free_element(nel);
  return ok;
}

namespace {
bool apply_visual_state(void *nel, PLIV_SurfaceViewer *sv, const std::string &dir);
}  // namespace

bool PLIV_LoadVisualState(const char *fname, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_LoadVisualState";
  if (sv == nullptr) return false;
  const std::string file = PLIV_visual_state_file_name(fname);
  // Only a regular file is read: a FIFO would hold the viewer until something wrote to it.
  if (const std::string why = ORNU_non_regular_file_problem(file.c_str()); !why.empty()) {
    PLIV_S_Err("Can't read %s: it %s", file.c_str(), why.c_str());
    return false;
  }
  if (access(file.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "%s: Can't open file\n", FuncName);
    return false;
  }
  // At most kStateFileBytes are read: a file that keeps growing, or a huge
  // one, would otherwise hold the viewer for as long as it is read.
  void *nel = NI_read_element_fromfile_within(file.c_str(), kStateFileBytes);
  bool ok = false;
  if (nel == nullptr) {
    PLIV_S_Err("Failed to read nel.\n");
    log_error(FuncName, "Failed to read nel.\n");
  } else {
    const size_t slash = file.rfind('/');
    ok = apply_visual_state(nel, sv, slash == std::string::npos ? std::string() : file.substr(0, slash));
    if (!ok) PLIV_S_Err("Failed to apply state");
    NI_free_element(nel);
  }
  return ok;
}

namespace {

bool apply_visual_state(void *nel, PLIV_SurfaceViewer *sv, const std::string &dir) {
  static const char FuncName[] = "PLIV_ApplyVisualState";
  if (nel == nullptr || sv == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  std::fprintf(stderr, "*** Reading from VVS file\n");
  // The clipping-plane file is read when clipping-plane mode is next
  // switched on; a state that names none clears the one pending.  The name
  // is taken only as a plain file name in the state file's directory: a
  // path given there could lead anywhere (a FIFO, a device).
  PLIV_ClipPlaneState *clip_state = PLIV_clip_planes();
  const char *clip = NI_get_attribute(nel, "clippingPlaneFile");
  std::free(clip_state->clippingPlaneFile);
  clip_state->clippingPlaneFile = nullptr;
  if (clip != nullptr) {
    const std::string plain(clip);
    if (plain.empty() || plain == "." || plain == ".." || plain.find('/') != std::string::npos)
      std::fprintf(stderr, "Warning %s: clippingPlaneFile %s is not a plain file name; not used.\n", FuncName, clip);
    else
      clip_state->clippingPlaneFile = strdup((dir.empty() ? plain : dir + "/" + plain).c_str());
  }
  float mode = 0;
  if (get_numbers(nel, "clippingPlaneMode", &mode, 1)) clip_state->clippingPlaneMode = mode > 0.5f ? 1 : 0;

  if (sv->GVS != nullptr) {
    PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
    // The rotation is a unit quaternion: one of another length is scaled to
    // unit length, one that cannot be (zero length) is not applied.
    float q[4];
    if (get_numbers(nel, "currentQuat", q, 4)) {
      double norm = 0.0;
      for (float c : q) norm += static_cast<double>(c) * c;
      norm = std::sqrt(norm);
      if (!(norm > 0.0) || !std::isfinite(norm)) {
        std::fprintf(stderr, "Warning %s: currentQuat of length %g is not a rotation; not applied.\n", FuncName, norm);
      } else {
        for (int k = 0; k < 4; ++k)
          g.currentQuat[k] = std::fabs(norm - 1.0) < 1e-6 ? q[k] : static_cast<float>(q[k] / norm);
      }
    }
    get_numbers(nel, "translateVec", g.translateVec, 2);
  }
  float fov = 0;
  // Without a current view state there is no field of view to set.
  if (get_numbers(nel, "FOV", &fov, 1) && sv->FOV != nullptr && sv->iState >= 0 && sv->iState < sv->N_VSv) {
    if (fov > 0.0f && fov < 180.0f)
      sv->FOV[sv->iState] = fov;
    else
      std::fprintf(stderr, "Warning %s: FOV of %f is outside ]0, 180[; not applied.\n", FuncName,
                   static_cast<double>(fov));
  }
  float aspect = 0;
  if (get_numbers(nel, "Aspect", &aspect, 1) && aspect > 0.0f) sv->Aspect = aspect;
  apply_int(nel, "WindWidth", &sv->WindWidth, 1, 10000);
  apply_int(nel, "WindHeight", &sv->WindHeight, 1, 10000);

  // Window positions are checked as the integer settings are, before any
  // conversion: X gives a window position in 16 bits.
  int x = -1, y = -1;
  apply_int(nel, "WindX", &x, 0, kMaxPosition);
  apply_int(nel, "WindY", &y, 0, kMaxPosition);
  if (x >= 0 && y >= 0) g_hooks.move_shell(sv, x, y);
  int cx = -1, cy = -1;
  apply_int(nel, "ContX", &cx, 0, kMaxPosition);
  apply_int(nel, "ContY", &cy, 0, kMaxPosition);
  if (cx >= 0 && cy >= 0) g_hooks.move_controller(sv, cx, cy);

  get_numbers(nel, "clear_color", sv->clear_color, 4);
  // The switches take any int, a byte switch its low byte; only a number no
  // int holds is refused.
  constexpr long kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
  apply_int(nel, "BF_Cull", &sv->BF_Cull, kIntMin, kIntMax);
  float bm = 0;
  if (get_numbers(nel, "Back_Modfact", &bm, 1)) sv->Back_Modfact = bm;
  apply_int(nel, "PolyMode", &sv->PolyMode, 0, 4);
  apply_int(nel, "DO_DrawMask", &sv->DO_DrawMask, 0, 255);
  apply_int(nel, "ShowEyeAxis", &sv->ShowEyeAxis, kIntMin, kIntMax);
  apply_int(nel, "ShowMeshAxis", &sv->ShowMeshAxis, kIntMin, kIntMax);
  apply_int(nel, "ShowWorldAxis", &sv->ShowWorldAxis, kIntMin, kIntMax);
  apply_int(nel, "ShowCrossHair", &sv->ShowCrossHair, kIntMin, kIntMax);
  apply_int(nel, "ShowForeground", &sv->ShowForeground, kIntMin, kIntMax);
  apply_int(nel, "ShowBackground", &sv->ShowBackground, kIntMin, kIntMax);

  std::fprintf(stderr, "++     Notice %s:\nResizing main window to %d x %d\n", FuncName, sv->WindWidth, sv->WindHeight);
  g_hooks.resize_shell(sv, sv->WindWidth, sv->WindHeight);
  return true;
}

}  // namespace

bool PLIV_ApplyVisualState(void *nel, PLIV_SurfaceViewer *sv) { return apply_visual_state(nel, sv, ""); }
