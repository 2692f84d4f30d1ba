#include "viewer/keys/driver_keys.h"

#include <sys/time.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_memory.h"
#include "runtime/parsed_names.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "viewer/common_fields.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_table.h"

namespace {

// Without a window: no redraw, a pause that goes on at once, no notices.
void no_redisplay(PLIV_SurfaceViewer *) {}
bool go_on(PLIV_SurfaceViewer *, const char *) { return true; }
void no_io_notify(int) {}
constexpr PLIV_DriverKeyHooks kHeadless = {no_redisplay, go_on, no_io_notify, no_redisplay};
PLIV_DriverKeyHooks g_hooks = kHeadless;
constexpr const char *kCaller = "pelvane";

// The integer of text when it is one, within lo..hi.
// A whole number; false for text that is no number.
bool read_long(const char *text, long *out) {
  if (text == nullptr) return false;
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end == text || (end && *end != '\0')) return false;
  *out = v;
  return true;
}

// A whole number in lo..hi; false otherwise.
bool read_long(const char *text, long lo, long hi, long *out) {
  long v = 0;
  if (!read_long(text, &v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A number (infinities included); false for text that is no number.
bool read_double(const char *text, double *out) {
  if (text == nullptr) return false;
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end == text || (end && *end != '\0') || std::isnan(v)) return false;
  *out = v;
  return true;
}

const char *attr(const NI_group *g, const char *fmt, int k) {
  char name[64];
  std::snprintf(name, sizeof name, fmt, k);
  return NI_get_attribute(g, name);
}

}  // namespace

void PLIV_install_driver_key_hooks(const PLIV_DriverKeyHooks &hooks) { g_hooks = ORNU_with_defaults(hooks, kHeadless); }
const PLIV_DriverKeyHooks &PLIV_driver_key_hooks(void) { return g_hooks; }

bool PLIV_DriveKey(PLIV_SurfaceViewer *sv, const char *key, const char *value) {
  static const char FuncName[] = {"PLIV_DriveKey"};
  char name[PLIV_KEY_NAME_SIZE] = {0};
  const unsigned long ks = PLIV_KeyPress(key, name);
  std::string k = key ? key : "";
  if (k.find("Shift") != std::string::npos && !k.empty())
    k.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(k.back())));
  const char *t = k.c_str();
  if (ks == PLIV_NO_KEY) {
    PLIV_SL_Err("No good key for %s\n", t);
    return false;
  }
  // The table's driver rows only: a key without one is not replayed,
  // whatever a window press of it does.
  const PLIV_KeyRow *row = PLIV_DriverKeyRow(static_cast<int64_t>(ks));
  if (row == nullptr) {
    PLIV_SL_Err("Don't know how to deal with %s in drive mode\n", t);
    return false;
  }
  if (PLIV_CallKeyRoutine(row->routine, sv, t, kCaller, value, nullptr, nullptr, nullptr) == 0) {
    PLIV_SL_Err("Failed in Key function.");
    return false;
  }
  return true;
}

bool PLIV_ViewerContOptions(PLIV_SurfaceViewer *sv, const NI_group *ngr) {
  static const char FuncName[] = {"PLIV_ViewerContOptions"};
  if (ngr == nullptr) return false;
  bool all_ok = true;
  if (const char *v = NI_get_attribute(ngr, "inout_notify")) {
    int on = 0;
    if (v[0] == 'y' && v[1] == '\0') {
      on = 1;
    } else if (!(v[0] == 'n' && v[1] == '\0')) {
      PLIV_SL_Err("Bad value of %s for inout_notify, setting to 'n'\n", v);
      all_ok = false;
    }
    g_hooks.set_io_notify(on);
  }
  if (const char *v = NI_get_attribute(ngr, "bkg_col")) {
    float c[4];
    int n = 0;
    const char *s = v;
    while (n < 5) {
      char *end = nullptr;
      const float x = std::strtof(s, &end);
      if (end == s || !std::isfinite(x)) break;
      if (n < 4) c[n] = x;
      ++n;
      s = end;
    }
    if (v[0] == '\0' || std::strcmp(v, "~") == 0) {
      PLIV_SL_Err("Bad bkg_col");
      all_ok = false;
    } else if (n != 4 || sv == nullptr) {
      PLIV_SL_Err("Bad bkg_col string.");
      all_ok = false;
    } else {
      for (int k = 0; k < 4; ++k) sv->clear_color[k] = c[k];
      g_hooks.redisplay(sv);
    }
  }
  if (const char *v = NI_get_attribute(ngr, "autorecord")) {
    if (PLIVg_CF) {
      PLIV_PARSED_NAME *pn = PLIV_SetAutoRecord(v);
      if (pn) {
        PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
        PLIVg_CF->autorecord = pn;
      }
    }
  }
  long n_keys = 0;
  // No value counts as 0; a count that is no number in 0..10000 is refused (outside input).
  if (const char *v = NI_get_attribute(ngr, "N_Key"); v && v[0] != '\0' && !read_long(v, 0, 10000, &n_keys)) {
    PLIV_SL_Err("Bad N_Key %s", v);
    return false;
  }
  for (int k = 0; k < n_keys; ++k) {
    const char *key = attr(ngr, "Key_%d", k);
    long reps = 0;
    double pause = 0;
    long redis = 0;
    // Absent values and text that is no number count as 0.
    if (!read_long(attr(ngr, "Key_rep_%d", k), &reps)) reps = 0;
    if (!read_double(attr(ngr, "Key_pause_%d", k), &pause)) pause = 0;
    if (!read_long(attr(ngr, "Key_redis_%d", k), &redis)) redis = 0;
    // Refused: a count or a pause in milliseconds beyond the int that the loop and the sleep take (undefined conversion).
    if (reps < INT_MIN || reps > INT_MAX || !(std::fabs(pause * 1000.0) <= INT_MAX)) {
      PLIV_SL_Err("Bad repetition, pause or redraw value for Key_%d", k);
      all_ok = false;
      continue;
    }
    if (key == nullptr || key[0] == '\0' || std::strcmp(key, "~") == 0) continue;
    const char *value = attr(ngr, "Key_strval_%d", k);
    for (long r = 0; r < reps; ++r) {
      struct timeval start {};
      PLIV_etime(&start, 0);
      if (!PLIV_DriveKey(sv, key, value)) all_ok = false;
      if (redis != 0 || pause != 0) g_hooks.redisplay_now(sv);
      if (pause < 0) {
        char text[256];
        std::snprintf(text, sizeof text, "Pausing Pelvane at Key %s, rep=%ld, N_rep=%ld", key, r, reps);
        if (!g_hooks.pause_for_user(sv, text)) return all_ok;
      } else if (pause > 0) {
        const double spent = PLIV_etime(&start, 1);
        if (spent < pause) NI_sleep(static_cast<int>((pause - spent) * 1000.0));
      }
    }
  }
  return all_ok;
}
