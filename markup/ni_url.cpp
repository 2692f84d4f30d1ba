// URL fetch.  http documents are fetched over a "tcp:" stream with a
// one-line request.  ftp documents are fetched by speaking the protocol
// directly (passive mode) instead of driving an external client through a
// shell script, so no URL text reaches a shell and the password is never
// written to a file or a command line.  ".gz" documents are decompressed
// in memory with zlib instead of an external gzip run over a temporary
// file: the output is bounded, where a hostile document would otherwise
// expand without limit on disk.
#include "markup/ni_url.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_stream.h"
#include "runtime/ni_memory.h"

namespace {
char tmpdir[512] = "";
bool www_debug = false;
std::string ftp_user = "anonymous";
std::string ftp_pass = "ornu@localhost.x";  // 16 characters, e-mail form

void dbg(const char *fmt, const char *arg = nullptr) {
  if (www_debug) fprintf(stderr, fmt, arg ? arg : "");
}

bool clean_text(const std::string &s) {
  for (unsigned char c : s)
    if (c <= ' ' || c == 127) return false;
  return true;
}

// Host, port and path of "scheme://host[:port][/path]".
bool split_url(const char *rest, std::string &host, int &port, std::string &path, bool &has_slash) {
  const char *p = rest;
  while (*p && *p != ':' && *p != '/') p++;
  host.assign(rest, p - rest);
  if (host.empty()) return false;
  port = 0;
  if (*p == ':') {
    p++;
    port = (int)strtol(p, (char **)&p, 10);
    while (*p && *p != '/') p++;
  }
  has_slash = (*p == '/');
  path = has_slash ? std::string(p) : std::string();
  return true;
}

bool ends_gz(const std::string &s) { return s.size() >= 4 && s.compare(s.size() - 3, 3, ".gz") == 0; }

// Decompress gzip data in memory, every member in turn as gzip does (input
// after a member that is no further member, such as zero padding, ends the
// data): 0, -1 when the data are not valid gzip, -2 when they decompress to
// more than max_out bytes in all.
int gunzip_limited(const std::vector<char> &in, std::vector<char> &out, size_t max_out) {
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return -1;
  zs.next_in = (Bytef *)in.data();
  zs.avail_in = (uInt)in.size();
  out.clear();
  char chunk[65536];
  int rc;
  for (;;) {
    zs.next_out = (Bytef *)chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return -1;
    }
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    if (out.size() > max_out) {
      inflateEnd(&zs);
      out.clear();
      return -2;
    }
    if (rc == Z_STREAM_END) {
      const bool member = zs.avail_in >= 2 && zs.next_in[0] == 0x1f && zs.next_in[1] == 0x8b;
      if (!member || inflateReset(&zs) != Z_OK) break;
      continue;
    }
    if (zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END && !out.empty() ? 0 : -1;
}

// Results must fit an int count.
bool gunzip(const std::vector<char> &in, std::vector<char> &out) { return gunzip_limited(in, out, 2000000000u) == 0; }

// The overall time limit of this thread's ftp fetches (steady clock), and
// whether a wait stopped at it.
thread_local bool time_limit_set = false;
thread_local std::chrono::steady_clock::time_point time_limit;
thread_local bool time_limit_hit = false;

bool not_found_reply(const char *piece, int n) {
  if (n <= 0) return false;
  std::string up(piece, n);
  up[n - 1] = '\0';
  for (char &c : up) c = (char)toupper((unsigned char)c);
  return strstr(up.c_str(), "NOT FOUND") != nullptr;
}

int hand_back(std::vector<char> &data, char **out) {
  if (data.empty()) return -1;
  char *b = (char *)malloc(data.size());
  if (b == nullptr) return -1;
  memcpy(b, data.data(), data.size());
  *out = b;
  return (int)data.size();
}

int read_URL_http(const char *url, char **data) {
  std::string host, path;
  int port;
  bool slash;
  if (!split_url(url + 7, host, port, path, slash)) return -1;
  if (port <= 0) port = 80;
  if (!slash) path.assign(1, '/');
  // A line end in the path would add request lines of the caller's choosing,
  // and a blank would make the one-line request malformed, so that the
  // server's error page came back as the document.
  if (!clean_text(host) || !clean_text(path)) return -1;
  char sname[512];
  snprintf(sname, sizeof sname, "tcp:%s:%d", host.c_str(), port);
  dbg(" ++Opening %s", sname);
  NI_stream ns = NI_stream_open(sname, "w");
  if (ns == nullptr) {
    dbg(" **FAILED\n");
    return -1;
  }
  std::string req = "GET " + path + "\n";
  dbg(" ++GET %s", path.c_str());
  if (NI_stream_writecheck(ns, 4444) <= 0 || NI_stream_writestring(ns, req.c_str()) < 1 ||
      NI_stream_readcheck(ns, 4444) <= 0) {
    dbg(" **FAILED\n");
    NI_stream_close(ns);
    return -1;
  }
  dbg(" **OPENED");
  std::vector<char> buf;
  char piece[4096];
  bool first = true;
  while (true) {
    dbg(".");
    if (NI_stream_readcheck(ns, 4444) <= 0) break;
    int n = NI_stream_read(ns, piece, sizeof piece);
    if (n < 1) break;
    if (first) {
      first = false;
      if (not_found_reply(piece, n)) {
        dbg(" **NOT FOUND\n");
        NI_stream_close(ns);
        return -1;
      }
    }
    if (buf.size() + (size_t)n > 2000000000u) {  // results must fit an int count
      NI_stream_close(ns);
      return -1;
    }
    buf.insert(buf.end(), piece, piece + n);
  }
  NI_stream_close(ns);
  if (buf.empty()) {
    dbg(" **FAILED\n");
    return -1;
  }
  dbg("!\n");
  if (ends_gz(url)) {
    std::vector<char> out;
    if (!gunzip(buf, out)) {
      dbg(" **gzip failed!\n");
      return -1;
    }
    return hand_back(out, data);
  }
  return hand_back(buf, data);
}

// ---- a small passive-mode FTP client --------------------------------------

int connect_to(const std::string &host, int port) {
  struct addrinfo hints, *res = nullptr;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  std::string ps = std::to_string(port);
  if (getaddrinfo(host.c_str(), ps.c_str(), &hints, &res) != 0 || res == nullptr) return -1;
  int sd = socket(res->ai_family, res->ai_socktype, 0);
  if (sd >= 0 && connect(sd, res->ai_addr, res->ai_addrlen) != 0) {
    close(sd);
    sd = -1;
  }
  freeaddrinfo(res);
  return sd;
}

bool wait_readable(int sd, int msec) {
  if (sd < 0 || sd >= FD_SETSIZE) return false;
  if (time_limit_set) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(time_limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      time_limit_hit = true;
      return false;
    }
    if (left.count() < msec) msec = (int)left.count();
  }
  fd_set r;
  FD_ZERO(&r);
  FD_SET(sd, &r);
  struct timeval tv = {msec / 1000, (msec % 1000) * 1000};
  return select(sd + 1, &r, nullptr, nullptr, &tv) > 0;
}

// One FTP reply (multi-line replies included); its 3-digit code, or -1.
int ftp_reply(int sd, std::string &text) {
  text.clear();
  std::string line;
  int code = -1;
  bool multi = false;
  while (true) {
    if (!wait_readable(sd, 15000)) return -1;
    char c;
    if (recv(sd, &c, 1, 0) != 1) return -1;
    if (c != '\n') {
      line += c;
      if (line.size() > 8192) return -1;
      continue;
    }
    text += line + "\n";
    if (line.size() >= 3 && isdigit((unsigned char)line[0]) && isdigit((unsigned char)line[1]) &&
        isdigit((unsigned char)line[2])) {
      int lc = atoi(line.substr(0, 3).c_str());
      if (code < 0) {
        code = lc;
        multi = line.size() > 3 && line[3] == '-';
        if (!multi) return code;
      } else if (lc == code && (line.size() == 3 || line[3] == ' ')) {
        return code;
      }
    }
    line.clear();
  }
}

bool ftp_cmd(int sd, const std::string &cmd, std::string &reply, int &code) {
  std::string c = cmd + "\r\n";
  if (send(sd, c.data(), c.size(), MSG_NOSIGNAL) != (ssize_t)c.size()) return false;
  code = ftp_reply(sd, reply);
  return code > 0;
}

int read_URL_ftp(const char *url, char **data) {
  std::string host, path;
  int port;
  bool slash;
  if (!split_url(url + 6, host, port, path, slash)) return -1;
  if (!slash || path.size() < 2) return -1;
  path = path.substr(1);
  if (!clean_text(host) || !clean_text(path)) return -1;
  int sd = connect_to(host, port > 0 ? port : 21);
  if (sd < 0) return -1;
  std::string reply;
  int code = ftp_reply(sd, reply);
  std::vector<char> buf;
  bool ok = false;
  int dsd = -1;
  do {
    if (code != 220) break;
    if (!ftp_cmd(sd, "USER " + ftp_user, reply, code)) break;
    if (code == 331 && !ftp_cmd(sd, "PASS " + ftp_pass, reply, code)) break;
    if (code != 230 && code != 202) break;
    if (!ftp_cmd(sd, "TYPE I", reply, code) || code != 200) break;
    if (!ftp_cmd(sd, "PASV", reply, code) || code != 227) break;
    size_t lp = reply.find('(');
    int h1, h2, h3, h4, p1, p2;
    if (lp == std::string::npos ||
        sscanf(reply.c_str() + lp + 1, "%d,%d,%d,%d,%d,%d", &h1, &h2, &h3, &h4, &p1, &p2) != 6)
      break;
    // The data connection goes to the control host only: a reply naming
    // another address is not followed.
    dsd = connect_to(host, p1 * 256 + p2);
    if (dsd < 0) break;
    if (!ftp_cmd(sd, "RETR " + path, reply, code) || (code != 150 && code != 125)) break;
    char piece[4096];
    while (wait_readable(dsd, 15000)) {
      ssize_t n = recv(dsd, piece, sizeof piece, 0);
      if (n <= 0) break;
      if (buf.size() + (size_t)n > 2000000000u) {
        buf.clear();
        break;
      }
      buf.insert(buf.end(), piece, piece + n);
    }
    close(dsd);
    dsd = -1;
    ftp_reply(sd, reply);
    std::string r2;
    int c2;
    ftp_cmd(sd, "QUIT", r2, c2);
    ok = !buf.empty();
  } while (false);
  if (dsd >= 0) close(dsd);
  close(sd);
  if (!ok) return -1;
  if (ends_gz(path)) {
    std::vector<char> out;
    if (!gunzip(buf, out)) return -1;
    return hand_back(out, data);
  }
  return hand_back(buf, data);
}
}  // namespace

void NI_set_URL_time_limit(double seconds) {
  time_limit_hit = false;
  time_limit_set = seconds > 0.0;
  if (time_limit_set)
    time_limit = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(seconds));
}

int NI_URL_time_limit_passed(void) { return time_limit_hit ? 1 : 0; }

int NI_gunzip_limited(const char *in, int nin, char **out, size_t max_out) {
  if (in == nullptr || nin <= 0 || out == nullptr) return -1;
  std::vector<char> src(in, in + nin), dst;
  const int rc = gunzip_limited(src, dst, max_out);
  if (rc < 0) return rc;
  return hand_back(dst, out);
}

void ni_tmpdir_init(void) {
  if (tmpdir[0] != '\0') return;
  const char *v = getenv("TMPDIR");
  if (v == nullptr) v = getenv("TEMPDIR");
  if (v != nullptr && *v != '\0' && strlen(v) < 223) {
    snprintf(tmpdir, sizeof tmpdir, "%s%s", v, v[strlen(v) - 1] == '/' ? "" : "/");
  } else {
    strcpy(tmpdir, "/tmp/");
  }
}

const char *ni_tmpdir_prefix(void) {
  ni_tmpdir_init();
  return tmpdir;
}

void NI_set_URL_ftp_ident(const char *user, const char *pass) {
  if (user != nullptr && *user != '\0' && strlen(user) <= 511 && clean_text(user)) ftp_user = user;
  if (pass != nullptr && *pass != '\0' && strlen(pass) <= 511 && clean_text(pass)) ftp_pass = pass;
}

int NI_read_URL(const char *url, char **data) {
  if (url == nullptr || data == nullptr) return -1;
  if (getenv("ZARL_WWW_DEBUG") != nullptr) www_debug = true;
  ni_tmpdir_init();
  if (strncmp(url, "http://", 7) == 0) return read_URL_http(url, data);
  if (strncmp(url, "ftp://", 6) == 0) return read_URL_ftp(url, data);
  return -1;
}

int NI_read_URL_tmpdir(const char *url, char **tname) {
  if (url == nullptr || tname == nullptr) return -1;
  // The saved name is the URL's last part, a trailing "/" staying with it
  // (such a name cannot be created, and the open below says so); before the
  // trailing "/" it must be a plain file name.
  std::string u = url;
  std::string body = u;
  while (!body.empty() && body.back() == '/') body.pop_back();
  size_t ls = body.rfind('/');
  std::string last = (ls == std::string::npos) ? u : u.substr(ls + 1);
  std::string name = (ls == std::string::npos) ? body : body.substr(ls + 1);
  if (ends_gz(last)) last.resize(last.size() - 3);
  if (name.empty() || name == "." || name == ".." || !clean_text(name)) return -1;
  char *data = nullptr;
  int nn = NI_read_URL(url, &data);
  if (nn <= 0) return -1;
  std::string path = std::string(ni_tmpdir_prefix()) + last;
  // Created exclusively and owner-only: an existing file (or a link planted
  // under that name) is never overwritten.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) {
    fprintf(stderr, "** Can't open temporary file %s\n", path.c_str());
    free(data);
    return -1;
  }
  ssize_t nw = 0;
  while (nw < nn) {
    ssize_t w = write(fd, data + nw, (size_t)(nn - nw));
    if (w <= 0) break;
    nw += w;
  }
  close(fd);
  free(data);
  if (nw < nn) {
    unlink(path.c_str());
    return -1;
  }
  *tname = strdup(path.c_str());
  return nn;
}
