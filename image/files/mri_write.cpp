/*
 * Writes images to files, to the standard streams or into the standard input of another program.
 * mri_write picks a format from the shape and kind of the image, and the PNM, JPEG and PNG writers
 * hand over to each other by name suffix. Writers that produce the bytes themselves take a stream
 * from fopen_output_or_std and must give it back to fclose_output_or_std, which moves the finished
 * temporary into place or drops it. JPEG and PNG instead go through write_with_converter, where a
 * child process reads a PNM stream and its output becomes the temporary. The opener and closer
 * share a table of open outputs guarded by a mutex.
 */
#include "image/files/mri_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "image/floatvec.h"
#include "image/image.h"
#include "image/mri_nonfinite.h"
#include "image/tables.h"
#include "markup/ni_base.h"
#include "runtime/file_system.h"
#include "runtime/program_lookup.h"
#include "runtime/prefilter.h"
#include "runtime/runtime.h"
#include "runtime/temporary_output_file.h"

namespace {

bool ends_with_ci(const char *name, const char *suf) {
  // The length test keeps name + n - m from pointing before the start of a short name. Case is
  // ignored, so "a.JPG" ends with ".jpg".
  const size_t n = std::strlen(name), m = std::strlen(suf);
  return n >= m && strcasecmp(name + n - m, suf) == 0;
}

// A single row does not count as 2-D, so mri_write sends it to the 7-D format.
bool is_2D(const MRI_IMAGE *im) { return im->ny > 1 && im->nz == 1; }

// Writes everything and closes; false when any write, flush or close failed.
bool write_and_close(FILE *fp, const void *data, size_t nbytes) {
  // Each step runs even after a failure, so fp is closed on every path and the caller must not
  // touch it again. ferror has to be asked before the close, while the stream still exists.
  bool ok = true;
  if (nbytes > 0 && std::fwrite(data, 1, nbytes, fp) != nbytes) ok = false;
  if (std::ferror(fp)) ok = false;
  if (fclose_output_or_std(fp) != 0) ok = false;
  return ok;
}

// The PNM stream (P5 or P6) of a byte or rgb image.
bool write_pnm_stream(FILE *fp, MRI_IMAGE *im) {
  // Any kind but byte is treated as three bytes per pixel, so callers must admit just byte and rgb
  // images. The stream stays open whatever the result; closing it is the caller's task.
  const bool grey = (im->kind == MRI_byte);
  if (std::fprintf(fp, grey ? "P5\n%d %d\n255\n" : "P6\n%d %d\n255\n", im->nx, im->ny) < 0) return false;
  const size_t nbytes = static_cast<size_t>(im->nvox) * (grey ? 1 : 3);
  const void *data = mri_data_pointer(im);
  if (data == nullptr) return false;
  return std::fwrite(data, 1, nbytes, fp) == nbytes && !std::ferror(fp);
}

// How a run of a converter went.
enum class PipeRun { not_started, failed, done };

// Runs argv (argv[0] found by execvp) with a pipe to its standard input
// and, when outfile is given, its standard output sent into that file;
// feed() writes the stream.  No shell is involved, so nothing in the file
// name is interpreted.  not_started when the pipe, the fork or the exec
// fails (an exec failure is told apart from an exit status 127 through a
// close-on-exec error pipe); failed when the stream could not be written or
// the program did not exit with status 0.
PipeRun pipe_to_program(const std::vector<std::string> &args, int outfd, const std::function<bool(FILE *)> &feed) {
  if (args.empty()) return PipeRun::not_started;
  // Without this, a program that quits early would kill the whole process at the next write. With
  // it the write fails with an error that feed() can report. The setting is process-wide and stays
  // in force after the return.
  signal(SIGPIPE, SIG_IGN);
  int fds[2], errp[2];
  if (pipe(fds) != 0) return PipeRun::not_started;
  if (pipe2(errp, O_CLOEXEC) != 0) {
    close(fds[0]);
    close(fds[1]);
    return PipeRun::not_started;
  }
  std::vector<char *> argv;
  // The pointers borrow the strings of args. The list is built before the fork because allocating
  // in the child could block for ever if another thread held the heap lock at that moment.
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    close(errp[0]);
    close(errp[1]);
    return PipeRun::not_started;
  }
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    // The child must drop its copy of the write end, or the program would never see the end of its
    // own input.
    close(fds[1]);
    // A negative outfd leaves the program on the standard output of this process, as
    // mri_write_pnm_pipe wants.
    if (outfd >= 0) dup2(outfd, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    // execvp returns only when it failed, so errno is saved at once and sent to the parent.
    const int e = errno;
    ssize_t w = write(errp[1], &e, sizeof e);
    (void)w;
    // _exit skips the exit handlers and does not flush the stdio buffers copied from the parent,
    // whose pending text would otherwise come out twice.
    _exit(127);
  }
  // With the parent's read end closed, a write fails once the program is gone instead of filling a
  // pipe that nobody drains. The parent's errp[1] has to go too, or the read below would never
  // meet the end of file.
  close(fds[0]);
  close(errp[1]);
  int e = 0;
  ssize_t got;
  // Waits until the child has either become the program, which closes the error pipe and gives got
  // = 0, or has sent its errno, which gives got = sizeof e. A signal merely restarts the read.
  while ((got = read(errp[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  close(errp[0]);
  const bool exec_failed = got == static_cast<ssize_t>(sizeof e);
  bool ok = false;
  if (exec_failed) {
    close(fds[1]);
  } else {
    FILE *fp = fdopen(fds[1], "w");
    if (fp != nullptr) {
      ok = feed(fp);
      // The close flushes the rest and gives the program its end of input. It must come before
      // waitpid, or each side would wait for the other.
      if (std::fclose(fp) != 0) ok = false;
    } else {
      close(fds[1]);
    }
  }
  int status = 0;
  // Reached on every path after a successful fork, so that the child is collected even when the
  // exec or the stream failed.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (exec_failed) return PipeRun::not_started;
  // Death by a signal or a non-zero exit status spoils the run even when the whole stream was
  // accepted.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  return ok ? PipeRun::done : PipeRun::failed;
}

// The overwrite rule of the opener: a name taken in any form (a dangling
// link too) is replaced only under the overwrite switch.
bool output_allowed(const char *name) {
  if (!PLIV_TemporaryOutput::taken(name)) return true;
  if (THD_overwrite_allowed()) {
    WARNING_message("over-writing file %s", name);
    return true;
  }
  ERROR_message("(FAILED) attempt to over-write file %s", name);
  return false;
}

int write_with_converter(const char *prog, std::vector<std::string> opts, const char *name, MRI_IMAGE *im) {
  const char *path = THD_find_executable(prog);
  if (path == nullptr) {
    ERROR_message("missing program %s, cannot write %s", prog, name);
    return 0;
  }
  if (!output_allowed(name)) return 0;
  std::vector<std::string> args{path};
  // The picture's name is not passed on: the program reads its standard input and writes its
  // standard output, which is the temporary.
  args.insert(args.end(), opts.begin(), opts.end());
  // The program writes a temporary beside the name, moved into place only
  // when it succeeded: no partial picture is left behind, and an older file
  // stays as it was.
  PLIV_TemporaryOutput out;
  if (!out.open(name)) {
    ERROR_message("Can't open for output: %s", name);
    return 0;
  }
  const PipeRun run = pipe_to_program(args, fileno(out.fp()), [im](FILE *fp) { return write_pnm_stream(fp, im); });
  if (run == PipeRun::not_started) return 0;  // a converter that cannot be started gives 0 silently
  // The order of the two tests matters: commit must not be reached when the converter failed.
  if (run == PipeRun::done && out.commit(THD_overwrite_allowed() != 0)) return 1;
  // a converter that failed, or a commit that failed, is a failed write
  ERROR_message("%s failed, cannot write %s", prog, name);
  return 0;
}

// The files opened by fopen_output_or_std, written beside their names
// until fclose_output_or_std moves them into place.
std::mutex g_outputs_lock;
// Keyed by the stream the caller holds; the value owns the temporary behind it. An entry lives
// from a successful open until fclose_output_or_std, and the standard streams are never entered.
std::map<FILE *, std::unique_ptr<PLIV_TemporaryOutput>> g_outputs;

}  // namespace

FILE *fopen_output_or_std(const char *name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  std::string test(name);
  // Only this copy is shortened; a real file keeps its full name. "-.1D" becomes "-", and the
  // length test leaves at least one character.
  if (test.size() >= 4 && test.compare(test.size() - 3, 3, ".1D") == 0) test.resize(test.size() - 3);
  if (test == "-" || test == "stdout" || test.compare(0, 7, "stdout:") == 0) return stdout;
  if (test == "stderr" || test.compare(0, 7, "stderr:") == 0) return stderr;

  // A name taken in any form (a dangling link too) is replaced only under
  // the overwrite switch; the file is written beside it and moved into
  // place by fclose_output_or_std.
  if (PLIV_TemporaryOutput::taken(name)) {
    if (THD_overwrite_allowed()) {
      WARNING_message("over-writing file %s", name);
    } else {
      ERROR_message("(FAILED) attempt to over-write file %s", name);
      return nullptr;
    }
  }
  auto out = std::make_unique<PLIV_TemporaryOutput>();
  bool opened = out->open(name);
  // Up to three more attempts, after NI_sleep of 33, 66 and 99, so that a passing failure does not
  // lose the output.
  for (int k = 1; !opened && k <= 3; ++k) {
    NI_sleep(33 * k);
    opened = out->open(name);
  }
  if (!opened) {
    ERROR_message("Can't open for output: %s", name);
    return nullptr;
  }
  // The stream is fetched before the move below, which leaves out empty. The lock is taken only
  // now, so that the pauses above do not hold up other threads.
  FILE *fp = out->fp();
  std::lock_guard<std::mutex> hold(g_outputs_lock);
  g_outputs[fp] = std::move(out);
  return fp;
}

int fclose_output_or_std(FILE *fp) {
  if (fp == nullptr) return 0;
  if (fp == stdout) return std::fflush(stdout);
  if (fp == stderr) return 0;
  std::unique_ptr<PLIV_TemporaryOutput> out;
  {
    // The entry leaves the table before the stream is closed. Otherwise another thread could open
    // a file, receive the same FILE address and clash with the old entry.
    std::lock_guard<std::mutex> hold(g_outputs_lock);
    auto it = g_outputs.find(fp);
    if (it != g_outputs.end()) {
      out = std::move(it->second);
      g_outputs.erase(it);
    }
  }
  // A stream that did not come from the opener is simply closed.
  if (out == nullptr) return std::fclose(fp);
  // A stream with a failed write is dropped: its temporary is removed and
  // the name keeps what it held.
  if (std::ferror(fp)) return EOF;
  // The overwrite switch is read again here, so its value at closing time is what commit receives.
  return out->commit(THD_overwrite_allowed() != 0) ? 0 : EOF;
}

int mri_write(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write");
  if (im == nullptr || name == nullptr || name[0] == '\0') RETURN(0);
  // This test comes before the kind test, so a byte volume goes to the 7-D format and not to PNM.
  if (!is_2D(im)) RETURN(mri_write_7D(name, im));
  if (im->kind == MRI_byte || im->kind == MRI_rgb) RETURN(mri_write_pnm(name, im));

  const void *data = mri_data_pointer(im);
  // Checked before the open, so that an image without pixels does not disturb an existing file.
  if (data == nullptr) RETURN(0);
  FILE *fp = fopen_output_or_std(name);
  if (fp == nullptr) RETURN(0);
  const size_t nbytes = static_cast<size_t>(im->nx) * im->ny * im->pixel_size;
  bool ok = true;
  // As examples, these are the byte counts of 64 by 64, 128 by 128, 512 by 512 and 1024 by 1024
  // shorts.
  if (im->kind == MRI_short && (nbytes == 8192 || nbytes == 32768 || nbytes == 524288 || nbytes == 2097152)) {
    // these sizes are recognised by size alone: no header
  } else if (im->kind == MRI_short && nbytes == 131072) {
    // The size of 256 by 256 shorts gets a block of zeros in front, which makes 14336 + 131072 =
    // 145408 bytes in all.
    std::vector<char> zeros(14336, 0);
    if (std::fwrite(zeros.data(), 1, zeros.size(), fp) != zeros.size()) ok = false;
  } else {
    if (std::fprintf(fp, "MRI %d %d %d\n", im->kind, im->nx, im->ny) < 0) ok = false;
  }
  // Called even when the header failed, because it is also what closes fp.
  if (!write_and_close(fp, data, nbytes)) ok = false;
  RETURN(ok ? 1 : 0);
}

int mri_write_7D(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_7D");
  if (im == nullptr) RETURN(0);
  const void *data = mri_data_pointer(im);
  if (data == nullptr) RETURN(0);
  // The name is not tested in this function; the opener returns null for a null or empty one.
  FILE *fp = fopen_output_or_std(name);
  if (fp == nullptr) RETURN(0);
  const int d = mri_dimensionality(im);
  const int len[7] = {im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw};
  std::string head;
  if (d <= 1) {
    head = "MR1 " + std::to_string(im->kind) + " " + std::to_string(im->nx) + "\n";
  } else {
    head = "MR2 " + std::to_string(im->kind);
    // Only the first d lengths are written: with d = 3, a 64 by 64 by 10 image gives "MR2", the
    // kind and "64 64 10".
    for (int k = 0; k < d; ++k) {
      head += ' ';
      head += std::to_string(len[k]);
    }
    head += "\n";
  }
  bool ok = std::fputs(head.c_str(), fp) >= 0;
  if (!write_and_close(fp, data, static_cast<size_t>(im->nvox) * im->pixel_size)) ok = false;
  RETURN(ok ? 1 : 0);
}

int mri_write_pnm(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_pnm");
  if (im == nullptr || name == nullptr || name[0] == '\0' || im->nz > 1) RETURN(0);
  if (im->kind != MRI_byte && im->kind != MRI_rgb) RETURN(0);
  if (std::strlen(name) >= 4) {
    // The JPEG and PNG writers send .ppm, .pgm and .pnm names back here. This cannot go round in
    // circles, since a name has one suffix and each writer keeps its own.
    if (ends_with_ci(name, ".jpg")) RETURN(mri_write_jpg(name, im));
    if (ends_with_ci(name, ".png")) RETURN(mri_write_png(name, im));
  }
  if (name[0] == '|') RETURN(mri_write_pnm_pipe(name + 1, im));
  FILE *fp = fopen_output_or_std(name);
  if (fp == nullptr) RETURN(0);
  bool ok = write_pnm_stream(fp, im);
  if (fclose_output_or_std(fp) != 0) ok = false;
  RETURN(ok ? 1 : 0);
}

int mri_write_pnm_pipe(const char *command, MRI_IMAGE *im) {
  ENTRY("mri_write_pnm_pipe");
  if (command == nullptr || im == nullptr) RETURN(0);
  if (im->kind != MRI_byte && im->kind != MRI_rgb) RETURN(0);
  // The bar is optional: mri_write_pnm has already removed it, a direct caller may not have.
  if (command[0] == '|') ++command;
  std::vector<std::string> args;
  for (const char *p = command; *p != '\0';) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char *q = p;
    while (*q != '\0' && !std::isspace(static_cast<unsigned char>(*q))) ++q;
    // Quotes have no meaning here: prog -t "a b" becomes the four words prog, -t, "a and b". The
    // test drops the empty word that trailing blanks would leave.
    if (q > p) args.emplace_back(p, q);
    p = q;
  }
  if (args.empty()) RETURN(0);
  RETURN(pipe_to_program(args, -1, [im](FILE *fp) { return write_pnm_stream(fp, im); }) == PipeRun::done ? 1 : 0);
}

int mri_write_jpg(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_jpg");
  if (name == nullptr || name[0] == '\0' || im == nullptr) RETURN(0);
  MRI_IMAGE *bim = im;
  // Other kinds are converted to byte first; bim is then a second image that must be freed at the
  // end.
  if (im->kind != MRI_byte && im->kind != MRI_rgb) bim = mri_to_byte(im);
  if (bim == nullptr) RETURN(0);
  // -1 means that no other writer has taken the image. A 0 from one of them stands, and cjpeg is
  // not tried after it.
  int result = -1;
  if (std::strlen(name) >= 4) {
    if (ends_with_ci(name, ".png")) {
      result = mri_write_png(name, bim);
    } else if (ends_with_ci(name, ".ppm") || ends_with_ci(name, ".pgm") || ends_with_ci(name, ".pnm")) {
      result = mri_write_pnm(name, bim);
    }
  }
  if (result < 0) {
    int quality = 95;
    const char *env = my_getenv("ORNU_JPEG_COMPRESS");
    if (env != nullptr) {
      // "80.7" gives 80. Text without a number gives 0, which is out of range like 101, and the
      // default stays.
      int q = static_cast<int>(std::strtod(env, nullptr));
      if (q >= 1 && q <= 100) quality = q;
    }
    result = write_with_converter("cjpeg", {"-quality", std::to_string(quality)}, name, bim);
  }
  if (bim != im) mri_free(bim);
  RETURN(result);
}

int mri_write_png(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_png");
  if (name == nullptr || name[0] == '\0' || im == nullptr) RETURN(0);
  // Unlike the JPEG writer, this one converts nothing and refuses other kinds.
  if (im->kind != MRI_byte && im->kind != MRI_rgb) RETURN(0);
  if (std::strlen(name) >= 4) {
    if (ends_with_ci(name, ".jpg")) RETURN(mri_write_jpg(name, im));
    if (ends_with_ci(name, ".ppm") || ends_with_ci(name, ".pgm") || ends_with_ci(name, ".pnm"))
      RETURN(mri_write_pnm(name, im));
  }
  RETURN(write_with_converter("pnmtopng", {"-compression", "9"}, name, im));
}

int mri_write_1D(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_1D");
  if (im == nullptr || im->nz > 1) RETURN(0);
  // A null name passes by this test and reaches mri_write_ascii, which takes it as standard
  // output.
  if (name != nullptr && std::strlen(name) >= 4 && ends_with_ci(name, ".tsv")) {
    NI_element *nel = THD_mri_to_tsv_element(im, nullptr);
    if (nel == nullptr) RETURN(0);
    int ok = THD_write_tsv(name, nel);
    NI_free_element(nel);
    RETURN(ok ? 1 : 0);
  }
  // mri_write_ascii prints one line per y, so the axes are swapped first: nx = 100 and ny = 3 give
  // 100 lines of three numbers. Its zeroing of non-finite values then acts on t.
  MRI_IMAGE *t = mri_transpose(im);
  if (t == nullptr) RETURN(0);
  int ok = mri_write_ascii(name, t);
  mri_free(t);
  RETURN(ok);
}

int mri_write_ascii(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_ascii");
  if (im == nullptr || im->nz > 1) RETURN(0);
  if (name == nullptr || name[0] == '\0') name = "-";
  void *data = mri_data_pointer(im);
  // A null pointer is accepted for an image without voxels, which has nothing to read.
  if (data == nullptr && im->nvox > 0) RETURN(0);
  FILE *fp = fopen_output_or_std(name);
  if (fp == nullptr) RETURN(0);

  // This works in place and must come before the loop, which prints through the pointer taken
  // above. Doubles are not included and are printed as they are.
  if (im->kind == MRI_float || im->kind == MRI_complex) {
    long long nz = static_cast<long long>(mri_zero_nonfinite(im));
    if (nz > 0) WARNING_message("Zeroed %lld float error%s while writing 1D file %s", nz, nz == 1 ? "" : "s", name);
  }

  const int nx = im->nx, ny = im->ny;
  bool ok = true;
  for (int y = 0; y < ny && ok; ++y) {
    for (int x = 0; x < nx; ++x) {
      const size_t k = x + static_cast<size_t>(y) * nx;
      int rc = 0;
      switch (im->kind) {
        case MRI_byte: rc = std::fprintf(fp, " %3d", static_cast<uint8_t *>(data)[k]); break;
        case MRI_short: rc = std::fprintf(fp, " %6d", static_cast<int16_t *>(data)[k]); break;
        case MRI_int: rc = std::fprintf(fp, " %6d", static_cast<int32_t *>(data)[k]); break;
        case MRI_float: rc = std::fprintf(fp, " %14g", static_cast<double>(static_cast<float *>(data)[k])); break;
        case MRI_double: rc = std::fprintf(fp, " %16g", static_cast<double *>(data)[k]); break;
        case MRI_complex: {
          const complex c = static_cast<complex *>(data)[k];
          // The two parts are joined by ";" without a blank, so that a reader splitting at blanks,
          // such as mri_read_ascii_ragged_complex, sees one word.
          rc = std::fprintf(fp, " %-1.7g;%-1.7g", static_cast<double>(c.r), static_cast<double>(c.i));
          break;
        }
        case MRI_rgb: {
          const uint8_t *b = static_cast<uint8_t *>(data) + 3 * k;
          rc = std::fprintf(fp, " %3d %3d %3d", b[0], b[1], b[2]);
          break;
        }
        default: break;  // rgba and float vectors: an empty line
      }
      // The break leaves just the inner loop; ok in the outer condition stops the remaining rows.
      // Kinds that print nothing keep rc at 0 and do not count as failures.
      if (rc < 0) {
        ok = false;
        break;
      }
    }
    if (std::fputc('\n', fp) == EOF) ok = false;
  }
  if (std::ferror(fp)) ok = false;
  if (fclose_output_or_std(fp) != 0) ok = false;
  if (!ok) ERROR_message("mri_write_ascii: failed writing %s", name);
  RETURN(ok ? 1 : 0);
}

int mri_write_raw(const char *name, MRI_IMAGE *im) {
  ENTRY("mri_write_raw");
  if (im == nullptr || name == nullptr || name[0] == '\0') RETURN(0);
  // The product is formed in 64 bits, and an image without bytes counts as not written.
  const long long nbytes = static_cast<long long>(im->nvox) * im->pixel_size;
  if (nbytes <= 0) RETURN(0);
  const void *data = mri_data_pointer(im);
  if (data == nullptr) RETURN(0);
  // This is merely a notice; whether the name may be replaced is decided by the opener.
  if (THD_is_file(name)) WARNING_message("Over-writing file %s", name);
  FILE *fp = fopen_output_or_std(name);
  if (fp == nullptr) RETURN(0);
  bool ok = write_and_close(fp, data, static_cast<size_t>(nbytes));
  if (!ok) ERROR_message("mri_write_raw: failed writing %s", name);
  RETURN(ok ? 1 : 0);
}

void floatvec_write_1D(const char *name, floatvec *fv) {
  if (name == nullptr || fv == nullptr) return;
  // One value per x makes one number per line in mri_write_1D. The image has no pixels of its own
  // and borrows those of fv.
  MRI_IMAGE *im = mri_new_3D_nodata(fv->n, 1, 1, MRI_float);
  mri_set_data_pointer(fv->values, im);
  mri_write_1D(name, im);
  // The borrowed array must be detached before mri_free, or the values of fv would be released
  // with the image.
  mri_set_data_pointer(nullptr, im);
  mri_free(im);
}
