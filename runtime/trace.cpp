#include "runtime/trace.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "runtime/ni_memory.h"
#include "runtime/safe_text.h"

const char* DBG_rout[DBG_MAX_DEPTH] = {"Bottom of Debug Stack"};
int DBG_num = 1;
int DBG_trace = 0;
int DBG_hist = 1;
FILE* DBG_fp = nullptr;
int DBG_stoff = 0;
char last_status[DBG_STATUS_SIZE] = "";
int nhist_status = 0;
FILE* DBG_traceback_fp = nullptr;
char* DBG_command_line = nullptr;
int DBG_overflow = 0;

using ornu_safe::Out;
using ornu_safe::write_all;
using ornu_safe::write_str;

namespace {

// One slot of the history ring.  The steps store only these fields; the
// text of the line is made when the ring is printed, so a traced call with
// tracing off costs a handful of stores and one clock read.
enum HistKind : char { H_EMPTY = 0, H_ENTRY, H_EXIT, H_STATUS };

struct HistSlot {
  HistKind kind;
  int depth;
  int line;
  int ms;
  const char* name;   // routine entered / left / reporting
  const char* other;  // caller (ENTRY) or routine returned to (EXIT)
  const char* file;
  char status[DBG_STATUS_SIZE];  // STATUS text, at most 1023 characters kept
};

HistSlot* hist_status = nullptr;

const char kPlus[] = "+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";   // 59
const char kMinus[] = "-----------------------------------------------------------";  // 59

int format_slot(const HistSlot& h, char* buf, int size) {
  if (size < 1) return 0;
  Out o{buf, size - 1};
  switch (h.kind) {
    case H_ENTRY:
      o.indent(h.depth, kPlus, 59);
      o.str(h.name);
      o.str(" [");
      o.num(h.depth);
      o.str("]: {ENTRY (file=");
      o.str(h.file);
      o.str(" line=");
      o.num(h.line);
      o.str(") from ");
      o.str(h.other);
      o.str(" {");
      o.num(h.ms);
      o.str(" ms}");
      break;
    case H_EXIT:
      o.indent(h.depth, kMinus, 59);
      o.str(h.name);
      o.str(" [");
      o.num(h.depth);
      o.str("]: EXIT} (file=");
      o.str(h.file);
      o.str(" line=");
      o.num(h.line);
      o.str(") to ");
      o.str(h.other);
      o.str(" {");
      o.num(h.ms);
      o.str(" ms}");
      break;
    case H_STATUS:
      o.indent(h.depth, " ", 1);
      o.str(h.name);
      o.str(" -- ");
      o.str(h.status, 1666);
      o.str(" {");
      o.num(h.ms);
      o.str(" ms}");
      break;
    default:
      break;
  }
  return o.finish();
}

// Stores a step in the ring and, at trace level 2, prints its line.
void record(const HistSlot& h) {
  if (DBG_fp == nullptr) DBG_fp = stdout;
  if (DBG_trace >= 2) {
    char line[DBG_LINE_SIZE];
    int n = format_slot(h, line, sizeof line);
    std::fwrite(line, 1, size_t(n), DBG_fp);
    std::fputc('\n', DBG_fp);
    std::fflush(DBG_fp);
  }
  if (hist_status == nullptr) DBG_setup_hist_status();
  HistSlot& slot = hist_status[nhist_status];
  slot.kind = h.kind;
  slot.depth = h.depth;
  slot.line = h.line;
  slot.ms = h.ms;
  slot.name = h.name;
  slot.other = h.other;
  slot.file = h.file;
  nhist_status = (nhist_status + 1) % DBG_NHIST;
  hist_status[nhist_status].kind = H_EMPTY;
}

inline bool tracing() { return DBG_hist != 0 || DBG_trace >= 2; }

// The trace state belongs to the main thread.  Traced routines that run on
// worker threads (the analysis code may spread independent work over
// threads) skip the steps instead of racing on the unguarded stack.
inline bool on_main_thread() {
  static thread_local int main_thread = -1;
  if (main_thread < 0) main_thread = ::syscall(SYS_gettid) == ::getpid() ? 1 : 0;
  return main_thread == 1;
}

void copy_status(char* dst, const char* src) {
  if (!src) src = "(null)";
  size_t n = ::strnlen(src, DBG_STATUS_SIZE - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

const char* rule_dots() {
  return "............................................................................\n";
}

}  // namespace

void DBG_setup_hist_status(void) {
  if (hist_status != nullptr) return;
  hist_status = static_cast<HistSlot*>(std::calloc(DBG_NHIST, sizeof(HistSlot)));
  nhist_status = 0;
}

int DBG_entry_step(const char* rout, const char* file, int line) {
  if (DBG_stoff || !on_main_thread()) return 0;
  int n = DBG_num < 1 ? 1 : DBG_num;
  if (n >= DBG_MAX_DEPTH) {  // full: refuse the push, keep pops balanced
    ++DBG_overflow;
    return 0;
  }
  const char* caller = DBG_rout[n - 1];
  DBG_rout[n] = rout;
  DBG_num = n + 1;
  if (tracing()) {
    HistSlot h;
    h.kind = H_ENTRY;
    h.depth = DBG_num;
    h.line = line;
    h.ms = NI_clock_time();
    h.name = rout;
    h.other = caller;
    h.file = file;
    record(h);
  }
  last_status[0] = '\0';
  return 1;
}

void DBG_exit_step(const char* file, int line) {
  if (!on_main_thread()) return;
  if (!DBG_stoff && tracing()) {
    int d = DBG_num < DBG_MAX_DEPTH ? DBG_num : DBG_MAX_DEPTH;
    HistSlot h;
    h.kind = H_EXIT;
    h.depth = d;
    h.line = line;
    h.ms = NI_clock_time();
    h.name = d >= 1 ? DBG_rout[d - 1] : "none";
    h.other = d >= 2 ? DBG_rout[d - 2] : "none";
    h.file = file;
    record(h);
  }
  // A routine that pushed always pops, even when tracing was switched off
  // meanwhile, so the stack never keeps a dead routine's name.
  DBG_num = DBG_num < 2 ? 1 : DBG_num - 1;
  if (!DBG_stoff) last_status[0] = '\0';
}

void DBG_status_step(const char* text) {
  if (DBG_stoff || !on_main_thread()) return;
  if (tracing()) {
    HistSlot h;
    h.kind = H_STATUS;
    h.depth = DBG_num;
    h.line = 0;
    h.ms = NI_clock_time();
    h.name = DBG_num >= 1 ? DBG_rout[DBG_num - 1] : "none";
    h.other = nullptr;
    h.file = nullptr;
    if (DBG_trace >= 2) {
      // the printed line needs up to 1666 characters of the text
      if (DBG_fp == nullptr) DBG_fp = stdout;
      char line[DBG_LINE_SIZE];
      Out o{line, DBG_LINE_SIZE - 1};
      o.indent(h.depth, " ", 1);
      o.str(h.name);
      o.str(" -- ");
      o.str(text, 1666);
      o.str(" {");
      o.num(h.ms);
      o.str(" ms}");
      int n = o.finish();
      std::fwrite(line, 1, size_t(n), DBG_fp);
      std::fputc('\n', DBG_fp);
      std::fflush(DBG_fp);
    }
    {
      // a tracing step always feeds the ring, also at level 2 with DBG_hist off
      if (hist_status == nullptr) DBG_setup_hist_status();
      HistSlot& slot = hist_status[nhist_status];
      slot.kind = H_STATUS;
      slot.depth = h.depth;
      slot.line = 0;
      slot.ms = h.ms;
      slot.name = h.name;
      slot.other = nullptr;
      slot.file = nullptr;
      copy_status(slot.status, text);  // the ring keeps at most 1023 characters per line
      nhist_status = (nhist_status + 1) % DBG_NHIST;
      hist_status[nhist_status].kind = H_EMPTY;
    }
  }
  copy_status(last_status, text);
}

int DBG_format_hist_slot(int i, char* buf, int size) {
  if (buf == nullptr || size < 1) return 0;
  buf[0] = '\0';
  if (hist_status == nullptr || i < 0 || i >= DBG_NHIST) return 0;
  // a ring line is cut to 1023 characters
  int lim = size < DBG_STATUS_SIZE ? size : DBG_STATUS_SIZE;
  return format_slot(hist_status[i], buf, lim);
}

void DBG_print_history_fd(int fd) {
  if (hist_status == nullptr) return;
  write_str(fd, ".......... recent internal history .........................................\n");
  char line[DBG_STATUS_SIZE];
  for (int k = 1; k < DBG_NHIST; ++k) {
    int i = (nhist_status + k) % DBG_NHIST;
    int n = DBG_format_hist_slot(i, line, sizeof line);
    if (n > 0) {
      write_all(fd, line, size_t(n));
      write_all(fd, "\n", 1);
    }
  }
  write_str(fd, rule_dots());
  if (DBG_command_line) {
    write_str(fd, "** Command line was:\n");
    write_str(fd, DBG_command_line);
    write_str(fd, "\n");
    write_str(fd, rule_dots());
  }
}

void DBG_print_history(FILE* fp) {
  if (hist_status == nullptr) return;
  if (fp == nullptr) fp = stderr;
  std::fflush(fp);
  std::fputs(".......... recent internal history .........................................\n", fp);
  char line[DBG_STATUS_SIZE];
  for (int k = 1; k < DBG_NHIST; ++k) {
    int i = (nhist_status + k) % DBG_NHIST;
    int n = DBG_format_hist_slot(i, line, sizeof line);
    if (n > 0) {
      std::fwrite(line, 1, size_t(n), fp);
      std::fputc('\n', fp);
    }
  }
  std::fputs(rule_dots(), fp);
  if (DBG_command_line) {
    std::fprintf(fp, "** Command line was:\n%s\n", DBG_command_line);
    std::fputs(rule_dots(), fp);
  }
  std::fflush(fp);
}

namespace {
// Builds the traceback text into out; shared by both printers.
void traceback_text(void (*emit)(void*, const char*, size_t), void* ctx) {
  if (last_status[0] != '\0') {
    emit(ctx, "Last STATUS: ", 13);
    emit(ctx, last_status, std::strlen(last_status));
    emit(ctx, "\n", 1);
  }
  int top = DBG_num < DBG_MAX_DEPTH ? DBG_num : DBG_MAX_DEPTH;
  char line[DBG_LINE_SIZE];
  for (int i = top; i >= 2; --i) {
    Out o{line, DBG_LINE_SIZE - 1};
    o.indent(i, " ", 1);
    o.str(DBG_rout[i - 1]);
    o.ch('\n');
    int n = o.finish();
    emit(ctx, line, size_t(n));
  }
  if (DBG_command_line) {
    emit(ctx, "** Command line was:\n", 21);
    emit(ctx, DBG_command_line, std::strlen(DBG_command_line));
    emit(ctx, "\n", 1);
  }
}
}  // namespace

void DBG_print_stack(FILE* fp) {
  if (fp == nullptr) fp = stderr;
  if (DBG_num < 0) {
    std::fprintf(fp, "[No debug tracing stack: DBG_num=%d]\n", DBG_num);
    return;
  }
  const int top = DBG_num < DBG_MAX_DEPTH ? DBG_num : DBG_MAX_DEPTH;
  for (int i = top; i >= 1; --i)
    std::fprintf(fp, "%*.*s%s\n", i, i, " ", DBG_rout[i - 1] != nullptr ? DBG_rout[i - 1] : "");
}

void DBG_traceback(void) {
  if (DBG_traceback_fp == nullptr) DBG_traceback_fp = stderr;
  traceback_text([](void* c, const char* s, size_t n) { std::fwrite(s, 1, n, static_cast<FILE*>(c)); },
                 DBG_traceback_fp);
  std::fflush(DBG_traceback_fp);
}

void DBG_traceback_fd(int fd) {
  traceback_text([](void* c, const char* s, size_t n) { write_all(*static_cast<int*>(c), s, n); }, &fd);
}

void DBG_set_command_line(const char* cmd) {
  std::free(DBG_command_line);
  DBG_command_line = cmd ? ::strdup(cmd) : nullptr;
}

namespace {
bool trace_set_at_start = false, trace_file_set_at_start = false;

void apply_trace_level(const char* t) {
  if (t == nullptr) return;
  if (t[0] == 'y') DBG_trace = 1;
  else if (t[0] == 'Y') DBG_trace = 2;
}

void apply_trace_file(const char* f) {
  if (f == nullptr || f[0] == '\0') return;
  FILE* fp = std::fopen(f, "w");
  if (fp != nullptr) DBG_fp = fp;
}
}  // namespace

void DBG_setup_from_environ(void) {
  // plain getenv: the resource files must not be loaded before the
  // argument pre-filter has had a chance to see -skip_ornurc
  const char* t = std::getenv("ORNU_TRACE");
  trace_set_at_start = t != nullptr;
  apply_trace_level(t);
  const char* f = std::getenv("ORNU_TRACE_FILE");
  trace_file_set_at_start = f != nullptr;
  apply_trace_file(f);
}

void DBG_setup_from_settings(void) {
  if (!trace_set_at_start) apply_trace_level(std::getenv("ORNU_TRACE"));
  if (!trace_file_set_at_start) apply_trace_file(std::getenv("ORNU_TRACE_FILE"));
  trace_set_at_start = trace_file_set_at_start = true;
}
