#include "tests/support/gui/private_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace ornu_test {
namespace {

struct Server {
  bool tried = false;
  pid_t pid = -1;
  Display *dpy = nullptr;
  std::string dir;  // private directory: authority file and server log
  std::string name;
  std::string error;
};

Server &server() {
  static Server s;
  return s;
}

std::string find_xvfb() {
  for (const char *p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// One authority entry that matches any display on this host: family Wild,
// empty address and number, an MIT-MAGIC-COOKIE-1 of 16 random bytes.
bool write_authority(const std::string &path, std::string &error) {
  unsigned char cookie[16];
  const int rnd = open("/dev/urandom", O_RDONLY);
  if (rnd < 0 || read(rnd, cookie, sizeof cookie) != static_cast<ssize_t>(sizeof cookie)) {
    if (rnd >= 0) close(rnd);
    error = "cannot read /dev/urandom for the display cookie";
    return false;
  }
  close(rnd);
  std::vector<unsigned char> e;
  auto put16 = [&](unsigned v) {
    e.push_back(static_cast<unsigned char>(v >> 8));
    e.push_back(static_cast<unsigned char>(v & 0xff));
  };
  auto field = [&](const void *p, unsigned n) {
    put16(n);
    e.insert(e.end(), static_cast<const unsigned char *>(p), static_cast<const unsigned char *>(p) + n);
  };
  static const char kMethod[] = "MIT-MAGIC-COOKIE-1";
  put16(0xffff);  // FamilyWild
  field("", 0);   // address
  field("", 0);   // display number
  field(kMethod, sizeof kMethod - 1);
  field(cookie, sizeof cookie);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || write(fd, e.data(), e.size()) != static_cast<ssize_t>(e.size())) {
    if (fd >= 0) close(fd);
    error = "cannot write the authority file " + path;
    return false;
  }
  close(fd);
  return true;
}

std::string read_log(const std::string &path) {
  std::string text;
  if (FILE *f = std::fopen(path.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 4000) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// The process that started the server; a forked child never stops it.
pid_t g_server_owner = 0;

void stop_server() {
  if (getpid() != g_server_owner) return;
  Server &s = server();
  // The connection is left open: closing it unloads the GL driver, whose
  // own allocations would then show as leaks of an unknown module that no
  // narrow suppression can name.  It stays reachable to the end.
  if (s.pid > 0) {
    kill(s.pid, SIGTERM);
    int st = 0;
    waitpid(s.pid, &st, 0);
    s.pid = -1;
  }
  if (!s.dir.empty()) {
    unlink((s.dir + "/Xauthority").c_str());
    unlink((s.dir + "/server.log").c_str());
    rmdir(s.dir.c_str());
  }
}

void start_server(Server &s) {
  const std::string xvfb = find_xvfb();
  if (xvfb.empty()) {
    s.error = "Xvfb is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  const char *tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ornu_display_XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    s.error = "cannot make a private directory for the display";
    return;
  }
  s.dir = buf.data();
  const std::string auth = s.dir + "/Xauthority", log = s.dir + "/server.log";
  if (!write_authority(auth, s.error)) return;

  int fds[2];
  if (pipe(fds) != 0) {
    s.error = "pipe failed";
    return;
  }
  const std::string fdtext = std::to_string(fds[1]);
  const pid_t pid = fork();
  if (pid < 0) {
    s.error = "fork failed";
    return;
  }
  if (pid == 0) {
    // The server goes with the test program, also when it dies of a signal.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int lfd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (lfd >= 0) {
      dup2(lfd, 1);
      dup2(lfd, 2);
    }
    // clang-format off
    const char *argv[] = {xvfb.c_str(), "-displayfd", fdtext.c_str(),
                          "-screen", "0", "1280x1024x24", "-screen", "1", "640x480x16", "-screen", "2", "320x240x8",
                          "-nolisten", "tcp", "-auth", auth.c_str(), "+extension", "GLX", "-noreset", nullptr};
    // clang-format on
    execv(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  close(fds[1]);
  s.pid = pid;

  // The server writes its display number and a newline once it is ready.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char c[16];
    const ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    s.error = "Xvfb did not report a display number; its log: " + read_log(log);
    return;
  }
  number.resize(number.find('\n'));
  s.name = ":" + number;
  setenv("DISPLAY", s.name.c_str(), 1);
  setenv("XAUTHORITY", auth.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // The GL driver runs no threads of its own: the software rasteriser draws
  // on the calling thread, and the shader cache (a writer thread and files
  // under the user's home) is off.  The leak checker's stop-the-world pass
  // at exit has been seen to fault while the cache's writer thread was
  // still running, and a test must not leave files behind it.
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // Mesa's GLX loads its software driver on first use and unloads it when
  // the display closes, before the leak check runs: what the driver keeps
  // then shows as allocated from an unknown module, and the narrow
  // suppression naming the GLX library (leaks.supp) cannot match the short
  // stack.  Keep both mapped for the life of the process.
  (void)dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
  for (const char *dir : {"/usr/lib/x86_64-linux-gnu/dri/", "/usr/lib/dri/", "/usr/lib64/dri/"})
    if (dlopen((std::string(dir) + "swrast_dri.so").c_str(), RTLD_LAZY | RTLD_NODELETE) != nullptr) break;
  s.dpy = XOpenDisplay(s.name.c_str());
  if (s.dpy == nullptr) s.error = "cannot open the private display " + s.name + "; server log: " + read_log(log);
}

// The ports a viewer of this program may listen on lie within this span
// above the port offset (the port table assigns 24; a second viewer whose
// table starts at the first's viewer link, offset + 22, listens up to
// offset + 45).
constexpr int kPortSpan = 48;

// The lowest port the system hands out to a program that asks for any free
// one (tests do so for their peers): a port picked that way and then
// listened on must never be one a viewer of this program listens on.
int ephemeral_ports_start() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  if (range >> low && low > 1024) return low;
  return 32768;
}

// True when every port of [first, first + count) can be bound on the
// loopback address now.
bool ports_free(int first, int count) {
  for (int p = first; p < first + count; ++p) {
    const int sd = socket(AF_INET, SOCK_STREAM, 0);
    if (sd < 0) return false;
    const int on = 1;
    setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(p));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(sd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(sd);
    if (!ok) return false;
  }
  return true;
}

// A port offset of this program's own: a span of free ports below the
// system's ephemeral ports, drawn from the process id, so that test
// programs run side by side never meet on the link's ports.  0 when none
// is found (the default ports then stand).
int choose_port_offset() {
  const int spans = (ephemeral_ports_start() - 1024) / kPortSpan;
  if (spans < 1) return 0;
  unsigned pick = static_cast<unsigned>(getpid()) * 2654435761u;
  for (int tries = 0; tries < 200; ++tries, pick = pick * 1103515245u + 12345u) {
    const int offset = 1024 + static_cast<int>((pick >> 8) % static_cast<unsigned>(spans)) * kPortSpan;
    if (ports_free(offset, kPortSpan)) return offset;
  }
  return 0;
}

}  // namespace

Display *private_display() {
  Server &s = server();
  if (!s.tried) {
    s.tried = true;
    start_server(s);
    g_server_owner = getpid();
    // The link's ports are the program's own too, unless the environment
    // names them.  A viewer that listens (the T key) then takes no port
    // another test program listens on or picked for a peer.
    if (std::getenv("ORNU_PORT_OFFSET") == nullptr && std::getenv("ORNU_PORT_BLOC") == nullptr) {
      const int offset = choose_port_offset();
      if (offset > 0) setenv("ORNU_PORT_OFFSET", std::to_string(offset).c_str(), 1);
    }
    std::atexit(stop_server);
    if (s.dpy == nullptr) s.name.clear();
  }
  return s.dpy;
}

const std::string &private_display_error() { return server().error; }

const std::string &private_display_name() { return server().name; }

bool wait_until(const std::function<bool()> &cond, int timeout_ms, Display *dpy, const std::function<void()> &pump) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pump) pump();
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (dpy != nullptr) {
      XFlush(dpy);
      if (XPending(dpy) == 0) {
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
      }
    } else {
      usleep(2000);
    }
  }
}

unsigned long read_pixel(Display *dpy, unsigned long d, int x, int y) {
  XImage *im = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, ZPixmap);
  if (im == nullptr) return ~0UL;
  const unsigned long px = XGetPixel(im, 0, 0);
  auto channel = [px](unsigned long mask) {
    if (mask == 0) return 0UL;
    unsigned long v = px & mask;
    while ((mask & 1UL) == 0) {
      mask >>= 1;
      v >>= 1;
    }
    // scale the channel to 8 bits
    int bits = 0;
    for (unsigned long m = mask; m != 0; m >>= 1) ++bits;
    return bits >= 8 ? v >> (bits - 8) : (v * 255UL) / ((1UL << bits) - 1);
  };
  // Pixmaps carry no channel masks: those of the screen's visual hold for both.
  const Visual *v = DefaultVisual(dpy, DefaultScreen(dpy));
  const unsigned long rgb = (channel(v->red_mask) << 16) | (channel(v->green_mask) << 8) | channel(v->blue_mask);
  XDestroyImage(im);
  return rgb;
}

}  // namespace ornu_test
