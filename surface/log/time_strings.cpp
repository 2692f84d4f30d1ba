/*
 * Writes the present time into static buffers, and measures elapsed time from a start kept by the
 * caller or in a table of named clocks. PLIV_etime is the base: PLIV_etime2 finds or enters a
 * clock by name and lets PLIV_etime set and read its start. The table is looked up afresh on each
 * PLIV_etime2 call, so one installed with PLIV_set_named_clocks takes effect from the next call
 * on.
 */
#include "surface/log/time_strings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

char clock_text[32] = "??:??:??";
char stamp_date[32];
char stamp_text[64];

PLIV_NamedClockTable own_clocks;  // zero-filled: no clock in use
PLIV_NamedClockTable *clocks = nullptr;

// Names are compared over the part that an entry can hold.
bool same_name(const PLIV_NamedClock &c, const char *name) {
  return std::strncmp(c.name, name, PLIV_CLOCK_NAME_MAX) == 0;
}

}  // namespace

const char *PLIV_time(void) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  std::strftime(clock_text, 31, "%H:%M:%S", &parts);
  return clock_text;
}

const char *PLIV_time_stamp(void) {
  // One reading gives both the seconds and the milliseconds, so a stamp taken as a second turns cannot mix two.
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  std::time_t secs = tv.tv_sec;
  std::tm parts{};
  localtime_r(&secs, &parts);
  std::strftime(stamp_date, 31, "%y%m%d_%H%M%S", &parts);
  // Integer division drops the rest, so 999999 microseconds give 999 and the field keeps three
  // digits.
  std::snprintf(stamp_text, 63, "%s.%03d", stamp_date, static_cast<int>(tv.tv_usec / 1000));
  return stamp_text;
}

float PLIV_etime(struct timeval *t, int report) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  if (report == 0) {
    *t = now;
    return 0.0f;
  }
  // Subtracted as integers before the conversion: a float has 24 significant bits and could not
  // hold the present seconds since 1970 exactly.
  const float dsec = static_cast<float>(now.tv_sec - t->tv_sec);
  const float dusec = static_cast<float>(now.tv_usec - t->tv_usec);
  return (dsec * 1000000.0f + dusec) / 1000000.0f;
}

PLIV_NamedClockTable *PLIV_named_clocks(void) { return clocks != nullptr ? clocks : &own_clocks; }

void PLIV_set_named_clocks(PLIV_NamedClockTable *table) { clocks = table; }

int PLIV_etime2(const char *name, const char *message, const char *place) {
  static const char FuncName[] = "PLIV_etime2";
  PLIV_NamedClockTable *tab = PLIV_named_clocks();
  if (name == nullptr) {
    for (auto &c : tab->NamedClocks) {
      c.name[0] = '\0';
      c.last_total = -1.0;
    }
    tab->N_NamedClocks = 0;
    return -1;
  }
  int i = 0;
  while (i < tab->N_NamedClocks && !same_name(tab->NamedClocks[i], name)) ++i;
  // Reached by new names alone, since known ones stop at 48 or below: with 49 clocks in use a new
  // name leaves i at 49 and is refused, so the last entry stays free.
  if (i >= PLIV_MAX_NAMED_CLOCKS - 1) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "time_strings.cpp", __LINE__);
    std::fprintf(stderr, "Cannot add a new timer %s\n", name);
    return -1;
  }
  PLIV_NamedClock &c = tab->NamedClocks[i];
  if (i == tab->N_NamedClocks) {
    std::snprintf(c.name, sizeof c.name, "%s", name);
    c.last_total = -1.0;
    // A report before the first restart then measures from the clock's entry.
    PLIV_etime(&c.start, 0);
    ++tab->N_NamedClocks;
  }
  if (message == nullptr) {
    PLIV_etime(&c.start, 0);
    c.last_total = -1.0;
    return i;
  }
  // A negative last_total means no report since the restart, which counts as 0. With a last report
  // at 3 s and 63 s now, since is 60.
  const double since = c.last_total < 0 ? 0.0 : static_cast<double>(PLIV_etime(&c.start, 1)) - c.last_total;
  const double total = PLIV_etime(&c.start, 1);
  c.last_total = total;
  if (place != nullptr)
    std::fprintf(stderr,
                 "Timer %s, in %s: %s\n      Time from last stamp %fs (%.2fmin)\n"
                 "      Total time from init. %fs (%.2fmin)\n",
                 name, place, message, since, since / 60.0, total, total / 60.0);
  else
    std::fprintf(stderr,
                 "Timer %s, %s\n      Time from last stamp %fs (%.2fmin)\n"
                 "      Total time from init. %fs (%.2fmin)\n",
                 name, message, since, since / 60.0, total, total / 60.0);
  return i;
}
