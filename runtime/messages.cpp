/*
 * Builds each user message as one string and sends it to stderr or to the capture string,
 * colouring only the prefix and only on a terminal, with an uncoloured copy for the error file.
 * The public printers hand message_core their prefix and say whether the text is also copied to
 * that file. A wish for colour travels in a file-wide flag, set just before message_core runs and
 * cleared by it. The fatal stops trim their text, print it through the same core, then write
 * further lines straight to stderr and exit with status 1.
 */
#include "runtime/messages.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/internal_error.h"
#include "runtime/trace.h"
#include "runtime/version.h"

namespace {

bool colour_request = false;
bool capture_on = false;
// Owned malloc'd text that moves to a new block at each captured message, so a pointer from
// get_captured_messages lasts only until the next one or until capture is turned off.
char* capture_string = nullptr;
std::string error_file_name;
bool have_error_file = false;
FILE* error_fp = nullptr;

const char kRevOn[] = "\x1b[7m";
const char kRevOff[] = "\x1b[0m";

// Formats fmt with ap into a string sized to the result.
std::string vformat(const char* fmt, va_list ap) {
  // Both passes work on copies, since a va_list cannot be read again once vsnprintf has used it. A
  // result of 1023 characters still fits small with its null; 1024 or more takes the second pass.
  va_list aq;
  va_copy(aq, ap);
  char small[1024];
  int n = std::vsnprintf(small, sizeof small, fmt, aq);
  va_end(aq);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string out(size_t(n) + 1, '\0');
  va_copy(aq, ap);
  std::vsnprintf(out.data(), out.size(), fmt, aq);
  va_end(aq);
  out.resize(size_t(n));
  return out;
}

bool begins_with_n(const char* v) { return v != nullptr && (v[0] == 'N' || v[0] == 'n'); }

// The common core of the five printers.
void message_core(bool copy_to_file, const char* prefix, const char* fmt, va_list ap) {
  // An empty format prints nothing, but the colour request must still be dropped or it would leak
  // into the next INFO_message.
  if (fmt == nullptr || fmt[0] == '\0') {
    colour_request = false;
    return;
  }
  // settings from the resource files count too, so these go through my_getenv
  bool want_colour = colour_request && !begins_with_n(my_getenv("ORNU_MESSAGE_COLORIZE"));
  bool have_prefix = prefix != nullptr && prefix[0] != '\0';
  // Reverse video only on a terminal: in a log file the escapes are clutter.
  bool make_colour = want_colour && have_prefix && !capture_on && isatty(fileno(stderr)) != 0;

  const char* user = my_getenv("ORNU_MESSAGE_PREFIX");
  std::string body = vformat(fmt, ap);
  auto finish = [&](const std::string& lead) {
    std::string t;
    if (user != nullptr) {
      t += user;
      t += "::";
    }
    t += lead;
    t += body;
    if (t.empty() || t.back() != '\n') t += '\n';
    return t;
  };

  std::string plain, colour;
  // Capture rules out make_colour, so plain is filled whenever the capture string or the error
  // file needs it.
  if (!make_colour || copy_to_file) plain = finish(have_prefix ? prefix : "");
  if (make_colour) {
    std::string p(prefix);
    // The trailing blank stays outside the reversed part: "** ERROR: " becomes the switch-on code,
    // "** ERROR:", the switch-off code and then a blank.
    if (!p.empty() && p.back() == ' ') p.pop_back();
    colour = finish(std::string(kRevOn) + p + kRevOff + " ");
  }

  if (capture_on) {
    capture_string = THD_zzprintf(capture_string, "%s", plain.c_str());
  } else {
    const std::string& out = make_colour ? colour : plain;
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
  }

  if (copy_to_file && have_error_file) {
    // Opening waits for the first copied message, so a run without one leaves an existing file
    // alone. Mode "w" empties it once and later messages follow on the open handle; a failed open
    // is tried again next time.
    if (error_fp == nullptr) error_fp = std::fopen(error_file_name.c_str(), "w");
    if (error_fp != nullptr) {
      std::fwrite(plain.data(), 1, plain.size(), error_fp);
      std::fflush(error_fp);
    }
  }
  colour_request = false;
}

// The fatal message alone.
void print_fatal(const char* fmt, ...) ORNU_PRINTF(1, 2);
void print_fatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  message_core(true, "** FATAL ERROR: ", fmt, ap);
  va_end(ap);
}

}  // namespace

void INFO_message(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  message_core(false, "++ ", fmt, ap);
  va_end(ap);
}

void ININFO_message(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  message_core(false, " + ", fmt, ap);
  va_end(ap);
}

void WARNING_message(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  colour_request = true;
  message_core(true, "*+ WARNING: ", fmt, ap);
  va_end(ap);
}

void ERROR_message(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  colour_request = true;
  message_core(true, "** ERROR: ", fmt, ap);
  va_end(ap);
}

void ERROR_exit(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  colour_request = true;
  message_core(true, "** FATAL ERROR: ", fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "** Program compile date = %s\n", ORNU_BUILD_DATE);
  std::fflush(stderr);
  std::exit(1);
}

namespace {
// The text of a stop, without the newlines it starts or ends with.
std::string stop_text(const char* fmt, va_list ap) {
  std::string body = vformat(fmt, ap);
  while (!body.empty() && body.back() == '\n') body.pop_back();
  size_t lead = body.find_first_not_of('\n');
  body.erase(0, lead == std::string::npos ? body.size() : lead);
  return body;
}

// The fatal message, then the place line when one is given; for an
// internal error a pause of one second; the routine trace; the compile date
// unless internal; exit(1).
[[noreturn]] void stop_with(const std::string& body, const std::string& place, bool internal) {
  colour_request = true;
  // The text goes in as an argument, so a percent sign in it is not read as a format, and an empty
  // text still prints the prefix.
  print_fatal("%s", body.c_str());
  if (!place.empty()) std::fputs(place.c_str(), stderr);
  std::fflush(stderr);
  if (internal) sleep(1);
  DBG_traceback();
  if (!internal) std::fprintf(stderr, "** Program compile date = %s\n", ORNU_BUILD_DATE);
  std::fflush(stderr);
  std::exit(1);
}
}  // namespace

void ORNU_fatal_stop_at(const char* file, int line, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string body = stop_text(fmt, ap);
  va_end(ap);
  const char* base = file != nullptr ? std::strrchr(file, '/') : nullptr;
  // The part after the last slash is shown: "src/io/read.cpp" gives "read.cpp", a name without a
  // slash stays whole, and null gives an empty name.
  const char* shown = base != nullptr ? base + 1 : (file != nullptr ? file : "");
  stop_with(body, "in file: " + std::string(shown) + " at line " + std::to_string(line) + "\n", false);
}

void ORNU_fatal_stop_internal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string body = stop_text(fmt, ap);
  va_end(ap);
  stop_with(body, "", true);
}

void ORNU_fatal_stop(const char* routine, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string body = stop_text(fmt, ap);
  va_end(ap);
  if (routine != nullptr && routine[0] != '\0') body = std::string(routine) + ": " + body;
  stop_with(body, "", false);
}

void set_message_capture(int on) {
  if (on) {
    capture_on = true;
  } else {
    capture_on = false;
    std::free(capture_string);
    capture_string = nullptr;
  }
}

const char* get_captured_messages(void) { return capture_string; }

void set_message_error_file(const char* name) {
  // The old file is closed even when the new name is then refused. Naming the same file again
  // makes the next copied message start it afresh.
  if (error_fp != nullptr) {
    std::fclose(error_fp);
    error_fp = nullptr;
  }
  error_file_name.clear();
  have_error_file = false;
  if (name == nullptr) return;
  if (begins_with_n(my_getenv("ORNU_USE_ERROR_FILE")) || name[0] == '\0') return;
  error_file_name = name;
  have_error_file = true;
}

namespace {
constexpr int kZZSize = 50089;
char* zz_buffer = nullptr;
}  // namespace

char* THD_zzprintf(char* sss, const char* fmt, ...) {
  ENTRY("THD_zzprintf");
  if (zz_buffer == nullptr) zz_buffer = static_cast<char*>(std::malloc(kZZSize));
  if (zz_buffer == nullptr || fmt == nullptr) RETURN(sss);
  zz_buffer[0] = '\0';
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(zz_buffer, kZZSize - 1, fmt, ap);
  va_end(ap);
  size_t nzz = std::strlen(zz_buffer);
  if (nzz == 0) RETURN(sss);
  if (nzz >= 49999) {
    WARNING_message("THD_zzprintf() long string truncation = the FQX syndrome");
    // The dots fill positions 49995 to 49997 and the null 49998, hence the new length.
    std::memcpy(zz_buffer + 49995, "...", 4);
    nzz = 49998;
  }
  // The old string is freed only after the new text is formatted and both are joined, so an
  // argument may point into sss. Without memory sss comes back unchanged.
  size_t ns = sss ? std::strlen(sss) : 0;
  char* out = static_cast<char*>(std::malloc(ns + nzz + 8));
  if (out == nullptr) RETURN(sss);
  if (ns) std::memcpy(out, sss, ns);
  std::memcpy(out + ns, zz_buffer, nzz + 1);
  std::free(sss);  // a non-null empty string is replaced as well
  RETURN(out);
}
