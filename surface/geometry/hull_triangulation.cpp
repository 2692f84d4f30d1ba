#include "surface/geometry/hull_triangulation.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/log/printed_reports.h"

namespace {

// Runs prog with argv, standard input from in_fd, standard output captured
// into out.  Returns the exit status, 127 + a message in *why when the
// program cannot be started, -1 when the process machinery fails.
int run_with_input(const std::vector<std::string> &args, int in_fd, std::string *out, std::string *why) {
  std::vector<char *> argv;
  for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  int outp[2], errp[2];
  if (pipe2(outp, O_CLOEXEC) != 0) return -1;
  if (pipe2(errp, O_CLOEXEC) != 0) {
    close(outp[0]), close(outp[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(outp[0]), close(outp[1]), close(errp[0]), close(errp[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(in_fd, 0);
    dup2(outp[1], 1);
    execvp(argv[0], argv.data());
    const int e = errno;
    ssize_t w = write(errp[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  close(outp[1]);
  close(errp[1]);
  char buf[4096];
  for (;;) {
    const ssize_t r = read(outp[0], buf, sizeof buf);
    if (r > 0) {
      out->append(buf, static_cast<size_t>(r));
    } else if (r == 0 || errno != EINTR) {
      break;
    }
  }
  close(outp[0]);
  int e = 0;
  const bool exec_failed = read(errp[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e);
  close(errp[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (exec_failed) {
    *why = std::strerror(e);
    return 127;
  }
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
}

}  // namespace

int PLIV_q_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qprog, const char *qopt, int dim) {
  static const char FuncName[] = {"PLIV_q_wrap"};
  if (npt < 3 || !xyz || !ijk) {
    PLIV_S_Err("bad inputs %d %p %p\n", npt, static_cast<const void *>(xyz), static_cast<void *>(ijk));
    return 0;
  }
  if (!qprog || !*qprog || (dim != 2 && dim != 3)) {
    PLIV_S_Err("bad program or dimension (%s, %d)\n", qprog ? qprog : "(null)", dim);
    return 0;
  }
  char tmpl[] = "/tmp/ornuXXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) {
    PLIV_S_Err(" mkstemp fails\n");
    std::fputc('\n', stderr);
    return 0;
  }
  // The stream writes through a duplicate, so closing it leaves fd for the program's standard input.
  const int wfd = dup(fd);
  FILE *fp = wfd >= 0 ? fdopen(wfd, "w") : nullptr;
  if (fp == nullptr) {
    if (wfd >= 0) close(wfd);
    PLIV_S_Err(" fdopen fails\n");
    std::fputc('\n', stderr);
    close(fd);
    unlink(tmpl);
    return 0;
  }
  bool wrote = std::fprintf(fp, "%d\n%d\n", npt, dim) >= 0;
  for (int i = 0; wrote && i < npt; ++i) {
    for (int k = 0; wrote && k < dim; ++k)
      wrote = std::fprintf(fp, "%g ", static_cast<double>(xyz[3 * static_cast<size_t>(i) + k])) >= 0;
    wrote = wrote && std::fputc('\n', fp) != EOF;
  }
  wrote = (std::fclose(fp) == 0) && wrote;
  if (!wrote || lseek(fd, 0, SEEK_SET) != 0) {
    PLIV_S_Err(" Failed to write the point file %s: %s\n", tmpl, std::strerror(errno));
    close(fd);
    unlink(tmpl);
    return 0;
  }
  // The program runs from an argument vector with the point file as its
  // standard input, never through a shell command line, so option text
  // cannot change what runs.
  std::vector<std::string> args{qprog};
  {
    std::istringstream words(qopt ? qopt : "");
    for (std::string w; words >> w;) args.push_back(w);
  }
  std::string out, why;
  const int status = run_with_input(args, fd, &out, &why);
  close(fd);
  unlink(tmpl);
  if (status == -1) {
    PLIV_S_Err(" popen fails\n");
    std::fputc('\n', stderr);
    return 0;
  }
  // A program that cannot start: its complaint, as a shell would print it, then no facet count.
  if (status == 127 && !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", qprog, why.c_str());
    PLIV_S_Err(" 1st fscanf fails\n");
    std::fputc('\n', stderr);
    return 0;
  }
  // The exit status is examined: a failed or killed run's partial output would otherwise be taken as the hull.
  if (status != 0) {
    PLIV_S_Err("The program \"%s\" failed (status %d).", qprog, status);
    return 0;
  }
  std::istringstream in(out);
  long F = 0;
  if (!(in >> F) || F <= 0 || F > 1000000000L / 3) {
    PLIV_S_Err(" 1st fscanf fails\n");
    std::fputc('\n', stderr);
    return 0;
  }
  int *tri = static_cast<int *>(malloc(3 * static_cast<size_t>(F) * sizeof(int)));
  if (!tri) {
    PLIV_S_Err(" malloc fails\n");
    std::fputc('\n', stderr);
    return 0;
  }
  for (long t = 0; t < F; ++t) {
    long v[3];
    if (!(in >> v[0] >> v[1] >> v[2])) {
      PLIV_S_Err(" fscanf fails at ii=%ld\n", t);
      free(tri);
      return 0;
    }
    // Indices are checked against the point count so that no caller reads
    // past its points through a bad facet.
    for (long x : v)
      if (x < 0 || x >= npt) {
        PLIV_S_Err("Facet %ld names the point %ld, outside 0..%d.", t, x, npt - 1);
        free(tri);
        return 0;
      }
    for (int k = 0; k < 3; ++k) tri[3 * t + k] = static_cast<int>(fliporient ? v[2 - k] : v[k]);
  }
  *ijk = tri;
  return static_cast<int>(F);
}

int PLIV_qhull_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qopt) {
  static const char FuncName[] = {"PLIV_qhull_wrap"};
  if (!qopt || !strcmp(qopt, "convex_hull")) {
    qopt = "QJ i";
  } else {
    PLIV_S_Note("Have user defined qhull option of: %s\n", qopt);
  }
  return PLIV_q_wrap(npt, xyz, ijk, fliporient, "qhull", qopt, 3);
}

int PLIV_qdelaunay_wrap(int npt, const float *xyz, int **ijk, int fliporient, const char *qopt) {
  static const char FuncName[] = {"PLIV_qdelaunay_wrap"};
  if (!qopt || !strcmp(qopt, "triangulate_xy")) {
    qopt = "Qt i";
  } else {
    PLIV_S_Note("Have user defined qdelaunay option of: %s\n", qopt);
  }
  return PLIV_q_wrap(npt, xyz, ijk, fliporient, "qdelaunay", qopt, 2);
}
