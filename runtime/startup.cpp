/*
 * Sets up process-wide state once, answers hardware queries and chooses outside programs.
 * ORNU_startup_init seeds the generator, records the quiet flag and applies the reader and label
 * settings; ORNU_process_seed can trigger the same seeding earlier, and whichever comes first
 * wins. The pickers try an environment variable, then a search for known programs, whose path is
 * copied into a file-level string. The browser, editor and downloader choices are remembered,
 * while the viewers are looked up afresh on each call.
 */
#include "runtime/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/environ.h"
#include "runtime/line_reader.h"
#include "runtime/program_lookup.h"
#include "runtime/program_settings.h"
#include "runtime/trace.h"

namespace {
bool startup_done = false;
int quiet_flag = 0;
bool seeded = false;
unsigned long process_seed = 0;  // the seed the 48-bit generator was given
// -666 means not tried yet. It differs from the -1 of a failed open, so a failure is not retried.
int null_fd = -666;

// These stay null when nothing was found, so the next call searches again.
char* cached_browser = nullptr;
char* cached_editor = nullptr;
char* cached_downloader = nullptr;
// storage for the paths found; the lookup itself returns static text
std::string browser_path, editor_path, downloader_path, pdf_path, sheet_path, image_path;

// The order of cands is the order of preference.
char* first_found(const char* const* cands, int n) {
  for (int i = 0; i < n; ++i) {
    char* p = THD_find_executable(cands[i]);
    if (p != nullptr) return p;
  }
  return nullptr;
}

// The copy survives later lookups. The returned pointer holds only until the slot is assigned
// again, which the viewer pickers do on each successful search.
char* keep(std::string& slot, char* p) {
  if (p == nullptr) return nullptr;
  slot = p;
  return slot.data();
}
}  // namespace

void ORNU_seed_rand48(unsigned long seed) {
  if (seeded) return;
  if (seed == 0) {
    // The process id separates programs started within the same second: ids one apart move the
    // seed by 37. The random byte adds 0 to 255 and is simply left out if it cannot be read.
    seed = (unsigned long)std::time(nullptr) + 37UL * (unsigned long)::getpid();
    FILE* fp = std::fopen("/dev/urandom", "rb");
    if (fp != nullptr) {
      unsigned char b = 0;
      if (std::fread(&b, 1, 1, fp) == 1) seed += b;
      std::fclose(fp);
    }
  }
  ::srand48(long(seed));
  // Records the seed really used, not the 0 that asked for a time-based one.
  process_seed = seed;
  seeded = true;
}

unsigned long ORNU_process_seed(void) {
  if (!seeded) ORNU_seed_rand48((unsigned long)(long long)ORNU_numenv("ORNU_RANDOM_SEEDVAL"));
  return process_seed;
}

void ORNU_null_write(void) {
  // The descriptor stays open for later calls, and O_CLOEXEC keeps it from programs this process
  // executes.
  if (null_fd == -666) null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    ssize_t w = ::write(null_fd, " ", 1);
    (void)w;
  }
}

void ORNU_startup_init(void) {
  if (startup_done) return;
  // Set before the work, so a call made during the steps below returns at once.
  startup_done = true;
  ORNU_seed_rand48((unsigned long)(long long)ORNU_numenv("ORNU_RANDOM_SEEDVAL"));
  quiet_flag = ORNU_yesenv("ORNU_QUIET_STARTUP");
  if (ORNU_yesenv("ORNU_USE_FGETS")) ornu_fgets_setskip(1);
  const char* ip = my_getenv("ORNU_INDEX_PREFIX");
  // Only the first character counts, and it must be printable: a blank, a control character or '~'
  // leaves the prefix unchanged.
  if (ip != nullptr && ip[0] >= '!' && ip[0] <= '}')
    EDIT_set_index_prefix(ip[0]);
  ORNU_null_write();
}

int ORNU_quiet_startup(void) { return quiet_flag; }

int ORNU_get_ncpu(void) {
  // Counts configured processors, including any offline; a failed query gives -1 and thus 1.
  long n = ::sysconf(_SC_NPROCESSORS_CONF);
  return n < 2 ? 1 : int(n);
}

int64_t ORNU_get_memsize(void) {
  long ps = ::sysconf(_SC_PAGESIZE), np = ::sysconf(_SC_PHYS_PAGES);
  if (ps < 1 || np < 1) return 0;
  // Widened before multiplying: 4096-byte pages times 4194304 pages is 16 GiB, too much for a
  // 32-bit long.
  return int64_t(ps) * int64_t(np);
}

int machine_is_mac_quirk(void) { return 0; }

char* GetOrnuWebBrowser(void) {
  if (cached_browser != nullptr) return cached_browser;
  char* v = my_getenv("ORNU_WEB_BROWSER");
  // The variable's value is taken unchecked, and later changes to it go unnoticed once it is
  // remembered.
  if (v != nullptr) return cached_browser = v;
  static const char* const c[] = {"firefox", "mozilla", "chrome", "google-chrome", "google-chrome-unstable",
                                  "netscape", "opera", "epiphany", "midori"};
  return cached_browser = keep(browser_path, first_found(c, 9));
}

char* GetOrnuTextEditor(void) {
  if (cached_editor != nullptr) return cached_editor;
  char* v = my_getenv("ORNU_GUI_EDITOR");
  if (v != nullptr) return cached_editor = v;
  static const char* const c[] = {"nedit", "kedit", "gedit", "kwrite", "kate"};
  return cached_editor = keep(editor_path, first_found(c, 5));
}

char* GetOrnuWebDownloader(void) {
  if (cached_downloader != nullptr) return cached_downloader;
  char* v = my_getenv("ORNU_WEB_DOWNLOADER");
  if (v != nullptr) return cached_downloader = v;
  // This is a command with its options, not a path, whereas the wget fallback gives a bare path.
  static char curl_cmd[] = "curl -O -f";
  if (THD_find_executable("curl") != nullptr) return cached_downloader = curl_cmd;
  return cached_downloader = keep(downloader_path, THD_find_executable("wget"));
}

char* GetOrnuPDFViewer(void) {
  char* v = my_getenv("ORNU_PDF_VIEWER");
  if (v != nullptr) return v;
  static const char* const c[] = {"Preview", "evince", "acroread"};
  char* p = keep(pdf_path, first_found(c, 3));
  // The browser is the last resort and may itself be null.
  return p ? p : GetOrnuWebBrowser();
}

char* GetOrnuSpreadsheetViewer(void) {
  static char open_cmd[] = "open";
  char* v = my_getenv("ORNU_SPREADSHEET_VIEWER");
  if (v != nullptr) return v;
  char* p = keep(sheet_path, THD_find_executable("libreoffice"));
  return p ? p : open_cmd;
}

char* GetOrnuImageViewer(void) {
  char* v = my_getenv("ORNU_IMAGE_VIEWER");
  if (v != nullptr) return v;
  static const char* const c[] = {"Preview", "aiv"};
  return keep(image_path, first_found(c, 2));
}
