/*
 * Converts DICOM date and time texts to and from numbers, matches them against range patterns,
 * measures elapsed time, makes and tests paths, looks up configuration values and splits texts.
 * Both match calls go through match_range, which strips blanks, finds the dash and compares
 * through the number function it is given. The configuration path, loaded flag and table last for
 * the whole process. UTL_SetConfigPath must come before the first UTL_ConfigValue, because that
 * lookup loads the table and a later path is not read.
 */
#include "image/dicom/dicom_utilities.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/file_system.h"

namespace {

constexpr const char kStampKey[] = "UTL STAMP";

std::string without_blanks(const char *text) {
  std::string s;
  for (const char *p = text; *p != '\0'; p++)
    if (*p != ' ') s += *p;
  return s;
}

// The number of `width` characters of s from `at` (missing ones count as
// nothing), as atoi reads it.
int digits_at(const std::string &s, size_t at, size_t width) {
  // The size test comes first because substr throws when the start lies past the end; a missing
  // part counts as 0.
  return at < s.size() ? atoi(s.substr(at, width).c_str()) : 0;
}

// Short dates fill up with zeros: "2024" gives 20240000 and "202403" gives 20240300, so as a bound
// each sorts before the days it covers.
long date_number(const std::string &s) {
  return digits_at(s, 0, 4) * 10000L + digits_at(s, 4, 2) * 100L + digits_at(s, 6, 2);
}

// Matches `value` against an exact, "-hi", "lo-" or "lo-hi" pattern, the
// bounds compared through `number`.
template <typename Number>
DCM_CONDITION match_range(const char *pattern, char *value, Number number) {
  if (pattern == nullptr || value == nullptr) return UTL_NOT_MATCHED;
  const std::string p = without_blanks(pattern);
  UTL_RemoveBlanks(value);
  const std::string v = value;
  const size_t dash = p.find('-');
  // Without a dash the texts are compared, not their numbers, so the time "10" does not match
  // "100000" though both mean 36000 seconds.
  if (dash == std::string::npos) return p == v ? UTL_MATCHED : UTL_NOT_MATCHED;
  const auto x = number(v);
  bool ok;
  if (dash == 0)
    ok = x <= number(p.substr(1));
  else if (dash + 1 == p.size())
    ok = x >= number(p.substr(0, dash));
  else
    ok = x >= number(p.substr(0, dash)) && x <= number(p.substr(dash + 1));
  return ok ? UTL_MATCHED : UTL_NOT_MATCHED;
}

// ---- configuration state
bool g_path_set = false;
std::string g_config_path;
bool g_config_loaded = false;
std::vector<std::pair<std::string, std::string>> g_config;

// The flag is set before the file is opened, so a file that cannot be read is tried once; later
// calls return true and search the empty table.
bool load_config() {
  if (g_config_loaded) return true;
  g_config_loaded = true;
  if (!g_path_set || g_config_path.empty()) return true;
  std::ifstream in(g_config_path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> tokens;
    size_t i = 0;
    // At most two tokens are taken, so text after the value is ignored and a line with a name
    // alone adds nothing; a value cannot contain blanks.
    while (i < line.size() && tokens.size() < 2) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r')) i++;
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n' && line[i] != '\r') i++;
      if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    if (tokens.size() == 2) g_config.emplace_back(tokens[0], tokens[1]);
  }
  return true;
}

// Copies the first `cap` - 1 characters of `text` into dst (cap bytes).
void put_text(char *dst, size_t cap, const char *text) { snprintf(dst, cap, "%.*s", static_cast<int>(cap - 1), text); }

}  // namespace

// Splits the number by division: 20240315 gives 2024, then 315 / 100 = 3, then 15. put_text cuts
// the result to 8 characters, so a larger year cannot overrun the 9 bytes.
void UTL_NumberToDate(int number, char *date) {
  char text[64];
  snprintf(text, sizeof text, "%04d%02d%02d", number / 10000, (number % 10000) / 100, number % 100);
  put_text(date, 9, text);
}

// "101530.25" is read as 10 h, 15 min, 30 s and the fraction text "25" over 10^2, giving 36930.25.
// Minutes are needed before seconds are looked at, and seconds before a fraction.
double UTL_TimeToSeconds(const char *time) {
  if (time == nullptr) return 0.0;
  const std::string t = time;
  auto digit = [&](size_t i) { return i < t.size() && isdigit(static_cast<unsigned char>(t[i])) != 0; };
  const double hours = atof(t.substr(0, 2).c_str());
  double minutes = 0, seconds = 0, fraction = 0, scale = 10.0;
  if (digit(2)) {
    minutes = atof(t.substr(2, 2).c_str());
    if (digit(4)) {
      seconds = atof(t.substr(4, 2).c_str());
      if (t.size() > 6 && t[6] == '.') {
        std::string f = t.size() > 7 ? t.substr(7, 1) : std::string();
        for (size_t i = 8; i < 13 && digit(i); i++) f += t[i];
        fraction = atof(f.c_str());
        scale = std::pow(10.0, static_cast<double>(f.size()));
      }
    }
  }
  return hours * 3600.0 + minutes * 60.0 + seconds + fraction / scale;
}

void UTL_SecondsToTime(double seconds, char *time) {
  const int h = static_cast<int>(seconds / 3600.0);
  double x = seconds - 3600.0 * h;
  const int m = static_cast<int>(x / 60.0);
  x -= 60.0 * m;
  const int s = static_cast<int>(x);
  const int us = static_cast<int>((x - s) * 1000000.0 + 0.5);
  char text[64];
  snprintf(text, sizeof text, "%02d%02d%02d.%06d", h, m, s, us);
  put_text(time, 14, text);
}

void UTL_RemoveBlanks(char *text) {
  if (text == nullptr) return;
  char *out = text;
  for (const char *p = text; *p != '\0'; p++)
    if (*p != ' ') *out++ = *p;
  *out = '\0';
}

DCM_CONDITION UTL_MatchDate(const char *pattern, char *date) {
  return match_range(pattern, date, [](const std::string &s) { return date_number(s); });
}

// "10-12" covers 36000 to 43200 seconds, so "113000" (41400) matches and "123000" (45000) does
// not.
DCM_CONDITION UTL_MatchTime(const char *pattern, char *time) {
  return match_range(pattern, time, [](const std::string &s) { return UTL_TimeToSeconds(s.c_str()); });
}

void UTL_TodayDate(char *date) {
  const time_t now = ::time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char text[64];
  snprintf(text, sizeof text, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  put_text(date, 9, text);
}

void UTL_NowTime(char *time) {
  const time_t now = ::time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char text[64];
  snprintf(text, sizeof text, "%02d%02d%02d.%06d", lt.tm_hour, lt.tm_min, lt.tm_sec, 0);
  put_text(time, 14, text);
}

UTL_TimeStamp *UTL_NewTimeStamp(void) {
  UTL_TimeStamp *t = static_cast<UTL_TimeStamp *>(calloc(1, sizeof(UTL_TimeStamp)));
  if (t == nullptr) return nullptr;
  snprintf(t->key, sizeof t->key, "%s", kStampKey);
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  t->seconds = tv.tv_sec;
  t->microseconds = tv.tv_usec;
  return t;
}

// The microsecond difference may be negative and the whole seconds make up for it: from 10.9 s to
// 12.1 s gives -0.8 + 2 = 1.2. Both moments come from the system clock, so setting that clock
// changes the result.
double UTL_ElapsedSeconds(const UTL_TimeStamp *stamp) {
  if (stamp == nullptr || strcmp(stamp->key, kStampKey) != 0) return -1.0;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_usec - stamp->microseconds) / 1.0e6 +
         static_cast<double>(tv.tv_sec - stamp->seconds);
}

void UTL_FreeTimeStamp(UTL_TimeStamp *stamp) {
  if (stamp != nullptr && strcmp(stamp->key, kStampKey) == 0) free(stamp);
}

// Grows part by one name at a time and settles it before going on, since mkdir makes a single
// level. The first character is taken before the scan, so the leading slash of "/a/b" joins "a":
// "/a" and then "/a/b" are settled, not an empty name.
DCM_CONDITION UTL_MakePath(const char *path) {
  if (path == nullptr) return UTL_ERR_CREATE_DIRECTORY;
  struct stat st;
  if (stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? UTL_OK : UTL_ERR_NOT_DIRECTORY;
  std::string part;
  // Checks (and creates when missing) the partial path made so far.
  auto settle = [&part]() -> DCM_CONDITION {
    struct stat ps;
    if (stat(part.c_str(), &ps) == 0) return S_ISDIR(ps.st_mode) ? UTL_OK : UTL_ERR_NOT_DIRECTORY;
    if (mkdir(part.c_str(), 0777) != 0) {
      fprintf(stderr, "Stat Count = %d\n", 0);
      perror(part.c_str());
      return UTL_ERR_CREATE_DIRECTORY;
    }
    return UTL_OK;
  };
  const char *p = path;
  if (*p != '\0') part += *p++;
  for (;;) {
    while (*p != '\0' && *p != '/' && *p != '\\') part += *p++;
    const DCM_CONDITION c = settle();
    if (c != UTL_OK) return c;
    if (*p == '\0') break;
    part += *p++;
  }
  return UTL_OK;
}

int UTL_DirectoryExists(const char *path) { return THD_is_directory(path); }

int UTL_FileExists(const char *path) { return THD_is_file(path); }

DCM_CONDITION UTL_FileLength(const char *path, uint32_t *size) {
  if (!THD_path_exists(path)) {
    if (size != nullptr) *size = 0;
    return 0;
  }
  if (size != nullptr) *size = static_cast<uint32_t>(THD_filesize(path));
  return UTL_OK;
}

DCM_CONDITION UTL_RemoveFile(const char *path) {
  if (path == nullptr || unlink(path) != 0) return PushCondition(UTL_ERR_DELETE, "%s", "");
  return UTL_OK;
}

DCM_CONDITION UTL_SetConfigPath(const char *path) {
  g_path_set = false;
  g_config_path.clear();
  if (path != nullptr && path[0] != '\0') {
    g_config_path = path;
  } else {
    const char *target = getenv("VOK_TARGET");
    if (target == nullptr) return UTL_ERR_NO_TARGET;
    g_config_path = std::string(target) + "/runtime/vok_cfg.txt";
  }
  g_path_set = true;
  return UTL_OK;
}

// Searches the table from the front, so the first of two lines with the same name wins. The
// pointer stays valid because entries are added only by the single load. A slash at position 0
// ends the search: "/a/b" tries "/a/b" and "/a", then gives null.
const char *UTL_ConfigValue(const char *key) {
  if (!load_config() || key == nullptr) return nullptr;
  std::string k = key;
  for (;;) {
    for (const auto &entry : g_config)
      if (entry.first == k) return entry.second.c_str();
    const size_t slash = k.rfind('/');
    if (slash == std::string::npos || slash < 1) return nullptr;
    k.resize(slash);
  }
}

DCM_CONDITION UTL_NoOperation(void) { return UTL_OK; }

// The block holds n pointers and then a copy of the text, which strtok_r cuts up. Runs of
// delimiters yield no empty tokens: "a,,b" split at "," sets *count to 3 but gives "a", "b" and a
// null pointer, which calloc supplied.
char **UTL_SplitToArray(const char *text, const char *delimiters, int *count) {
  if (text == nullptr || delimiters == nullptr) return nullptr;
  int n = 1;
  for (const char *p = text; *p != '\0'; p++)
    if (strchr(delimiters, *p) != nullptr) n++;
  if (count != nullptr) *count = n;
  const size_t len = strlen(text);
  char **block = static_cast<char **>(calloc(1, sizeof(char *) * static_cast<size_t>(n) + len + 1));
  if (block == nullptr) return nullptr;
  char *copy = reinterpret_cast<char *>(block + n);
  memcpy(copy, text, len + 1);
  int i = 0;
  char *save = nullptr;
  for (char *tok = strtok_r(copy, delimiters, &save); tok != nullptr && i < n;
       tok = strtok_r(nullptr, delimiters, &save))
    block[i++] = tok;
  return block;
}
