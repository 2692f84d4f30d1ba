/*
 * Finds the installed image converters once, keeps them as a table of program pipelines, and runs
 * one of those pipelines on an image held in memory. The set-up looks up each program by name,
 * adds a filter for each format whose programs exist, and reports the others through a small
 * warning counter. The runner connects the stages with pipes, feeds the data to the first one,
 * waits for all of them, and only then renames a temporary file onto the requested name. The
 * process-wide table starts with count -1, so the set-up call has to come before any lookup in it.
 */
#include "widgets/imseq/save_filters.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dataset/temporary_output.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/program_lookup.h"

namespace {

ISQ_save_table g_table;

// Counts missing programs even when quiet, and prints the banner just before the first visible
// warning, so a complete installation prints nothing.
struct warner {
  FILE *out;
  bool quiet;
  int count = 0;
  bool package = false;
  void missing(const char *program, const char *format) {
    ++count;
    if (quiet) return;
    if (count == 1) std::fputs("\n++++++++ IMAGE SAVE SETUP WARNINGS ++++++++\n", out);
    std::fprintf(out, "++ Can't find program %s for Save to %s\n", program, format);
  }
};

std::string find(const char *name) {
  const char *p = THD_find_executable(name);
  return p != nullptr ? std::string(p) : std::string();
}

// A command as the debug lines show it: its words with single blanks.
std::string command_text(const std::vector<std::string> &argv) {
  std::string text;
  for (size_t a = 0; a < argv.size(); ++a) text += (a ? " " : "") + argv[a];
  return text;
}

// Takes the filter by value and moves it into the table last, after the debug text has been built
// from it.
void add_filter(ISQ_save_table *t, ISQ_save_filter f, bool debug) {
  // Bits follow the order of discovery, not the format: the first filter gets 4 << 0 = 4, the
  // second 8, the third 16. With GIF missing after PPM and JPEG, TIFF takes 16.
  f.bit_value = 4 << t->count;
  if (debug) {
    std::string text;
    for (size_t s = 0; s < f.stages.size(); ++s) {
      if (s > 0) text += " | ";
      text += command_text(f.stages[s]);
    }
    std::fprintf(stderr, "IMSAVE: filter '%s' for suffix '%s'\n", text.c_str(), f.suffix.c_str());
  }
  t->filters.push_back(std::move(f));
  ++t->count;
}

ISQ_save_filter one(const char *suffix, std::vector<std::string> argv, int editor) {
  ISQ_save_filter f;
  f.suffix = suffix;
  f.stages.push_back(std::move(argv));
  f.editor_flag = editor;
  return f;
}

}  // namespace

void ISQ_build_save_filters(ISQ_save_table *t, FILE *warn) {
  *t = ISQ_save_table();
  // A fresh table holds -1, which add_filter can't shift by; 0 also marks the table as built even
  // if no program is found.
  t->count = 0;
  warner w{warn != nullptr ? warn : stderr, ORNU_noenv("ORNU_IMSAVE_WARNINGS") != 0};
  const bool debug = ORNU_yesenv("ORNU_IMSAVE_DEBUG") != 0;
  t->editor = find("gimp");
  const int ed = t->editor.empty() ? 0 : 1;

  // PPM: a plain copy; the movie writer depends on it as well.
  const std::string cat = find("cat");
  // Without cat, ffmpeg isn't looked up at all, so only the PPM warning appears and the movie
  // command stays empty.
  if (!cat.empty()) {
    add_filter(t, one("ppm", {cat}, 0), debug);
    // A copy, not a pointer: later push_back calls may move the vector's elements.
    t->ppm = t->filters.back();
    const std::string ffmpeg = find("ffmpeg");
    if (!ffmpeg.empty()) {
      t->mpeg = {ffmpeg, "-loglevel", "quiet", "-y"};
      if (debug)
        std::fprintf(stderr, "IMSAVE: animation filter '%s' for suffix '%s'\n", command_text(t->mpeg).c_str(), "mpg");
    } else {
      w.missing("ffmpeg", "MPEG-1");
    }
  } else {
    w.missing("cat", "PPM");
  }

  // JPEG.
  const std::string cjpeg = find("cjpeg");
  if (!cjpeg.empty()) {
    int q = static_cast<int>(ORNU_numenv("ORNU_JPEG_COMPRESS"));
    // Outside 6..100 the quality becomes 95 rather than the nearest limit: 5 and 101 both give 95,
    // while 80 stays 80.
    if (q < 6 || q > 100) q = 95;
    add_filter(t, one("jpg", {cjpeg, "-quality", std::to_string(q)}, ed), debug);
    t->jpeg = t->filters.back();
    // Kept beside the table but not added to it, so a suffix search can't return it and its
    // bit_value stays 0.
    t->jpeg80 = one("jpg", {cjpeg, "-quality", "80"}, ed);
  } else {
    w.missing("cjpeg", "JPEG");
  }

  // GIF: quantise, then convert.
  const std::string ppmtogif = find("ppmtogif");
  const std::string ppmquant = find("ppmquant");
  // Either quantiser will do here, but the old BMP pipeline below accepts ppmquant alone, which is
  // why the two results are kept apart.
  std::string quant = ppmquant.empty() ? find("pnmquant") : ppmquant;
  if (!ppmtogif.empty() && !quant.empty()) {
    ISQ_save_filter f;
    f.suffix = "gif";
    f.stages = {{quant, "255"}, {ppmtogif}};
    add_filter(t, f, debug);
    t->gif = t->filters.back();
    // "-map" has to stay the last word, because its file name is appended by the saver.
    t->gif_map = one("gif", {ppmtogif, "-map"}, 0);
    int delay = static_cast<int>(ORNU_numenv("ORNU_AGIF_DELAY"));
    if (delay < 2) delay = 20;
    const std::string gifsicle = find("gifsicle");
    if (!gifsicle.empty()) {
      // whirlgif is tried only when gifsicle is missing. The two take different options, so
      // agif_is_gifsicle records which one the later arguments must suit.
      t->agif = {gifsicle, "-O2", "-d", std::to_string(delay), "-k", "127", "-l"};
      t->agif_is_gifsicle = true;
    } else {
      const std::string whirlgif = find("whirlgif");
      if (!whirlgif.empty()) t->agif = {whirlgif, "-time", std::to_string(delay), "-loop"};
    }
    if (t->agif.empty()) {
      w.missing("gifsicle OR whirlgif", "Animated GIF");
    } else if (debug) {
      std::fprintf(stderr, "IMSAVE: animation filter '%s' for suffix '%s'\n", command_text(t->agif).c_str(), "gif");
    }
  } else {
    w.missing("ppmtogif AND/OR ppmquant", "GIF");
    w.package = true;
  }

  // TIFF: ppm2tiff takes the output name as its argument.
  const std::string ppm2tiff = find("ppm2tiff");
  if (!ppm2tiff.empty()) {
    ISQ_save_filter f = one("tif", {ppm2tiff, "-c", "none"}, ed);
    // This flag makes the runner append the output name to the arguments; the fallback converters
    // below leave it false and write to standard output.
    f.output_is_argument = true;
    add_filter(t, f, debug);
  } else {
    std::string tiff = find("pnmtotiff");
    if (tiff.empty()) tiff = find("pamtotiff");
    if (!tiff.empty()) {
      add_filter(t, one("tif", {tiff}, ed), debug);
    } else {
      w.missing("ppm2tiff OR pnmtotiff OR pamtotiff", "TIFF");
      w.package = true;
    }
  }

  // BMP.
  const std::string ppmtobmp = find("ppmtobmp");
  // The old form reduces the colours to 255 first and so needs two programs; the other form passes
  // 24-bit colour straight to ppmtobmp.
  if (ORNU_yesenv("ORNU_OLD_PPMTOBMP")) {
    if (!ppmtobmp.empty() && !ppmquant.empty()) {
      ISQ_save_filter f;
      f.suffix = "bmp";
      f.stages = {{ppmquant, "255"}, {ppmtobmp, "-windows"}};
      add_filter(t, f, debug);
    } else {
      w.missing("ppmtobmp AND/OR ppmquant", "BMP");
      w.package = true;
    }
  } else if (!ppmtobmp.empty()) {
    add_filter(t, one("bmp", {ppmtobmp, "-bpp", "24", "-windows"}, 0), debug);
  } else {
    w.missing("ppmtobmp", "BMP");
    w.package = true;
  }

  // PNG.
  const std::string pnmtopng = find("pnmtopng");
  if (!pnmtopng.empty()) {
    add_filter(t, one("png", {pnmtopng, "-compression", "9"}, ed), debug);
    t->png = t->filters.back();
  } else {
    w.missing("pnmtopng", "PNG");
    w.package = true;
  }

  // Closes the banner opened by the first warning; the netpbm hint appears only if a missing
  // program set the package flag.
  if (!w.quiet && w.count > 0) {
    if (w.package)
      std::fputs(
          "++\n++ Some of the missing image Save programs are in\n++  the netpbm software package, which is "
          "freeware.\n++\n",
          w.out);
    std::fputs(
        "++ To disable these warnings, set environment\n++  variable ORNU_IMSAVE_WARNINGS to "
        "'NO'.\n+++++++++++++++++++++++++++++++++++++++++++++\n",
        w.out);
  }
}

void ISQ_setup_save_filters(void) {
  // A count of 0 also returns here, so programs installed later aren't noticed by the running
  // process.
  if (g_table.count >= 0) return;
  ISQ_build_save_filters(&g_table, stderr);
}

const ISQ_save_table *ISQ_save_filters(void) { return &g_table; }

int ISQ_find_save_filter(const ISQ_save_table *table, const char *suffix) {
  // The empty text must be refused first, since suffix + 1 below would then point past its
  // terminator.
  if (table == nullptr || suffix == nullptr || suffix[0] == '\0') return -1;
  for (int j = 0; j < static_cast<int>(table->filters.size()); ++j) {
    const std::string &s = table->filters[j].suffix;
    if (s == suffix || s == suffix + 1) return j;
  }
  return -1;
}

bool ISQ_save_name_ok(const char *name) {
  // Only a leading '-' is refused, as programs read it as an option; "a-b.jpg" passes, and so does
  // a path with '/'.
  if (name == nullptr || name[0] == '\0' || name[0] == '-') return false;
  const size_t n = std::strlen(name);
  if (n > 255) return false;
  for (size_t i = 0; i < n; ++i) {
    // Plain ranges instead of isalnum keep the answer independent of the locale; bytes above 127
    // are refused.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::strchr("._+-/,=@", c) != nullptr;
    if (!ok) return false;
  }
  return true;
}

namespace {

// Starts one program with its argument vector; stdin and stdout given.
pid_t spawn(const std::vector<std::string> &argv, int in, int out, int close_a, int close_b) {
  // Built before fork, so the child needs no memory allocation before execv. The pointers refer to
  // the strings in argv, which must outlive the call.
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child drops the pipe ends that belong to the parent or the next stage. If the first
    // program kept the write end of its own input, it would never see end of file.
    if (close_a >= 0) close(close_a);
    if (close_b >= 0) close(close_b);
    // A descriptor already in the right place is left alone, because closing it after the copy
    // would lose the stream.
    if (in != STDIN_FILENO) {
      dup2(in, STDIN_FILENO);
      close(in);
    }
    if (out != STDOUT_FILENO) {
      dup2(out, STDOUT_FILENO);
      close(out);
    }
    execv(args[0], args.data());
    // Reached only when execv fails. _exit avoids flushing the parent's copied stdio buffers a
    // second time, and the non-zero status makes the parent count this stage as failed.
    _exit(127);
  }
  return pid;
}

}  // namespace

namespace {

// A filter that could not be started.
void say_open_failed(ISQ_pipe_voice voice, const std::string &command) {
  // Saved first because printing the message may change errno before perror reads it.
  const int err = errno;
  switch (voice) {
    case ISQ_pipe_voice::save_one: std::fprintf(stderr, "** Can't open output filter: %s\a\n", command.c_str()); break;
    case ISQ_pipe_voice::save_routine: ERROR_message("Can't open output filter: %s", command.c_str()); break;
    // The two frame voices return here, without the system error line.
    case ISQ_pipe_voice::range_frame: ERROR_message("Can't open output filter %s", command.c_str()); return;
    case ISQ_pipe_voice::routine_frame: ERROR_message("Can't open output filter %s\a", command.c_str()); return;
  }
  errno = err;
  if (errno != 0) perror("** Unix error message");
}

// perror with the text, or the text alone when no system error is known.
void say_pipe_error(const char *text) {
  if (errno != 0)
    perror(text);
  else
    std::fprintf(stderr, "%s\n", text);
}

// A filter that failed or could not be fed.
void say_pipe_failed(ISQ_pipe_voice voice, const std::string &command) {
  const int err = errno;
  switch (voice) {
    case ISQ_pipe_voice::save_one:
      say_pipe_error("** Error in image output pipe");
      std::fprintf(stderr, "** filter command was %s\n", command.c_str());
      break;
    case ISQ_pipe_voice::save_routine:
      ERROR_message("Image save filter command was %s", command.c_str());
      errno = err;
      if (errno != 0) perror("** Unix error in image output pipe");
      break;
    case ISQ_pipe_voice::range_frame:
    case ISQ_pipe_voice::routine_frame: say_pipe_error("Error in image output pipe"); break;
  }
}

}  // namespace

int ISQ_run_save_filter(const ISQ_save_filter &filter, const char *file_name, const void *data, size_t length,
                        ISQ_pipe_voice voice) {
  if (file_name == nullptr || file_name[0] == '\0') return -1;
  // A leading '-' would reach the programs' argument vectors (the temporary
  // output name) and the editor as an option instead of a file.
  if (file_name[0] == '-') {
    std::fprintf(stderr, "** ERROR: image save name '%s' is not a usable file name\n", file_name);
    return -1;
  }
  if (filter.stages.empty()) {
    std::fprintf(stderr, "** ERROR: no save filter for %s\n", file_name);
    return -1;
  }
  if (THD_name_exists(file_name) && !THD_overwrite_allowed()) {  // a dangling link is a name in use
    std::fprintf(stderr, "** ERROR: %s exists: not overwritten\n", file_name);
    return -1;
  }
  // The programs write a temporary beside the output, renamed over it only
  // when every one of them succeeded: a failing program never leaves a
  // damaged file where an older good one was.
  std::string temp;
  int outfd = THD_create_temporary_output(file_name, THD_name_ending(file_name), temp);  // the ending kept: programs choose the format by name
  if (outfd < 0) {
    std::fprintf(stderr, "** ERROR: can't create %s: %s\n", file_name, std::strerror(errno));
    return -1;
  }
  if (filter.output_is_argument) {
    // The program opens the file by name itself, so only the name of the temporary is still
    // needed.
    close(outfd);
    outfd = -1;
  }
  struct sigaction ignore {
  }, old{};
  // If a program quits early, writing to its pipe would otherwise end the whole viewer by SIGPIPE;
  // ignored, the write fails with EPIPE and is handled below. Each later return restores the old
  // action.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);

  // Text for messages only, never executed. It shows the final name instead of the temporary, as
  // in "/usr/bin/cjpeg -quality 95 > out.jpg".
  std::string command;
  for (size_t s = 0; s < filter.stages.size(); ++s) {
    if (s > 0) command += " |";
    for (const std::string &a : filter.stages[s]) command += (command.empty() ? "" : " ") + a;
  }
  command += filter.output_is_argument ? std::string(" ") + file_name : std::string(" > ") + file_name;
  // Cleared so that the failure messages can tell a system error from a program that merely exited
  // with a bad status.
  errno = 0;
  int feed[2];
  if (pipe(feed) != 0) {
    say_open_failed(voice, command);
    if (outfd >= 0) close(outfd);
    sigaction(SIGPIPE, &old, nullptr);
    THD_discard_temporary_output(temp);
    return -1;
  }
  std::vector<pid_t> pids;
  int in = feed[0];
  for (size_t s = 0; s < filter.stages.size(); ++s) {
    std::vector<std::string> argv = filter.stages[s];
    const bool last = s + 1 == filter.stages.size();
    if (last && filter.output_is_argument) argv.push_back(temp);
    int link[2] = {-1, -1};
    int out;
    if (last) {
      // The result goes to the named file, so anything this program prints on standard output is
      // dropped.
      out = outfd >= 0 ? outfd : open("/dev/null", O_WRONLY);
    } else {
      if (pipe(link) != 0) break;
      out = link[1];
    }
    pids.push_back(spawn(argv, in, out, feed[1], link[0]));
    // The parent gives up its copies at once: a write end left open here would keep the next
    // program waiting for end of file.
    close(in);
    close(out);
    in = link[0];
  }
  // A pipe that couldn't be made ends the loop early, leaving fewer pids than stages; no data is
  // then written and the run fails.
  bool ok = pids.size() == filter.stages.size();
  const char *p = static_cast<const char *>(data);
  size_t left = length;
  while (ok && left > 0) {
    // A pipe may take less than asked: if 65536 of 921615 bytes are accepted, the pointer advances
    // and 856079 remain.
    const ssize_t n = write(feed[1], p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // This is the end of file for the first program; waiting before closing would block forever.
  close(feed[1]);
  for (pid_t pid : pids) {
    int status = 0;
    // Every started program is waited for even after a failure, so none stays a zombie. The pid <
    // 0 test comes first because waitpid(-1) would collect some unrelated child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  sigaction(SIGPIPE, &old, nullptr);
  if (!ok) {
    say_pipe_failed(voice, command);
    THD_discard_temporary_output(temp);
    return -1;
  }
  if (!THD_commit_temporary_output(temp, file_name)) {
    std::fprintf(stderr, "** ERROR: can't put %s in place: %s\n", file_name, std::strerror(errno));
    return -1;
  }
  return 0;
}
