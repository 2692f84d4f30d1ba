/*
 * Saves the clipping planes' settings as a commented markup element, reads them back, and turns
 * planes to saved angles or to an equation. Writing goes to a temporary output that takes the
 * final name only at commit; reading collects and checks the values first and applies them
 * afterwards. Both routes that move a plane end in PLIV_ClipPlane_Tilt, which is given
 * differences, so absolute angles are first reduced by the plane's starting angles and offsets by
 * the common fields' d. The state from PLIV_clip_planes() and the common fields PLIVg_CF are
 * shared by these routines.
 */
#include "viewer/keys/clip_plane_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "runtime/file_system.h"
#include "runtime/number_strings.h"
#include "runtime/temporary_output_file.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_window.h"

namespace {

// A plane file holds a few hundred bytes.
constexpr off_t kMaxPlaneFileBytes = 1 << 20;

// Degrees, indexed from 0. The reader also uses these as defaults, so that a plane missing from
// the file gets a difference of 0.
constexpr float kStartX[PLIV_N_CLIP_PLANES] = {0, 90, 0, 180, 270, 180};
constexpr float kStartY[PLIV_N_CLIP_PLANES] = {0, 0, 90, 0, 0, 270};

// Clamped to 0..PLIV_N_CLIP_PLANES because the result bounds loops over arrays of that size.
// Without common fields there are no planes.
int plane_count() {
  if (PLIVg_CF == nullptr) return 0;
  const int n = PLIVg_CF->ClipPlaneCount;
  return n < 0 ? 0 : (n > PLIV_N_CLIP_PLANES ? PLIV_N_CLIP_PLANES : n);
}

// k is not checked here: callers must keep it within the planes. Without common fields the offset
// counts as 0.
double common_offset(int k) { return PLIVg_CF != nullptr ? PLIVg_CF->ClipPlaneEq[k][3] : 0.0; }

// value is called with each index from 0 to n - 1. Two values 1 and 2 come out as
// "1.000000,2.000000" between the quotes.
template <class Value>
void write_list(std::FILE *f, const char *name, int n, Value value) {
  std::fprintf(f, "# %s  = \"", name);
  for (int k = 0; k < n; ++k) std::fprintf(f, "%f%s", static_cast<double>(value(k)), k + 1 < n ? "," : "\"\n");
  // The loop writes the closing quote with its last number, so an empty list has to close it here.
  if (n == 0) std::fprintf(f, "\"\n");
}

// One number from an attribute of the element; false when absent or not
// exactly one number.
bool one_number(void *nel, const char *attr, float *v) {
  const char *s = NI_get_attribute(nel, attr);
  if (s == nullptr) return false;
  // PLIV_StringToNum gets a writable copy, so the element's own text stays untouched.
  std::string copy(s);
  return PLIV_StringToNum(copy.data(), v, 1, 1) == 1;
}

// A saved number plus 0.5 truncated to an int; false past the int range,
// where the conversion is undefined.
bool rounded_int(float v, int *n) {
  const float r = v + 0.5f;
  // The negated test also rejects nan, for which both comparisons are false. The upper bound is
  // exclusive because 2147483648 is one past the largest int, while the lower bound is itself a
  // valid int.
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) return false;
  *n = static_cast<int>(r);
  return true;
}

}  // namespace

bool PLIV_ClipPlane_WriteFile(const char *name, bool overwrite) {
  if (name == nullptr || name[0] == '\0') {
    std::fprintf(stderr, "Error PLIV_ClipPlane_Write: No file name.\n");
    return false;
  }
  std::fprintf(stderr, "s = %s\n", name);
  // Written beside the name and moved into place only once whole: a failed
  // write leaves the old file, and a link at the name is replaced, never
  // written through.
  if (!overwrite && THD_name_exists(name)) {
    std::fprintf(stderr, "Error PLIV_ClipPlane_Write: %s exists; not replaced.\n", name);
    return false;
  }
  PLIV_TemporaryOutput out;
  if (!out.open(name)) {
    std::perror("Error opening output file");
    return false;
  }
  // The stream belongs to out, so it is not closed here; a return before commit leaves the named
  // file as it was.
  std::FILE *f = out.fp();
  const PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  const int n = plane_count();
  std::fprintf(f, "# <Viewer_Visual_Setting\n");
  std::fprintf(f, "# sel_plane_num  = \"%d\"\n", s.sel_plane_num);
  std::fprintf(f, "# tilt_inc  = \"%f\"\n", static_cast<double>(s.tilt_inc));
  std::fprintf(f, "# scroll_inc  = \"%f\"\n", static_cast<double>(s.scroll_inc));
  write_list(f, "x_axis_rotations", n, [&](int k) { return s.x_axis_rotations[k]; });
  write_list(f, "y_axis_rotations", n, [&](int k) { return s.y_axis_rotations[k]; });
  // Offsets come from the common fields' equations, whereas the angles above come from the
  // clipping-plane state.
  write_list(f, "normal_offsets", n, [&](int k) { return common_offset(k); });
  // Attribute names count planes from 1, the array from 0: planeActive[0] is written as
  // plane_1_act. The reader builds its names the same way.
  for (int k = 0; k < n; ++k) std::fprintf(f, "# plane_%d_act   = \"%d\"\n", k + 1, s.planeActive[k]);
  std::fprintf(f, "# />\n");
  // overwrite is passed again because the name may have been taken since the check at the top. The
  // second existence test only chooses the message.
  if (!out.commit(overwrite)) {
    if (!overwrite && THD_name_exists(name))
      std::fprintf(stderr, "Error PLIV_ClipPlane_Write: %s exists; not replaced.\n", name);
    else
      std::fprintf(stderr, "Error PLIV_ClipPlane_Write: Failed to write %s.\n", name);
    return false;
  }
  return true;
}

void PLIV_ClipPlane_Write(char *name, void *data) {
  auto *sv = static_cast<PLIV_SurfaceViewer *>(data);
  bool overwrite = false;
  // A name taken in any form (a dangling link too) is replaced only when
  // the user says so.
  if (name != nullptr && THD_name_exists(name)) {
    const auto ask = PLIV_key_window().ask_yes_no;
    const std::string q = std::string("Replace ") + name + "?";
    // Only the answer 1 replaces the file; any other result leaves it alone.
    overwrite = ask(sv, q.c_str()) == 1;
    if (!overwrite) {
      std::fprintf(stderr, "Error PLIV_ClipPlane_Write: %s exists; not replaced.\n", name);
      return;
    }
  }
  // For a name that was free, overwrite is still false, so a file that appears there in the
  // meantime is refused, not replaced.
  PLIV_ClipPlane_WriteFile(name, overwrite);
}

// Entries past the returned count keep what the caller put there, which is how the reader's
// defaults survive a short list. "1,,3" gives 1, 0, 3, since atof reads 0 at the second comma, and
// "1,2," gives two values.
int PLIV_ClipPlane_GetParams(void *nel, const char *attr, float params[6]) {
  const char *s = NI_get_attribute(nel, attr);
  if (s == nullptr) return -1;
  int n = 0;
  const char *p = s;
  while (n < PLIV_N_CLIP_PLANES && *p != '\0') {
    params[n++] = static_cast<float>(std::atof(p));
    p = std::strchr(p, ',');
    if (p == nullptr) break;
    ++p;
  }
  return n;
}

// k indexes the three arrays unchecked, so it must lie in 0..5. The arrays hold absolute values as
// saved, not differences.
bool PLIV_ClipPlane_ApplyParams(int k, const float x[6], const float y[6], const float offsets[6]) {
  float dx = 0, dy = 0;
  PLIV_ClipPlane_RelativeAngles(k, x[k], y[k], &dx, &dy);
  PLIV_ClipPlane_Tilt(0, k, 0, 0, dx, dy, PLIV_ClipPlane_OffsetDelta(k, offsets[k]));
  return true;
}

// Index 1 starts at (90, 0), so saved angles (100, 5) become (10, 5). An index outside the planes
// is measured from (0, 0), and either output may be null.
void PLIV_ClipPlane_RelativeAngles(int k, float x, float y, float *dx, float *dy) {
  const bool known = k >= 0 && k < PLIV_N_CLIP_PLANES;
  if (dx != nullptr) *dx = x - (known ? kStartX[k] : 0.0f);
  if (dy != nullptr) *dy = y - (known ? kStartY[k] : 0.0f);
}

float PLIV_ClipPlane_OffsetDelta(int k, float offset) {
  // An unknown plane has no common d to subtract, and the check keeps common_offset within its
  // array. For a known plane with d 20, a saved 30 gives 10.
  if (k < 0 || k >= PLIV_N_CLIP_PLANES) return offset;
  return static_cast<float>(offset - common_offset(k));
}

// In the general case x comes from b / c and y from a / c, so only the ratios matter: the normal
// (0, 1, 1) gives x 45 and y 0.
void PLIV_ClipPlane_AnglesFromEquation(const float eq[4], float angles[2]) {
  constexpr double kDeg = 180.0 / M_PI;
  const double a = eq[0], b = eq[1], c = eq[2];
  double x = 0, y = 0;
  if (c == 1.0) {
    x = 0, y = 0;
  } else if (c == -1.0) {
    x = 180, y = 0;
  } else if (std::fabs(c) < 1e-6) {
    // A normal along y gives (90, 0) and one along x gives (0, 90). With both a and b present the
    // ratio is taken each way, so a = b gives 45 and 45.
    if (std::fabs(a) < 1e-6)
      x = 90, y = 0;
    else if (std::fabs(b) < 1e-6)
      x = 0, y = 90;
    else
      x = std::atan(b / a) * kDeg, y = std::atan(a / b) * kDeg;
  } else {
    x = std::atan(b / c) * kDeg;
    y = std::atan(a / c) * kDeg;
    if (c < 0) x = 180 - x, y = 180 - y;
  }
  angles[0] = static_cast<float>(x);
  angles[1] = static_cast<float>(y);
}

// Goes through the same differences and the same tilt call as PLIV_ClipPlane_ApplyParams, starting
// from a normal instead of saved angles. A null eq is refused as well as a bad index.
bool PLIV_ClipPlane_ApplyEquation(int k, const float eq[4]) {
  if (k < 0 || k >= PLIV_N_CLIP_PLANES || eq == nullptr) return false;
  float angles[2];
  PLIV_ClipPlane_AnglesFromEquation(eq, angles);
  float dx = 0, dy = 0;
  PLIV_ClipPlane_RelativeAngles(k, angles[0], angles[1], &dx, &dy);
  PLIV_ClipPlane_Tilt(0, k, 0, 0, dx, dy, PLIV_ClipPlane_OffsetDelta(k, eq[3]));
  return true;
}

// The separator is the plus sign, so a negative number follows it directly: "1+0+0+-20" gives 1,
// 0, 0, -20. Entries past the returned count are not written.
int PLIV_ClipPlane_GetEquation(void *nel, const char *attr, float eq[4]) {
  const char *s = NI_get_attribute(nel, attr);
  if (s == nullptr) return -1;
  int n = 0;
  for (const char *p = s; n < 4 && p != nullptr && *p != '\0'; ++n) {
    eq[n] = static_cast<float>(std::atof(p));
    p = std::strchr(p, '+');
    if (p != nullptr) ++p;
  }
  return n;
}

// Works in stages: open and size check, read, parse, collect, check, apply. Nothing in the state
// or *active changes before the finite-number check has passed.
bool PLIV_ClipPlane_Read(const char *name, int *active) {
  if (name == nullptr) {
    std::fprintf(stderr, "Clipping plane file not supplied.\n");
    return false;
  }
  // The marker may stand anywhere in the name, not just at its end.
  if (std::strstr(name, ".zarl.vvs") == nullptr) {
    std::fprintf(stderr, "Invalid clipping plane file name.\n");
    return false;
  }
  // Only a regular file is read: the open does not wait (a FIFO named
  // here would otherwise hold the viewer until someone writes to it).
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::perror("Error opening clipping plane file.");
    return false;
  }
  struct stat st;
  // Asked of the open descriptor rather than the name, so the answer concerns the very file that
  // is read. The size limit also bounds the buffer allocated next.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPlaneFileBytes) {
    ::close(fd);
    std::fprintf(stderr, "Error PLIV_ClipPlane_Read: %s is not a plane file (a regular file of at most %ld bytes).\n",
                 name, static_cast<long>(kMaxPlaneFileBytes));
    return false;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // A read may deliver less than asked, so it repeats until the buffer is full. An interrupted
  // call is retried; end of file or another error ends the loop, and the text is cut to what
  // arrived.
  while (got < text.size()) {
    const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  text.resize(got);
  void *nel = NI_read_element_fromstring(text.c_str());
  if (nel == nullptr) {
    std::perror("Failed to read nel.");
    return false;
  }
  // Every value is read and checked before any is applied: a file holding
  // a value that is not a finite number (nan, 1e309) changes nothing.
  float sel = 0, tilt = 0, scroll = 0, act[PLIV_N_CLIP_PLANES] = {};
  const bool has_sel = one_number(nel, "sel_plane_num", &sel);
  const bool has_tilt = one_number(nel, "tilt_inc", &tilt);
  const bool has_scroll = one_number(nel, "scroll_inc", &scroll);
  bool has_act[PLIV_N_CLIP_PLANES] = {};
  // The names are kept in an array because bad may point at one of them when the message is
  // printed, long after the loop that built it.
  char act_attr[PLIV_N_CLIP_PLANES][32];
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    std::snprintf(act_attr[k], sizeof act_attr[k], "plane_%d_act", k + 1);
    has_act[k] = one_number(nel, act_attr[k], &act[k]);
  }
  // A plane the file gives no value for is turned and moved by nothing.
  float x[6], y[6], d[6];
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    x[k] = kStartX[k];
    y[k] = kStartY[k];
    d[k] = static_cast<float>(common_offset(k));
  }
  const int nx = PLIV_ClipPlane_GetParams(nel, "x_axis_rotations", x);
  const int ny = PLIV_ClipPlane_GetParams(nel, "y_axis_rotations", y);
  const int nd = PLIV_ClipPlane_GetParams(nel, "normal_offsets", d);
  // The numbers now sit in local arrays, so the element can go before the checks and their early
  // return.
  NI_free_element(nel);
  const char *bad = nullptr;
  // Records the first offending attribute and skips the rest. An absent list has count -1, so its
  // loop does not run.
  auto check = [&](const char *attr, bool has, const float *v, int n) {
    for (int k = 0; has && k < n && bad == nullptr; ++k)
      if (!std::isfinite(v[k])) bad = attr;
  };
  check("sel_plane_num", has_sel, &sel, 1);
  check("tilt_inc", has_tilt, &tilt, 1);
  check("scroll_inc", has_scroll, &scroll, 1);
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) check(act_attr[k], has_act[k], &act[k], 1);
  check("x_axis_rotations", true, x, nx);
  check("y_axis_rotations", true, y, ny);
  check("normal_offsets", true, d, nd);
  if (bad != nullptr) {
    std::fprintf(stderr, "Error PLIV_ClipPlane_Read: %s: %s holds a value that is not a finite number; nothing applied.\n",
                 name, bad);
    return false;
  }
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  // The selected plane indexes the planes' squares: only one of the six is taken.
  int n = -1;
  // The tilt by zero selects the plane without turning or moving it. A missing or out-of-range
  // number leaves both the selection and *active as they are.
  if (has_sel && rounded_int(sel, &n) && n >= 0 && n < PLIV_N_CLIP_PLANES) {
    if (active != nullptr) *active = n;
    PLIV_ClipPlane_Tilt(0, n, 0, 0, 0, 0, 0);
  }
  if (has_tilt) s.tilt_inc = tilt;
  if (has_scroll) s.scroll_inc = scroll;
  // The int is wrapped to a signed byte (256 gives 0, so plane off).
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    int on = 0;
    if (has_act[k] && rounded_int(act[k], &on)) s.previousPlaneActive[k] = static_cast<signed char>(on);
  }
  // Runs once all flags are in. A plane whose flag is absent from the file keeps its earlier
  // previousPlaneActive value, and that decides whether its angles are applied.
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k)
    if (s.previousPlaneActive[k]) PLIV_ClipPlane_ApplyParams(k, x, y, d);
  return true;
}

std::string PLIV_ClipPlane_DefaultName(const char *dir) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return PLIV_ClipPlane_DefaultNameAt(dir, tm);
}

std::string PLIV_ClipPlane_DefaultNameAt(const char *dir, const std::tm &tm) {
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. Nothing is padded: the time
  // 9:07 is written as 97.
  std::snprintf(buf, sizeof buf, "clippingPlane%d%d%d-%d%d.zarl.vvs", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min);
  // A null dir means the current directory.
  return std::string(dir != nullptr ? dir : ".") + "/" + buf;
}
