#include "image/files/mri_read_1D.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/files/fetch_1D.h"
#include "image/files/mri_1D_fromstring.h"
#include "image/files/mri_1D_pipe.h"
#include "image/files/mri_read_3D.h"
#include "image/floatvec.h"
#include "image/image.h"
#include "image/integer_lists.h"
#include "image/mri_random.h"
#include "image/tables.h"
#include "markup/ni_base.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "runtime/whole_file_read.h"

namespace {

constexpr int kLineSize = 5048576;  // physical and logical line buffers
constexpr int kTokenMax = 63;       // longest token of the token reader
constexpr int kMessageLimit = 8;    // parse messages per kind per process
constexpr long kRepeatLimit = mri_1D_repeat_limit;

struct ModuleState {
  // Module line buffer of the line reader.  Left uninitialised: the reader
  // only looks at what it read into it, and filling megabytes for each file
  // would cost more than reading a small file.
  std::unique_ptr<char[]> line;
  std::string comments;    // comment text collected while collect is on
  bool have_comments = false;
  bool collect = false;  // on only while mri_read_ascii reads line 0
  float fill = 0.0f;
  int text_found = 0;
  long repeated = 0;    // values made by "count@value" in this file so far
  bool repeat_over = false;  // a count passed kRepeatLimit
  long long read_left = -1;  // bytes of a regular file left to read (-1: read to the end)
};

// Each thread reads with a line buffer and state of its own: programs load
// several text datasets at once, on several threads.
ModuleState &state() {
  static thread_local ModuleState s;
  return s;
}

// The zero-text switch, for the whole process: the complex reader uses it as
// the last table read, on any thread, left it.
std::atomic<int> g_zero_text{0};

// Parse-failure messages printed so far, for the whole process: first rows
// and later rows.
std::atomic<int> g_msg_first{0};
std::atomic<int> g_msg_later{0};

void free_module_line() {
  ModuleState &s = state();
  s.line.reset();
  s.comments.clear();
  s.have_comments = false;
}

void free_comments() {
  state().comments.clear();
  state().have_comments = false;
}

constexpr int kPipeGraceMs = mri_1D_pipe_grace_ms;

// The bound of this thread's pipe reads (msec < 0: none).
thread_local int t_pipe_msec = -1;
thread_local long long t_pipe_bytes = 0;

// The bytes of a pipe read under the bound, as a stream that reads (and
// rewinds) like a file.
struct HeldPipe {
  std::string bytes;
  size_t pos = 0;
};
ssize_t held_read(void *c, char *out, size_t n) {
  HeldPipe *h = static_cast<HeldPipe *>(c);
  const size_t k = std::min(n, h->bytes.size() - h->pos);
  std::memcpy(out, h->bytes.data() + h->pos, k);
  h->pos += k;
  return static_cast<ssize_t>(k);
}
int held_seek(void *c, off64_t *off, int whence) {
  HeldPipe *h = static_cast<HeldPipe *>(c);
  const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(h->pos) : static_cast<long long>(h->bytes.size());
  const long long to = base + *off;
  if (to < 0 || to > static_cast<long long>(h->bytes.size())) return -1;
  h->pos = static_cast<size_t>(to);
  *off = to;
  return 0;
}
int held_close(void *c) {
  delete static_cast<HeldPipe *>(c);
  return 0;
}

// Reads the pipe fd (non-blocking) whole, its first bytes waited for as
// the grace says, within the thread's byte limit and, under a bound, its
// time; null, after a message naming path, when it holds more than the
// bytes or its writer keeps it open past the time.
FILE *read_pipe_within_bound(int fd, const char *path) {
  using clock = std::chrono::steady_clock;
  const bool timed = t_pipe_msec >= 0;
  const long long max_bytes = mri_1D_pipe_byte_limit();
  const clock::time_point until = clock::now() + std::chrono::milliseconds(timed ? t_pipe_msec : 0);
  // The time left under the bound; -1 (no limit) without one.
  auto left_ms = [&] {
    if (!timed) return -1;
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count()));
  };
  auto held = std::make_unique<HeldPipe>();
  pollfd pf{fd, POLLIN, 0};
  // A read before any writer has come would end at once.
  while (poll(&pf, 1, timed ? std::min(kPipeGraceMs, left_ms()) : kPipeGraceMs) < 0 && errno == EINTR) {
  }
  char piece[65536];
  while (true) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n == 0) break;
    if (n > 0) {
      if (static_cast<long long>(held->bytes.size()) + n > max_bytes) {
        ERROR_message("named pipe %s is not read: it holds more than %lld bytes", path, max_bytes);
        errno = EFBIG;
        return nullptr;
      }
      held->bytes.append(piece, static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return nullptr;
    const int left = left_ms();
    if (left == 0) {
      ERROR_message("named pipe %s is not read: its writer kept it open past %d ms", path, t_pipe_msec);
      errno = ETIMEDOUT;
      return nullptr;
    }
    pf.revents = 0;
    (void)poll(&pf, 1, left);
  }
  cookie_io_functions_t io = {held_read, nullptr, held_seek, held_close};
  FILE *fp = fopencookie(held.get(), "r", io);
  if (fp != nullptr) held.release();
  return fp;
}

}  // namespace

// A named pipe that nobody writes opens at once and, after a short grace,
// reads as empty, instead of blocking the caller for ever; one that is
// written is read whole at once (read_pipe_within_bound), so that a writer
// that never ends is stopped at the byte limit, and a reader may rewind it.
// The type is checked on the opened file: regular files and pipes only.
FILE *mri_1D_open_for_reading(const char *path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
    err = ENODEV;
  if (err == 0 && S_ISFIFO(st.st_mode)) {
    FILE *held = read_pipe_within_bound(fd, path);
    err = held == nullptr ? (errno != 0 ? errno : EIO) : 0;
    ::close(fd);
    errno = err;
    return held;
  }
  // Reads wait for data again once open.
  const int flags = err == 0 ? fcntl(fd, F_GETFL) : -1;
  if (err == 0 && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)) err = errno;
  FILE *fp = err == 0 ? fdopen(fd, "r") : nullptr;
  if (fp == nullptr) {
    if (err == 0) err = errno;
    ::close(fd);
    errno = err;
  }
  return fp;
}

long long mri_1D_pipe_byte_limit(void) { return t_pipe_msec >= 0 ? t_pipe_bytes : mri_1D_pipe_max_bytes; }

mri_1D_pipe_bound::mri_1D_pipe_bound(int msec, long long max_bytes) : saved_msec(t_pipe_msec), saved_bytes(t_pipe_bytes) {
  t_pipe_msec = std::max(msec, 0);
  t_pipe_bytes = max_bytes;
}

mri_1D_pipe_bound::~mri_1D_pipe_bound() {
  t_pipe_msec = saved_msec;
  t_pipe_bytes = saved_bytes;
}

namespace {

inline bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
inline bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
inline bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Parses one logical line into vals; returns false when the line gives no
// value or fails on text (then the text-found flag tells which).
bool parse_floats(char *line, std::vector<float> &vals) {
  ModuleState &s = state();
  vals.clear();
  if (line == nullptr || line[0] == '\0') return false;
  s.text_found = 0;

  // Pre-scan: blank out separators, step over words of two or more letters
  // (and the character after such a word).
  const size_t len = std::strlen(line);
  bool tokenize = false;
  for (size_t i = 0; i < len; ++i) {
    if (is_alpha(line[i]) && i + 1 < len && is_alpha(line[i + 1])) {
      while (i < len && is_alpha(line[i])) ++i;
      // the for-increment steps over the character after the word
      continue;
    }
    char c = line[i];
    if (c == ',' || c == ':') {
      line[i] = ' ';
    } else if (c == 'i' && i > 0 && is_digit(line[i - 1])) {
      line[i] = ' ';
    }
  }
  for (size_t i = 0; i < len; ++i) {
    char c = line[i];
    if (is_alpha(c) || c == '*' || c == '@') {
      tokenize = true;
      break;
    }
  }

  if (!tokenize) {
    const char *p = line;
    while (*p != '\0') {
      while (*p != '\0' && is_blank(*p)) ++p;
      if (*p == '\0') break;
      char *end = nullptr;
      double v = std::strtod(p, &end);
      if (end == p) break;
      vals.push_back(static_cast<float>(v));
      p = end;
    }
    return !vals.empty();
  }

  size_t pos = 0;
  char tok[kTokenMax + 1];
  while (pos < len) {
    while (pos < len && is_blank(line[pos])) ++pos;
    if (pos >= len) break;
    size_t tstart = pos;
    int nt = 0;
    while (pos < len && !is_blank(line[pos]) && nt < kTokenMax) tok[nt++] = line[pos++];
    tok[nt] = '\0';

    if (!g_zero_text.load() && mri_1D_char_is_text(line, static_cast<int>(tstart))) {
      if (tok[0] == '#') break;  // the rest of the line is a comment
      s.text_found = 1;
      vals.clear();
      return false;
    }
    if (tok[0] == '*' || is_alpha(tok[0])) {
      vals.push_back(s.fill);
    } else if (std::strchr(tok, '@') != nullptr) {
      char *end = nullptr;
      long count = std::strtol(tok, &end, 10);
      if (count < 1) count = 1;
      if (count > kRepeatLimit - s.repeated) {
        s.repeat_over = true;
        vals.clear();
        return false;
      }
      s.repeated += count;
      float value = 0.0f;
      if (*end != '\0') {
        const char *vp = end + 1;  // exactly one character is skipped
        if (*vp == '*') {
          value = s.fill;
        } else {
          value = static_cast<float>(std::strtod(vp, nullptr));
        }
      }
      vals.insert(vals.end(), static_cast<size_t>(count), value);
    } else {
      vals.push_back(static_cast<float>(std::strtod(tok, nullptr)));
    }
  }
  return !vals.empty();
}

// The message of mri_read_ascii when a file's "count@value" forms pass
// kRepeatLimit, on its first line or on any row.
void repeat_limit_message(const char *path) {
  ERROR_message("mri_read_ascii: file %s: its count@value forms repeat more than %ld values (the limit)", path,
                kRepeatLimit);
}

// The parse-failure message of mri_read_ascii, written straight to stderr.
void parse_message(int row, const char *path, const char *line) {
  std::atomic<int> &printed = (row == 0) ? g_msg_first : g_msg_later;
  const int count = printed++;
  if (count >= kMessageLimit) return;
  std::string shown = line ? line : "";
  if (shown.size() > 64) shown = shown.substr(0, 60) + " ...";
  std::fprintf(stderr,
               "\n** Error: Failed parsing data row %d of 1D file '%.44s'\n"
               "          Check for illegal non-numeric characters in:\n"
               "          '%s'\n",
               row, path, shown.c_str());
  if (count == 0) {
    std::fprintf(stderr,
                 "          You can have text entries set to 0 with -ok_1D_text or by \n"
                 "          setting environment variable ORNU_1D_ZERO_TEXT to YES.\n");
  }
}

char *dup_cstr(const std::string &s) {
  char *p = static_cast<char *>(std::malloc(s.size() + 1));
  if (p == nullptr) return nullptr;
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// True when name holds ".tsv"/".csv" (any case) followed by '[' or the end.
bool has_table_suffix(const std::string &name, const char *suf) {
  const size_t n = name.size();
  for (size_t i = 0; i + 4 <= n; ++i) {
    if (strncasecmp(name.c_str() + i, suf, 4) == 0) {
      if (i + 4 == n || name[i + 4] == '[') return true;
    }
  }
  return false;
}

bool is_stdin_name(const std::string &name) {
  const size_t n = name.size();
  if (n == 0) return false;
  if (name[0] == '-' && n <= 2) return true;
  if (n <= 6 && name.compare(0, 5, "stdin") == 0) return true;
  if (n <= 9 && (name.compare(0, 8, "1D:stdin") == 0 || name.compare(0, 8, "/dev/fd0") == 0)) return true;
  return false;
}

MRI_IMAGE *transpose_and_free(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  MRI_IMAGE *t = mri_transpose(im);
  mri_free(im);
  return t;
}

// jRandom1D:NX,NY (or NX:NY): a generated table of uniform values.
MRI_IMAGE *random_table(const std::string &name) {
  std::string rest = name.substr(10);
  char sep = (rest.find(':') != std::string::npos) ? ':' : ',';
  int nx = 0, ny = 1;
  const char *p = rest.c_str();
  char *end = nullptr;
  nx = static_cast<int>(std::strtol(p, &end, 10));
  if (*end == sep) ny = static_cast<int>(std::strtol(end + 1, nullptr, 10));
  if (nx < 1) return nullptr;
  if (ny < 1) ny = 1;
  return mri_random_float_image(nx, ny);
}

}  // namespace

float mri_1D_get_fill_value(void) { return state().fill; }
void mri_1D_set_fill_value(float v) { state().fill = v; }
int mri_1D_get_zero_text(void) { return g_zero_text.load(); }
void mri_1D_set_zero_text(int on) { g_zero_text.store(on ? 1 : 0); }
int mri_1D_text_found(void) { return state().text_found; }

bool mri_1D_char_is_text(const char *str, int pos) {
  if (str == nullptr || pos < 0) return true;
  char c = str[pos];
  if (is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == '*' || c == ',' || c == '@') return false;
  if (c == 'i' && pos > 0 && is_digit(str[pos - 1])) return false;
  return true;
}

char *mri_1D_read_line(char *buf, int nbuf, FILE *fp) {
  ENTRY("mri_1D_read_line");
  ModuleState &s = state();
  if (buf == nullptr) {
    free_module_line();
    RETURN(nullptr);
  }
  if (nbuf < 1 || fp == nullptr) {
    free_comments();
    RETURN(nullptr);
  }
  if (!s.line) s.line.reset(new char[kLineSize]);

  int pos = 0;
  bool continuing = false;
  buf[0] = '\0';
  while (true) {
    char *got = s.read_left == 0 ? nullptr : ornu_fgets(s.line.get(), kLineSize, fp);
    if (got == nullptr) RETURN(pos > 0 ? buf : nullptr);
    if (s.read_left > 0) s.read_left -= std::min<long long>(s.read_left, static_cast<long long>(std::strlen(got)));

    char *p = s.line.get();
    while (*p != '\0' && is_blank(*p)) ++p;
    if (*p == '\0') {
      if (continuing) RETURN(buf);
      continue;
    }
    int len = static_cast<int>(std::strlen(p));
    while (len > 0 && is_blank(p[len - 1])) p[--len] = '\0';

    if (p[0] == '#' || (p[0] == '/' && p[1] == '/')) {
      if (s.collect) {
        s.comments += p;
        s.comments += '\n';
        s.have_comments = true;
      }
      continue;
    }

    bool more = false;
    if (p[len - 1] == '\\') {
      p[len - 1] = ' ';
      more = true;
    }
    if (pos + len >= nbuf) {
      int fit = nbuf - 1 - pos;
      if (fit <= 0) RETURN(buf);
      std::memcpy(buf + pos, p, static_cast<size_t>(fit));
      pos += fit;
      buf[pos] = '\0';
      RETURN(buf);
    }
    std::memcpy(buf + pos, p, static_cast<size_t>(len));
    pos += len;
    buf[pos] = '\0';
    if (!more) RETURN(buf);
    continuing = true;
  }
}

floatvec *mri_1D_parse_floats(char *line) {
  std::vector<float> vals;
  state().repeated = 0;
  state().repeat_over = false;
  if (!parse_floats(line, vals)) {
    if (state().repeat_over)
      ERROR_message("mri_1D_parse_floats: a count@value repeats more than %ld values", kRepeatLimit);
    return nullptr;
  }
  floatvec *fv = MAKE_floatvec(static_cast<int>(vals.size()));
  if (fv == nullptr) return nullptr;
  if (fv->values != nullptr) std::memcpy(fv->values, vals.data(), vals.size() * sizeof(float));
  return fv;
}

MRI_IMAGE *mri_read_ascii(const char *path) {
  ENTRY("mri_read_ascii");
  ModuleState &s = state();
  g_zero_text.store(ORNU_yesenv("ORNU_1D_ZERO_TEXT") ? 1 : 0);
  if (path == nullptr || path[0] == '\0') RETURN(nullptr);

  if (std::strncmp(path, "1D:", 3) == 0) {
    MRI_IMAGE *im = mri_1D_fromstring(path + 3);
    if (im != nullptr) RETURN(transpose_and_free(im));
  }

  FILE *fp = mri_1D_open_for_reading(path);
  // A pipe refused for its size or its writer's time is not read again.
  if (fp == nullptr && errno != EISDIR && errno != ENODEV && errno != EFBIG && errno != ETIMEDOUT) {
    NI_sleep(33);
    fp = mri_1D_open_for_reading(path);
  }
  if (fp == nullptr) {
    ERROR_message("mri_read_ascii: couldn't open file %s", path);
    RETURN(nullptr);
  }

  // A regular file is read up to the size it had when opened: one that
  // keeps growing would otherwise hold its reader for as long as it grows.
  struct stat st;
  const long long size_at_open = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
  s.read_left = size_at_open;
  struct ReadToEnd {
    ModuleState &s;
    ~ReadToEnd() { s.read_left = -1; }
  } read_to_end{s};

  std::unique_ptr<char[]> buf(new char[kLineSize]);  // filled by the line reader
  free_module_line();
  s.collect = true;
  char *line = mri_1D_read_line(buf.get(), kLineSize, fp);
  s.collect = false;
  if (line == nullptr) {
    free_module_line();
    std::fclose(fp);
    ERROR_message("mri_read_ascii: can't read any valid data from file %s", path);
    RETURN(nullptr);
  }

  std::string comments;
  bool have_comments = s.have_comments;
  if (have_comments) comments = s.comments;
  free_comments();
  s.fill = 0.0f;

  std::vector<float> vals;
  s.repeated = 0;
  s.repeat_over = false;
  if (!parse_floats(line, vals)) {
    if (s.repeat_over)
      repeat_limit_message(path);
    if (s.text_found) parse_message(0, path, line);
    free_module_line();
    std::fclose(fp);
    RETURN(nullptr);
  }
  const size_t nc = vals.size();
  std::rewind(fp);
  s.read_left = size_at_open;

  std::vector<float> rows;
  rows.reserve(std::max<size_t>(128, nc));
  int nr = 0;
  bool failed_text = false;
  int ragged_row = -1;
  size_t ragged_count = 0;
  s.repeated = 0;  // the first line is read again
  while ((line = mri_1D_read_line(buf.get(), kLineSize, fp)) != nullptr) {
    if (line[0] == '\0') break;
    if (!parse_floats(line, vals)) {
      failed_text = s.text_found != 0;
      break;
    }
    if (vals.size() != nc) {
      // A row of another length is an error: padding or cutting it would
      // silently change the table.
      ragged_row = nr;
      ragged_count = vals.size();
      break;
    }
    rows.insert(rows.end(), vals.begin(), vals.end());
    ++nr;
  }
  std::fclose(fp);
  free_module_line();

  if (failed_text) {
    parse_message(nr, path, line);
    RETURN(nullptr);
  }
  if (s.repeat_over) {
    repeat_limit_message(path);
    RETURN(nullptr);
  }
  if (ragged_row >= 0) {
    ERROR_message("mri_read_ascii: data row %d of file %s has %d values, but row 0 has %d", ragged_row, path,
                  static_cast<int>(ragged_count), static_cast<int>(nc));
    RETURN(nullptr);
  }
  if (nr == 0) RETURN(nullptr);

  float *data = static_cast<float *>(std::malloc(rows.size() * sizeof(float)));
  if (data == nullptr) {
    // In the one fatal-stop form ("** FATAL ERROR: mri_read_ascii: final realloc error"), not
    // "*** final realloc error in mri_read_ascii ***": fatal errors share one prefix.
    ORNU_fatal_stop("mri_read_ascii", "final realloc error");
  }
  std::memcpy(data, rows.data(), rows.size() * sizeof(float));
  MRI_IMAGE *im = mri_new_3D_nodata(static_cast<int>(nc), nr, 1, MRI_float);
  mri_set_data_pointer(data, im);
  mri_add_name(path, im);
  if (have_comments) im->comments = dup_cstr(comments);
  RETURN(im);
}

MRI_IMAGE *mri_read_1D(const char *fname) {
  ENTRY("mri_read_1D");
  if (fname == nullptr || fname[0] == '\0') RETURN(nullptr);
  const std::string name(fname);

  // tab- and comma-separated tables
  bool tsv = has_table_suffix(name, ".tsv");
  bool csv = !tsv && has_table_suffix(name, ".csv");
  if (tsv || csv) {
    NI_element *nel = tsv ? THD_read_tsv(fname) : THD_read_csv(fname);
    if (nel != nullptr) {
      MRI_IMAGE *im = THD_zarl_to_mri(nel);
      NI_free_element(nel);
      if (im != nullptr) RETURN(im);
    }
  }

  // standard input
  if (is_stdin_name(name)) {
    MRI_IMAGE *im = mri_read_1D_pipe(stdin);
    if (im == nullptr) {
      ERROR_message("mri_read_1D: can't read 1D data from stdin");
      RETURN(nullptr);
    }
    if (name.back() == '\'') {
      MRI_IMAGE *t = mri_transpose(im);
      mri_free(im);
      im = t;
    }
    RETURN(im);
  }

  // generated tables
  if (name.size() > 10 && strncasecmp(fname, "jRandom1D:", 10) == 0 && is_digit(name[10])) {
    MRI_IMAGE *im = random_table(name);
    if (im == nullptr) WARNING_message("Can't decode %s", fname);
    RETURN(im);
  }

  // raw image specifications
  if (name.size() >= 10 && name.compare(0, 2, "3D") == 0 && (name[2] == ':' || name[3] == ':')) {
    MRI_IMARR *arr = mri_read_3D(fname);
    if (arr == nullptr) {
      ERROR_message("mri_read_1D: can't read valid data from %s", fname);
      RETURN(nullptr);
    }
    if (arr->num < 1) {
      mri_imarr_destroy(arr);
      RETURN(nullptr);
    }
    MRI_IMAGE *im = mri_to_float(arr->imarr[0]);
    mri_imarr_destroy(arr);
    RETURN(im);
  }

  std::string copy = name;
  bool flip = false;
  if (copy.back() == '\'') {
    copy.pop_back();
    flip = true;
  }

  // inline tables
  if (copy.compare(0, 3, "1D:") == 0) {
    MRI_IMAGE *im = mri_1D_fromstring(copy.c_str() + 3);
    if (im == nullptr) {
      ERROR_message("mri_read_1D: can't read from string '%s'", copy.c_str());
      RETURN(nullptr);
    }
    if (flip) im = transpose_and_free(im);
    if (im != nullptr) mri_add_name("1D:...", im);
    RETURN(im);
  }

  // a file, with optional [column] and {row} selectors
  const size_t cpos = name.find('[');
  const size_t rpos = name.find('{');
  if (cpos == 0 || rpos == 0) {
    ERROR_message("Illegal filename in mri_read_1D('%s')\n", fname);
    RETURN(nullptr);
  }
  std::string file = copy.substr(0, std::min({cpos, rpos, copy.size()}));
  if (!file.empty() && file.back() == '\'') {
    file.pop_back();
    flip = false;
  }

  MRI_IMAGE *im = nullptr;
  if (file == "stdin" || file.compare(0, 8, "/dev/fd0") == 0) {
    im = mri_read_1D_pipe(stdin);
    if (im == nullptr) RETURN(nullptr);
  } else if (file.compare(0, 7, "http://") == 0 || file.compare(0, 6, "ftp://") == 0) {
    im = THD_fetch_1D(file.c_str());
    if (im == nullptr) RETURN(nullptr);
  } else {
    struct stat st;
    const bool known = stat(file.c_str(), &st) == 0;
    // A device such as /dev/zero never ends and a socket is no stream; a
    // directory goes on to the opener, which refuses it.
    if (known && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISDIR(st.st_mode)) {
      ERROR_message("mri_read_1D: can't read %s: it %s", file.c_str(), ORNU_regular_file_problem(file.c_str()).c_str());
      RETURN(nullptr);
    }
    if (known && S_ISFIFO(st.st_mode)) {
      // Read once, as a pipe: what it held is gone after that.
      FILE *fp = mri_1D_open_for_reading(file.c_str());
      if (fp != nullptr) {
        im = mri_read_1D_stream(fp, file.c_str());
        std::fclose(fp);
      }
      if (im == nullptr) {
        ERROR_message("mri_read_1D: can't read any valid data from %s", file.c_str());
        RETURN(nullptr);
      }
    }
    if (im == nullptr) {
      MRI_IMAGE *ima = mri_read_ascii(file.c_str());
      if (ima == nullptr) RETURN(nullptr);
      im = transpose_and_free(ima);
      if (im == nullptr) RETURN(nullptr);
    }
  }

  const int nx = im->nx, ny = im->ny;
  int *clist = nullptr, *rlist = nullptr;
  if (cpos != std::string::npos) {
    clist = THD_intlist_parse(ny, fname + cpos);
    if (clist == nullptr) {
      mri_free(im);
      RETURN(nullptr);
    }
  }
  if (rpos != std::string::npos) {
    rlist = THD_intlist_parse(nx, fname + rpos);
    if (rlist == nullptr) {
      std::free(clist);
      mri_free(im);
      RETURN(nullptr);
    }
  }

  if (clist != nullptr && clist[0] > 0) {
    const int nc = clist[0];
    for (int j = 1; j <= nc; ++j) {
      if (clist[j] < 0 || clist[j] >= ny) {
        std::fprintf(stderr, "*** Out-of-range subvector [list] in mri_read_1D: %s\n", fname);
        std::free(clist);
        std::free(rlist);
        mri_free(im);
        RETURN(nullptr);
      }
    }
    MRI_IMAGE *sel = mri_new(nx, nc, MRI_float);
    float *src = mri_float_ptr(im), *dst = mri_float_ptr(sel);
    for (int j = 0; j < nc; ++j)
      std::memcpy(dst + static_cast<size_t>(j) * nx, src + static_cast<size_t>(clist[j + 1]) * nx, sizeof(float) * nx);
    mri_free(im);
    im = sel;
  }
  std::free(clist);

  if (rlist != nullptr && rlist[0] > 0) {
    const int nr = rlist[0];
    const int cnx = im->nx, cny = im->ny;
    for (int i = 1; i <= nr; ++i) {
      if (rlist[i] < 0 || rlist[i] >= cnx) {
        std::fprintf(stderr, "*** Out-of-range subsampling {list} in mri_read_1D: %s\n", fname);
        std::free(rlist);
        mri_free(im);
        RETURN(nullptr);
      }
    }
    MRI_IMAGE *sel = nullptr;
    if (ORNU_yesenv("ORNU_TEST_SUBSETTER")) {
      INFO_message("Calling mri_subset_x2D");
      sel = mri_subset_x2D(nr, rlist + 1, im);
    } else {
      sel = mri_new(nr, cny, MRI_float);
      float *src = mri_float_ptr(im), *dst = mri_float_ptr(sel);
      for (int j = 0; j < cny; ++j)
        for (int i = 0; i < nr; ++i)
          dst[i + static_cast<size_t>(j) * nr] = src[rlist[i + 1] + static_cast<size_t>(j) * cnx];
    }
    mri_free(im);
    im = sel;
  }
  std::free(rlist);

  if (flip && im != nullptr) im = transpose_and_free(im);
  if (im != nullptr) mri_add_name(fname, im);
  RETURN(im);
}
