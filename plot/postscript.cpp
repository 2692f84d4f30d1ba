/*
 * Turns drawing calls into Encapsulated PostScript text on one process-wide output: a file, a
 * device, standard output or the pipe of a print command. Opening picks the destination and writes
 * the header, ps_space sets the coordinates, drawing calls append operators, and closing adds the
 * trailer and settles success or failure. Line segments gather in an open path that is stroked
 * late, so calls that change the pen or paint another shape flush it first. memplot_to_postscript
 * runs the whole sequence for one plot.
 */
#include "plot/postscript.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dataset/temporary_output.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"

namespace {

struct ps_state {
  FILE *out = nullptr;
  pid_t child = -1;  // the print command, when the output is its pipe
  std::string name;
  std::string tmp;  // a file output is written here and renamed to name when closed
  // Pen position in user units. It is only remembered here; the move is written when a line or a
  // text needs it.
  int cx = 0, cy = 0;
  // True while the path already written ends at (cx, cy), so the next segment can join it without
  // a move.
  bool in_path = false;
  // Segments written since the last stroke; at 0 the next segment has to begin a new path.
  int pending = 0;
  // Set after a text: another ps_text then writes no move and its string follows the previous one.
  bool text_point = false;
  // Something was painted since the last page end. Without it ps_end_page neither emits nor counts
  // a page.
  bool content = false;
  int pages = 0;
  bool font = false;
  bool header = false;
  // Points per user unit along x. Sizes meant in points are divided by it: with 468 / 4096 =
  // 0.114258, a 12-point font is about 105 units.
  double scale = 1.0;
};

ps_state ps;

void put(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void put(const char *fmt, ...) {
  if (ps.out == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(ps.out, fmt, ap);
  va_end(ap);
}

void stroke_pending() {
  if (ps.pending != 0) {
    put("S\n");
    ps.pending = 0;
    ps.in_path = false;
  }
}

void write_header() {
  const time_t t = std::time(nullptr);
  char when[64];
  // The text from ctime_r ends in a newline, so the date line below adds none and the fallback
  // brings its own.
  if (ctime_r(&t, when) == nullptr) std::snprintf(when, sizeof(when), "unknown\n");
  put("%%!PS-Adobe-2.0 EPSF-2.0\n%%%%CreationDate: %s", when);
  put("%%%%BoundingBox: 36 36 540 690\n");
  put("%%%%Title: vandrix output\n");
  put("%%%%Creator: vandrix 1.0\n");
  put("%%%%Pages: (atend)\n");
  put("%%%%DocumentFonts: Times-Roman\n");
  put("%%%%EndComments\n");
  // The procedures take their operands from the stack: "x y r C" appends 0 360 and calls A, which
  // starts a new path, adds the arc and strokes it. P does the same with radius 1.
  put("/S{stroke}bind def\n/F{fill}bind def\n/NP{newpath}bind def\n/M{moveto}bind def\n"
      "/N{lineto}bind def\n/A{NP arc S}bind def\n/C{0 360 A}bind def\n/P{1 0 360 A}bind def\n"
      "/T{show}bind def\n/CL{showpage}bind def\n"
      "/SF{/Times-Roman findfont exch scalefont setfont}bind def\n");
  put("%%%%EndProlog\n");
  ps.font = false;
  ps.header = true;
  ps.pages = 0;
}

// The words of the print command, or empty when the command is not the
// user's own ORNU_PSPRINT setting.
std::vector<std::string> print_command_words(const char *command) {
  std::vector<std::string> words;
  const char *env = std::getenv("ORNU_PSPRINT");
  if (env == nullptr) return words;
  // The cut comes before the comparison, so a longer setting matches only a command equal to its
  // first 250 characters.
  const std::string setting(env, strnlen(env, 250));
  if (setting != command) return words;
  // Runs of blanks and tabs separate words and quotes have no meaning. A setting made of blanks
  // alone gives no words, which the caller treats as a refusal.
  for (size_t i = 0; i < setting.size();) {
    while (i < setting.size() && (setting[i] == ' ' || setting[i] == '\t')) ++i;
    size_t j = i;
    while (j < setting.size() && setting[j] != ' ' && setting[j] != '\t') ++j;
    if (j > i) words.emplace_back(setting, i, j - i);
    i = j;
  }
  return words;
}

// Starts the command with a pipe to its standard input.
bool start_command(const std::vector<std::string> &words) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::vector<char *> argv;
  // The pointers borrow from words, which stays alive in the caller until the child has its own
  // copy through fork.
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    // A write end left open in the child would keep the command from ever seeing the end of its
    // input.
    close(fds[1]);
    execvp(argv[0], argv.data());
    // _exit leaves the stdio buffers copied from the parent unflushed; 127 reaches ps_closepl as a
    // failed command.
    _exit(127);
  }
  close(fds[0]);
  // Programs started later must not inherit the write end, or the print command would go on
  // waiting for input after ps_closepl closes it.
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  ps.out = fdopen(fds[1], "w");
  if (ps.out == nullptr) {
    close(fds[1]);
    waitpid(pid, nullptr, 0);
    return false;
  }
  // Otherwise a command that quits early would kill this process at the next write. Ignored, the
  // signal becomes a write error that ps_closepl finds. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  ps.child = pid;
  return true;
}

bool open_output(const char *name) {
  // An open output is finished first (trailer, close, rename), not dropped: replacing it would lose the file.
  if (ps.out != nullptr) ps_closepl();
  if (name == nullptr || name[0] == '\0') return false;
  ps.name = name;
  if (name[0] == '|') {
    const std::vector<std::string> words = print_command_words(name + 1);
    if (words.empty()) {
      ERROR_message("PostScript output %s: only the ORNU_PSPRINT setting is run as a print command",
                    name);
      return false;
    }
    if (!start_command(words)) {
      ERROR_message("cannot start the print command %s", name + 1);
      return false;
    }
    return true;
  }
  if (std::strcmp(name, "-") == 0) {
    ps.out = stdout;
    return true;
  }
  // This stands before the device test, so an existing device also needs overwriting to be
  // allowed.
  if (THD_name_exists(name) && !THD_overwrite_allowed()) {
    ERROR_message("(FAILED) attempt to over-write file %s", name);
    return false;
  }
  // A device or pipe at the name (/dev/null, /dev/stdout) is no file to
  // replace: it is written as it is.
  struct stat st {};
  if (lstat(name, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ps.out = std::fopen(name, "w");
    if (ps.out == nullptr) {
      ERROR_message("Can't open PostScript output %s: %s", name, std::strerror(errno));
      return false;
    }
    return true;
  }
  // Written beside the final name and renamed over it when closed: a failed
  // write never leaves a damaged file, nor writes through a link.
  const std::string n = name;
  const int fd = THD_create_temporary_output(n, THD_name_ending(n), ps.tmp);
  ps.out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (ps.out == nullptr) {
    // Reported before the cleanup, whose own calls could change errno.
    ERROR_message("Can't open PostScript output %s: %s", name, std::strerror(errno));
    // When fdopen fails the descriptor still belongs to this function.
    if (fd >= 0) close(fd);
    THD_discard_temporary_output(ps.tmp);
    ps.tmp.clear();
    return false;
  }
  return true;
}

// Scales 0..1 to 0..4096 and rounds to the nearest unit for values from 0 up: 0.002 gives 8.192 +
// 0.499, cut to 8.
int to_out(float v) { return (int)(v * 4096.0f + 0.499f); }

}  // namespace

int ps_openpl(const char *name) {
  if (!open_output(name)) return 0;
  write_header();
  return 1;
}

int ps_openpl_counted(const char *text, int length) {
  if (text == nullptr || length <= 0) return 0;
  std::string name;
  // The length is tested before the character is read, so text needs no terminating null.
  for (int i = 0; i < length && i < 127 && text[i] != '\0' && text[i] != ' '; ++i) name += text[i];
  if (!ps_openpl(name.c_str())) return 0;
  ps_space(0, 0, 4096, 4096);
  return 1;
}

void ps_space(int x1, int y1, int x2, int y2) {
  if (ps.out == nullptr) return;
  if (!ps.header) write_header();
  stroke_pending();
  // Resets the transformation, so a second ps_space does not multiply its scale onto the first.
  put("initgraphics\n");
  put("1 setlinewidth\n");
  put("66 72 translate\n");
  // The range fills a 468-point square with its corner at (66, 72). x1 and x2 must differ, and so
  // must y1 and y2, since their differences are divisors.
  const double sx = 468.0 / (x2 - x1), sy = 468.0 / (y2 - y1);
  ps.scale = sx;
  put("%f %f scale\n", sx, sy);
  if (x1 != 0 || y1 != 0) put("%d %d translate\n", -x1, -y1);
  ps_line_style("solid");
  // The font size was computed from the former scale, so the next text has to select it again.
  ps.font = false;
  ps.pending = 0;
  ps.in_path = false;
}

void ps_set_point(int x, int y) {
  // A point equal to the path's end keeps the path open, which lets consecutive ps_line calls join
  // into one polyline.
  if (ps.in_path && x == ps.cx && y == ps.cy) return;
  ps.cx = x;
  ps.cy = y;
  ps.in_path = false;
  ps.text_point = false;
}

void ps_line_to(int x, int y) {
  if (ps.pending == 0) put("NP ");
  if (!ps.in_path) put("%d %d M\n", ps.cx, ps.cy);
  ps.cx = x;
  ps.cy = y;
  put("%d %d N\n", x, y);
  ps.text_point = false;
  ps.content = true;
  ps.in_path = true;
  const int before = ps.pending++;
  // The count is taken before this segment, so the stroke comes with the 101st. The pen position
  // survives, and the next segment opens a new path with a move to it.
  if (before >= 100) {
    put("S\n");
    ps.pending = 0;
    ps.in_path = false;
  }
}

void ps_line(int x1, int y1, int x2, int y2) {
  ps_set_point(x1, y1);
  ps_line_to(x2, y2);
}

void ps_line_byref(int *x1, int *y1, int *x2, int *y2) { ps_line(*x1, *y1, *x2, *y2); }

void ps_rect(int x1, int y1, int x2, int y2) {
  // The NP below would discard segments that are still unstroked.
  stroke_pending();
  put("NP %d %d M %d %d N %d %d N %d %d N F S\n", x1, y1, x2, y1, x2, y2, x1, y2);
  ps.content = true;
}

void ps_circle(int x, int y, int r) {
  stroke_pending();
  put("%d %d %d C\n", x, y, r);
  ps.content = true;
}

void ps_dot(int x, int y) {
  stroke_pending();
  ps.cx = x;
  ps.cy = y;
  put("%d %d %c\n", x, y, 'P');
  ps.in_path = false;
  ps.text_point = false;
  ps.pending = 0;
  ps.content = true;
}

void ps_arc_points(int xc, int yc, int x1, int y1, int x2, int y2) {
  stroke_pending();
  const double dx = x1 - xc, dy = y1 - yc;
  // The first point fixes both radius and start angle; the second gives only the end angle, so it
  // need not lie on the circle. The arc runs counterclockwise.
  const double r = std::sqrt(dx * dx + dy * dy);
  const double a1 = std::atan2((double)(y1 - yc), (double)(x1 - xc)) * 180.0 / M_PI;
  const double a2 = std::atan2((double)(y2 - yc), (double)(x2 - xc)) * 180.0 / M_PI;
  put("%d %d %f ", xc, yc, r);
  put("%f ", a1);
  put("%f ", a2);
  put("A\n");
  ps.content = true;
  ps.pending = 0;
  ps.in_path = false;
}

void ps_text(const char *text) {
  stroke_pending();
  if (!ps.text_point) put("%d %d M\n", ps.cx, ps.cy);
  if (!ps.font) {
    put("%f SF\n", 12.0 / ps.scale);
    ps.font = true;
  }
  put("(");
  // A newline ends the text, and a null pointer writes an empty string.
  for (const char *p = text; p != nullptr && *p != '\0' && *p != '\n'; ++p) {
    // Parentheses delimit a PostScript string and the backslash escapes in it, so these three need
    // a backslash in front.
    if (*p == '(' || *p == ')' || *p == '\\') put("\\");
    put("%c", *p);
  }
  put(") T\n");
  ps.content = true;
  ps.text_point = true;
  ps.pending = 0;
  ps.in_path = false;
}

int ps_text_font(void) {
  put("%f SF\n", 12.0 / ps.scale);
  return 1;
}

void ps_line_style(const char *name) {
  stroke_pending();
  // Dash lengths are in points: at 4096 units "dotted" becomes about 17.5 on and 26.3 off. A null
  // or unknown name is reported and drawn solid.
  const double u = 1.0 / ps.scale;
  auto starts = [&](const char *prefix) {
    return name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
  };
  if (starts("solid")) {
    put("[] 0 setdash\n");
  } else if (starts("dotted")) {
    put("[ %f %f ] 0 setdash\n", 2 * u, 3 * u);
  } else if (starts("dotdashed")) {
    put("[ %f %f %f %f ] 0 setdash\n", 2 * u, 3 * u, 6 * u, 3 * u);
  } else if (starts("shortdashed")) {
    put("[ %f %f ] 0 setdash\n", 6 * u, 3 * u);
  } else if (starts("longdashed")) {
    put("[ %f %f ] 0 setdash\n", 9 * u, 4.5 * u);
  } else {
    std::fprintf(stderr, "vandrix: linestyle '%s' not implemented.\n", name ? name : "(null)");
    put("[] 0 setdash\n");
  }
}

void ps_setwidth(float width) {
  stroke_pending();
  put("%f setlinewidth\n", width);
}

void ps_setrgb(float r, float g, float b) {
  stroke_pending();
  put("%f %f %f setrgbcolor\n", r, g, b);
}

void ps_setrgb_byref(float *r, float *g, float *b) { ps_setrgb(*r, *g, *b); }

void ps_stroke_now(void) {
  put("S\n");
  ps.pending = 0;
  ps.in_path = false;
}

void ps_stroke_if_long(void) {
  if (ps.pending > 100) ps_stroke_now();
}

void ps_end_page(void) {
  stroke_pending();
  // Clearing content makes a repeated call harmless: the page end inside ps_trailer adds nothing
  // after an explicit ps_end_page.
  if (ps.content) {
    put("CL\n");
    ++ps.pages;
    ps.content = false;
    ps.text_point = false;
    ps.pending = 0;
    ps.in_path = false;
  }
}
void ps_end_page2(void) { ps_end_page(); }
void ps_end_page3(void) { ps_end_page(); }

void ps_trailer(void) {
  ps_end_page();
  put("%%%%Trailer\n%%%%Pages: %d\n", ps.pages);
}

int ps_closepl(void) {
  if (ps.out == nullptr) return 0;
  ps_trailer();
  bool ok = std::ferror(ps.out) == 0;
  if (ps.out == stdout) {
    // Standard output is only flushed, as the process goes on using it. For the others fclose also
    // reveals errors of text that was still buffered.
    if (std::fflush(stdout) != 0) ok = false;
  } else if (std::fclose(ps.out) != 0) {
    ok = false;
  }
  if (ps.child > 0) {
    int status = 0;
    // This must follow the fclose above: the command reads until its input ends, and waiting first
    // could block forever. An interrupted wait is repeated.
    while (waitpid(ps.child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ERROR_message("print command %s failed (status %d)", ps.name.c_str() + 1,
                    WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      ok = false;
    }
  } else if (!ps.tmp.empty()) {
    // Only a fully written temporary takes the name; otherwise it is discarded and whatever the
    // name held stays.
    if (ok && !THD_commit_temporary_output(ps.tmp, ps.name)) ok = false;
    if (!ok) THD_discard_temporary_output(ps.tmp);
    ps.tmp.clear();
  }
  if (!ok && ps.child <= 0) ERROR_message("writing PostScript output %s failed", ps.name.c_str());
  ps.out = nullptr;
  ps.child = -1;
  return ok ? 1 : 0;
}

int ps_closepl_entry(void) { return ps_closepl(); }

int memplot_to_postscript(const char *name, const memplot_record *mp) {
  if (name == nullptr || name[0] == '\0' || mp == nullptr || mp->element_count < 1) return 0;
  if (!ps_openpl(name)) return 0;
  ps_space(0, 0, 4096, 4096);
  // No drawn thickness is negative and no packed colour is -1, so the first values met are written
  // out.
  float prev_colour = -1.0f, prev_thick = -666.0f;
  for (int i = 0; i < mp->element_count; ++i) {
    const memplot_element &e = mp->elements[i];
    if (e.colour != prev_colour) {
      // Red, green and blue sit in bits 16-23, 8-15 and 0-7: 0xFF8000 gives 1, 0.502 and 0.
      const int c = (int)e.colour;
      ps_setrgb(((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f);
      prev_colour = e.colour;
    }
    // The plot is turned a quarter: its x runs up the page and its y runs leftward. (0, 0) lands
    // at (4096, 0) and (1, 1) at (0, 4096).
    const int X1 = to_out(1.0f - e.y1), Y1 = to_out(e.x1);
    const int X2 = to_out(1.0f - e.y2), Y2 = to_out(e.x2);
    if (e.thick >= 0.0f) {
      if (e.thick != prev_thick) {
        // A thickness is a fraction of the 4096 units, so 0.002 becomes 8.192; zero is drawn one
        // unit wide.
        const float w = e.thick * 4096.0f;
        ps_setwidth(w > 0.0f ? w : 1.0f);
        prev_thick = e.thick;
      }
      ps_line(X1, Y1, X2, Y2);
      continue;
    }
    // A negative thickness marks an element that is not a plain line, and its code selects the
    // shape.
    switch (memplot_element_code(e)) {
      case 1:
      case 5: ps_rect(X1, Y1, X2, Y2); break;
      case 2:
      // For circles x2 holds the radius, so it is scaled but not turned.
      case 4: ps_circle(X1, Y1, to_out(e.x2)); break;
      // Paints nothing, though a new colour of this element was already written above.
      case 3: break;
      default: ps_line(X1, Y1, X2, Y2); break;
    }
  }
  return ps_closepl();
}
