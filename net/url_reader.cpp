/*
 * Fetches the document behind an http, https or ftp URL into a malloc'ed, NUL-terminated buffer
 * and reports its length, or -1 on failure. url_read picks the route by scheme: http is spoken
 * here through fetch_http, http_get and open_and_ask, https goes to a wget or curl child process,
 * and ftp to the NI_ library. The http route collects the answer in an http_response record,
 * checks its header, follows redirects by recursion and then cuts, decodes or decompresses the
 * body. Request form, user agent, progress, trace and temporary folder are unlocked file-wide
 * variables, so they should be set before a fetch starts. The limits come from the environment and
 * are read again for each fetch.
 */
#include "net/url_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_url.h"
#include "net/http_response.h"
#include "runtime/messages.h"
#include "runtime/program_lookup.h"

extern char **environ;

// Every failed fetch is named in an error message ("url_read: ..."), whatever the trace flag: a
// reader that only returned -1 would leave the user nothing to go on.  The trace lines still
// follow the trace flag.
namespace {
int http_form = 10;  // 10: HTTP/1.0, 11: HTTP/1.1
std::string user_agent = "read_URL";
bool progress = false;
bool trace = false;
// Empty until url_tmpdir_init fills it; from then on it ends in a slash, so a file name can be
// appended directly.
char tmpdir[256] = "";
constexpr int kMaxRedirects = 5;
// Counted without the terminating NUL: a URL of 4096 characters passes, one of 4097 is refused.
constexpr size_t kMaxUrl = 4096;

// The format always gets one string argument; a format without %s simply ignores it.
void dbg(const char *fmt, const std::string &arg = std::string()) {
  if (trace) std::fprintf(stderr, fmt, arg.c_str());
}

int wait_ms() {
  const char *v = std::getenv("ORNU_URL_TIMEOUT");
  double s = v ? std::atof(v) : 15.0;
  // Written as !(s > 0.0) so that a NaN is caught too. Text without a number reads as 0 and gives
  // the default: "abc" means 15000 ms, "2.5" means 2500 ms.
  if (!(s > 0.0) || s > 3600.0) s = 15.0;
  return (int)(s * 1000.0);
}

// The overall limit of one fetch in seconds, redirects included; 0 (the
// default) for none: a slow transfer is ended by the low-speed rule.
double deadline_seconds() {
  const char *v = std::getenv("ORNU_URL_DEADLINE");
  double s = v ? std::atof(v) : 0.0;
  // A value above the range turns the limit off; it is not lowered to 864000.
  if (!(s > 0.0) || s > 864000.0) s = 0.0;
  return s;
}

// The low-speed rule: a transfer whose rate stays below limit bytes/s for
// seconds s ends (ORNU_URL_LOW_SPEED_LIMIT, default 10;
// ORNU_URL_LOW_SPEED_TIME, default 60).
struct LowSpeed {
  double limit, seconds;
};
// Each of the two settings falls back to its own default when it is out of range, so a limit of 0
// gives 10 and does not switch the rule off. Both results are above zero, which RateWatch relies
// on when it divides by the elapsed time.
LowSpeed low_speed() {
  auto get = [](const char *name, double dflt, double most) {
    const char *v = std::getenv(name);
    double x = v ? std::atof(v) : dflt;
    return (x > 0.0 && x <= most) ? x : dflt;
  };
  return {get("ORNU_URL_LOW_SPEED_LIMIT", 10.0, 1.0e9), get("ORNU_URL_LOW_SPEED_TIME", 60.0, 86400.0)};
}

// When a fetch must be over (never, for a limit of 0).
class Deadline {
 public:
  // The clock starts running at construction, so one object has to serve a whole fetch and be
  // passed on by reference; a new one per redirect would start the limit again. The steady clock
  // keeps changes of the system time out of it.
  explicit Deadline(double seconds)
      : seconds_(seconds),
        end_(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {}
  // The wait of at most ms that still ends in time; 0 once the time is up.
  int wait(int ms) const {
    if (seconds_ <= 0.0) return ms;
    // The cast drops fractions: with 0.4 ms left this gives 0 while passed() is still false. That
    // is why http_get also takes a shortened wait as a sign that the overall limit was reached.
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    if (left <= 0) return 0;
    return left < ms ? (int)left : ms;
  }
  bool passed() const { return seconds_ > 0.0 && Clock::now() >= end_; }
  double seconds() const { return seconds_; }

 private:
  using Clock = std::chrono::steady_clock;
  double seconds_;
  Clock::time_point end_;
};

// The rate of a transfer over the stretches of the low-speed rule: each
// stretch that ends below the floor ends the transfer.
class RateWatch {
 public:
  // The caller adds received bytes with count(), waits no longer than left_ms() and then asks
  // fast_enough(), which judges a stretch only once it is over.
  explicit RateWatch(LowSpeed rule) : rule_(rule), start_(Clock::now()) {}
  void count(size_t n) { bytes_ += n; }
  // Milliseconds left in the current stretch (at least 1).
  int left_ms() const {
    const double left = rule_.seconds - elapsed();
    // The added 1 rounds up, so a wait of this length ends after the stretch and not just before
    // it: 2.5 s left gives 2501 ms. A result of 0 would make the receiving loop spin without
    // waiting.
    return left <= 0.001 ? 1 : (int)(left * 1000.0) + 1;
  }
  // False once a whole stretch went by below the floor; a stretch at or
  // above it starts the next one.
  bool fast_enough() {
    const double t = elapsed();
    if (t < rule_.seconds) return true;
    // The rate is taken over the time that really went by, which can be longer than the stretch.
    // With the defaults, 600 bytes in exactly 60 s give 10 bytes/s and pass, 599 fail. On failure
    // nothing is reset, and rate() still holds the measured value for the error message.
    rate_ = (double)bytes_ / t;
    if (rate_ < rule_.limit) return false;
    start_ = Clock::now();
    bytes_ = 0;
    return true;
  }
  double rate() const { return rate_; }
  const LowSpeed &rule() const { return rule_; }

 private:
  using Clock = std::chrono::steady_clock;
  double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  LowSpeed rule_;
  Clock::time_point start_;
  size_t bytes_ = 0;
  double rate_ = 0.0;
};

void report_deadline(const std::string &url, const Deadline &dl) {
  ERROR_message("url_read: %s: no complete answer within the overall limit of %g s (ORNU_URL_DEADLINE)", url.c_str(),
                dl.seconds());
}

// How a connection attempt ended.
enum class Opened { ok, no_connection, no_answer, out_of_time };

// A TCP channel to host:port on which the GET request for path was sent and
// an answer is waiting (Opened::ok); null otherwise.  Each wait lasts at
// most ms and ends by the deadline.
IOCHAN *open_and_ask(const char *host, int port, const char *path, int ms, const Deadline &dl, Opened &how);

size_t size_cap() {
  const char *v = std::getenv("ORNU_URL_MAX_MB");
  double mb = v ? std::atof(v) : 2000.0;
  if (!(mb > 0.0) || mb > 2000.0) mb = 2000.0;  // counts are ints
  // Megabytes are decimal: 1.5 gives 1500000 bytes. The largest value, 2000000000, stays below the
  // 2147483647 of a 32-bit int, in which the lengths are returned.
  return (size_t)(mb * 1.0e6);
}

bool ends_with(const std::string &s, const char *suf) {
  const size_t m = std::strlen(suf);
  return s.size() >= m && s.compare(s.size() - m, m, suf) == 0;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 have to pass
  // through unsigned char first.
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// host, port and path of "http://host[:port][/path]"; false when malformed.
bool split_http(const std::string &url, std::string &host, int &port, std::string &path) {
  if (url.compare(0, 7, "http://") != 0) return false;
  size_t p = 7, e = url.find_first_of(":/", p);
  host = url.substr(p, e == std::string::npos ? std::string::npos : e - p);
  if (host.empty()) return false;
  port = 80;
  if (e != std::string::npos && url[e] == ':') {
    size_t q = e + 1;
    // Digits are taken only while v is below 100000, so a long number cannot overflow. For 1234567
    // the loop stops at 123456 and the 7 left over fails the slash test; 123456 alone fails the
    // 65535 test.
    long v = 0;
    while (q < url.size() && std::isdigit((unsigned char)url[q]) && v < 100000) v = v * 10 + (url[q++] - '0');
    if (q < url.size() && url[q] != '/') return false;
    if (v > 65535) return false;
    if (v > 0) port = (int)v;
    // Moved from the colon to the slash after the port, so that the path does not start with the
    // port number.
    e = q < url.size() ? q : std::string::npos;
  }
  path = e == std::string::npos ? std::string("/") : url.substr(e);
  return true;
}

// What http_get needs from the header. A content_length of -1 means that no such line was seen, in
// which case the end of the body is marked by chunks or by the closing of the connection.
struct Answer {
  int status = 0;
  long long content_length = -1;
  bool chunked = false;
  std::string location;
  std::string reason;
};

// Parses the header (the bytes before the blank line, as received) of an
// answer whose status the record's status-line parse set in a.status;
// false with why set when they are not an HTTP answer's.
bool parse_header(const std::string &head, Answer &a, std::string &why) {
  // Set in advance for the plain early returns; the length checks replace it with a more exact
  // text. It means something only when the result is false.
  why = "is not an HTTP response";
  // Without a newline eol is npos: the whole text is then taken as the status line and the loop
  // over the header lines does not run.
  size_t eol = head.find('\n');
  std::string first = head.substr(0, eol);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first.compare(0, 5, "HTTP/") != 0) return false;
  size_t sp = first.find(' ');
  if (sp == std::string::npos) return false;
  size_t sp2 = first.find(' ', sp + 1);
  // The words after the status number, kept for the error message: "HTTP/1.1 404 Not Found" gives
  // "Not Found", and a line that ends after the number gives an empty reason.
  a.reason = sp2 == std::string::npos ? std::string() : first.substr(sp2 + 1);
  if (a.status < 100 || a.status > 999) return false;
  size_t pos = eol;
  // pos stands on the newline before the line to be read, hence the pos + 1 in each step. The loop
  // ends when nothing follows that newline.
  while (pos != std::string::npos && pos + 1 < head.size()) {
    size_t next = head.find('\n', pos + 1);
    std::string line = head.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = lower(line.substr(0, colon));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      if (name == "content-length") {
        char *end = nullptr;
        long long v = std::strtoll(value.c_str(), &end, 10);
        // The whole value must be a number: "12abc" stops strtoll early and an empty value leaves
        // end at the start, and both are refused. Blanks around the value were removed above, so
        // they do no harm.
        if (end == value.c_str() || *end != '\0' || v < 0) {
          why = "has a bad Content-Length '" + value.substr(0, 40) + "'";
          return false;
        }
        // Two lengths that differ leave the body's end unknown (RFC 9112
        // 6.3): the answer is refused; a repeated equal one is the same.
        if (a.content_length >= 0 && v != a.content_length) {
          why = "has conflicting Content-Length headers (" + std::to_string(a.content_length) + " and " +
                std::to_string(v) + ")";
          return false;
        }
        a.content_length = v;
      } else if (name == "transfer-encoding") {
        // Once this is set, http_get ignores a Content-Length, both when it looks for the end of
        // the transfer and when it takes the body.
        a.chunked = lower(value).find("chunked") != std::string::npos;
      } else if (name == "location") {
        a.location = value;
      }
    }
    pos = next;
  }
  return true;
}

// Decodes a chunked body; false when it is malformed or incomplete.
bool unchunk(const std::vector<char> &in, std::vector<char> &out) {
  out.clear();
  // p stands at the start of a size line. For "4\r\nWiki\r\n0\r\n\r\n" the size is 4, Wiki is
  // copied, the line end after it is skipped, and the size 0 ends the body. Running out of input
  // before that zero chunk is what shows a truncated answer.
  size_t p = 0;
  while (true) {
    size_t eol = p;
    while (eol < in.size() && in[eol] != '\n') eol++;
    if (eol >= in.size()) return false;
    std::string line(in.begin() + (long)p, in.begin() + (long)eol);
    char *end = nullptr;
    // The hexadecimal number ends at the first other character, so the carriage return and a chunk
    // extension after a semicolon are passed over.
    unsigned long long n = std::strtoull(line.c_str(), &end, 16);
    if (end == line.c_str()) return false;
    p = eol + 1;
    if (n == 0) return true;
    // Compared with the bytes left, since p + n could wrap round for a huge n. p is at most
    // in.size() here, because a newline was found before it.
    if (n > in.size() - p) return false;
    out.insert(out.end(), in.begin() + (long)p, in.begin() + (long)(p + n));
    p += n;
    if (p < in.size() && in[p] == '\r') p++;
    if (p < in.size() && in[p] == '\n') p++;
  }
}

// Copies n bytes into a new buffer that the caller must free. The extra byte holds a NUL that is
// not part of the returned length, so text can be used as a C string. If malloc fails, *data stays
// as it was.
int hand_back(const char *bytes, size_t n, char **data) {
  char *b = (char *)std::malloc(n + 1);
  if (b == nullptr) return -1;
  if (n > 0) std::memcpy(b, bytes, n);
  b[n] = '\0';
  *data = b;
  return (int)n;
}

// The bytes after the header of a complete answer, as a vector.
std::vector<char> body_bytes(const http_response &rec) {
  return std::vector<char>(rec.data + rec.header_length, rec.data + rec.received);
}

// One HTTP transfer (following redirects): the document in out (after
// decompression when compressed), the header text in *header when asked.
bool http_get(const std::string &url, int ms, const Deadline &dl, std::vector<char> &out, int hops, bool compressed,
              std::string *header) {
  std::string host, path;
  int port = 80;
  if (!split_http(url, host, port, path)) {
    ERROR_message("url_read: malformed http URL %s", url.c_str());
    return false;
  }
  Opened how = Opened::no_connection;
  IOCHAN *ioc = open_and_ask(host.c_str(), port, path.c_str(), ms, dl, how);
  // A connection attempt cut short by the overall limit comes back as no_connection, so the clock
  // is asked once more before the host is blamed.
  if (ioc == nullptr) {
    if (how == Opened::out_of_time || dl.passed())
      report_deadline(url, dl);
    else if (how == Opened::no_answer)
      ERROR_message(
          "url_read: can't fetch %s: %s port %d accepted the connection but sent no answer within %g s "
          "(ORNU_URL_TIMEOUT)",
          url.c_str(), host.c_str(), port, ms / 1000.0);
    else
      ERROR_message("url_read: can't fetch %s: no connection to %s port %d", url.c_str(), host.c_str(), port);
    return false;
  }
  const size_t cap = size_cap();
  http_response rec;
  http_response_init(&rec, url.c_str());
  // Clears the record on every way out of this function, the early error returns included. It is
  // declared after http_response_init, so it does not run on a record that was never set up.
  struct Release {
    http_response *r;
    ~Release() { http_response_clear(r); }
  } release{&rec};
  std::string raw_header;  // the header as received (the record's is turned to upper case)
  Answer a;
  bool ok = true, timed_out = false;
  char piece[65536];
  size_t next_mark = 1048576;
  bool out_of_time = false, too_slow = false;
  RateWatch rate(low_speed());
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_data = Clock::now();
  // Three limits share this loop: the silence since the last bytes, the overall deadline and the
  // low-speed stretch. Each pass waits for the shortest and then finds out which one ended. With
  // ms 15000, 4000 ms of silence so far, no deadline and 2 s left in the stretch, quiet and w are
  // 11000 and wr is 2001; after that wait the rate is checked and the loop goes on with about 9000
  // ms of silence left.
  while (true) {
    dbg(".");
    // the silence allowed since the last bytes, whatever the waits between
    const long long quiet_ms =
        ms - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_data).count();
    // At least 1 ms, so that bytes which have already arrived are still read when the silence has
    // just run out.
    const int quiet = quiet_ms < 1 ? 1 : (int)quiet_ms;
    const int w = dl.wait(quiet);
    // waits end with the stretch of the low-speed rule, to check the rate
    const int wr = std::min(w, rate.left_ms());
    // left_ms() is at least 1, so wr is 0 only when the overall limit has passed; the channel is
    // not asked again then.
    int r = wr > 0 ? iochan_readcheck(ioc, wr) : 0;
    // The stretch ended before the other two limits, so nothing is decided yet except whether the
    // rate was high enough.
    if (r == 0 && wr < w) {
      if (!rate.fast_enough()) {
        too_slow = true;
        break;
      }
      continue;
    }
    if (r == 0) {
      if (w < quiet || dl.passed())  // the wait was cut short by the overall limit
        out_of_time = true;
      else
        timed_out = true;
      break;
    }
    if (r < 0) break;  // the server closed the connection
    int n = iochan_recv(ioc, piece, sizeof piece);
    // A closed connection is not an error at this point. For an answer without a length it marks
    // the end of the document; for the others the checks after the loop find out whether something
    // is missing.
    if (n <= 0) break;
    last_data = Clock::now();
    rate.count((size_t)n);
    // Tested before the bytes are stored, so the record does not grow past this bound. The 65536
    // bytes on top leave room for the header, which counts in rec.received; the document alone is
    // measured against cap after decoding.
    if (rec.received + (size_t)n > cap + 65536) {
      ERROR_message("url_read: %s is larger than the limit of %zu bytes (ORNU_URL_MAX_MB)", url.c_str(), cap);
      ok = false;
      break;
    }
    if (!url_buffer_append(piece, (size_t)n, &rec, 1)) {
      ERROR_message("url_read: %s: out of memory after %zu bytes", url.c_str(), rec.received);
      ok = false;
      break;
    }
    // a versioned request must get a status line: anything else is not the server asked for
    if (!rec.header_complete && rec.received >= 5 && std::memcmp(rec.data, "HTTP/", 5) != 0) {
      ERROR_message("url_read: %s: the server's answer is not an HTTP response", url.c_str());
      ok = false;
      break;
    }
    if (progress && rec.received >= next_mark) {
      if (trace) std::fprintf(stderr, ".");
      next_mark += 1048576;
    }
    if (!rec.header_complete) {
      // Copied before the record's own header calls run, because the Location and the reason must
      // keep their upper and lower case. Once the header is complete this copy is no longer
      // renewed.
      raw_header.assign(rec.data, rec.received);
      http_locate_header_end(&rec);
      if (rec.header_complete) http_parse_status_line(&rec);  // its whole first line has arrived
      // dumped until the header is complete: the body would make the trace grow with its square
      if (trace) http_response_dump(&rec, stderr, nullptr);
      if (rec.header_complete) {
        // The last piece may have brought the first bytes of the body along; they are cut off so
        // that they are not read as header lines.
        raw_header.resize(rec.header_length);
        // Has to be set before parse_header, which refuses a status outside 100 to 999 but does
        // not read the number itself.
        a.status = rec.status;
        std::string why;
        if (!parse_header(raw_header, a, why)) {
          ERROR_message("url_read: %s: the server's answer %s", url.c_str(), why.c_str());
          ok = false;
          break;
        }
        rec.content_length = a.content_length;
      } else if (rec.received > 65536) {
        ERROR_message("url_read: %s: the server's answer has no complete HTTP header", url.c_str());
        ok = false;
        break;
      }
    }
    // With a known length the loop ends as soon as the body is there, without waiting for the
    // server to close; a length of 0 ends it right after the header. Chunked answers and those
    // without a length are read until the connection closes or a limit ends them.
    if (rec.header_complete && a.content_length >= 0 && !a.chunked &&
        (rec.version >= 1.1f ? http_body_complete(&rec) != 0
                             : rec.received - rec.header_length >= (size_t)a.content_length))
      break;
    // A server that sends a few bytes at a time may never let a wait run out, so the rate is
    // checked after received bytes too. This comes after the test for a complete body, so that a
    // finished answer is not refused for being slow.
    if (!rate.fast_enough()) {
      too_slow = true;
      break;
    }
  }
  // Every way out of the loop meets here, so the channel is released once. The flags are then
  // looked at in turn, starting with ok, whose failures were already reported inside the loop.
  iochan_release(ioc);
  if (progress && rec.received >= 1048576) std::fprintf(stderr, "!\n");
  if (!ok) return false;
  if (out_of_time) {
    report_deadline(url, dl);
    return false;
  }
  if (too_slow) {
    ERROR_message(
        "url_read: %s: the transfer stayed below %g bytes/s for %g s (%.3g bytes/s; ORNU_URL_LOW_SPEED_LIMIT, "
        "ORNU_URL_LOW_SPEED_TIME)",
        url.c_str(), rate.rule().limit, rate.rule().seconds, rate.rate());
    return false;
  }
  if (!rec.header_complete) {
    dbg(" **FAILED\n");
    if (rec.received == 0)
      ERROR_message("url_read: %s: %s", url.c_str(), timed_out ? "no answer from the server in time" : "empty answer");
    else
      ERROR_message("url_read: %s: the answer ended inside its HTTP header%s", url.c_str(),
                    timed_out ? " (time-out)" : "");
    return false;
  }
  dbg("!\n");
  dbg(" ++Status %s\n", std::to_string(a.status));
  // A 3xx answer without a Location is not a redirect to follow; it falls through to the status
  // test below and is reported as a failure.
  if (a.status >= 300 && a.status < 400 && !a.location.empty()) {
    // The first request has hops 0, so five redirects are followed, making six requests, and the
    // sixth redirect is refused.
    if (hops >= kMaxRedirects) {
      ERROR_message("url_read: %s: more than %d redirections", url.c_str(), kMaxRedirects);
      return false;
    }
    std::string next = a.location;
    if (next[0] == '/') next = "http://" + host + ":" + std::to_string(port) + next;
    // The new URL passes the same checks as one given by the user, so control characters in a
    // Location cannot reach the next request line. An https or ftp target is refused, since this
    // function speaks only plain HTTP.
    if (!url_is_fetchable(next.c_str(), 1) || next.compare(0, 7, "http://") != 0) {
      ERROR_message("url_read: %s redirects to %s, which is not followed", url.c_str(), next.c_str());
      return false;
    }
    // The same Deadline is handed on, so all hops share one overall limit, while the silence and
    // low-speed clocks start anew. The compressed flag is handed on too: it follows from the name
    // first asked for, not from the redirect's target.
    return http_get(next, ms, dl, out, hops + 1, compressed, header);
  }
  // By the status line, not a scan for "NOT FOUND": that would refuse documents holding those words.
  if (http_status_failed(&rec) || a.status < 200 || a.status >= 300) {
    dbg(" **NOT FOUND\n");
    ERROR_message("url_read: %s: the server answered %d %s", url.c_str(), a.status, a.reason.c_str());
    return false;
  }
  // The document is the body alone, for every request form: with the header kept, every fetched file
  // would be corrupted now that each request gets a status line. A chunked body is decoded, one of
  // known length cut to it, before it is taken.
  if (header != nullptr) {
    char *h = http_copy_header(&rec);
    if (h != nullptr) *header = h;
    std::free(h);
  }
  std::vector<char> doc;
  if (a.chunked) {
    if (!unchunk(body_bytes(rec), doc)) {
      ERROR_message("url_read: %s: the chunked answer is truncated or malformed", url.c_str());
      return false;
    }
  } else if (a.content_length >= 0) {
    if (rec.received - rec.header_length < (size_t)a.content_length) {
      ERROR_message("url_read: %s: truncated answer: %zu of %lld bytes arrived%s", url.c_str(),
                    rec.received - rec.header_length, a.content_length, timed_out ? " (time-out)" : "");
      return false;
    }
    // Drops whatever follows the announced length: with a header of 200 bytes, a length of 1000
    // and 1300 bytes received, 1200 are kept.
    rec.received = rec.header_length + (size_t)a.content_length;
    doc = body_bytes(rec);
  } else {
    // Without a length or chunks, the closing of the connection is the only sign that the document
    // is whole, so a time-out here has to count as a failure.
    if (timed_out) {
      ERROR_message("url_read: %s: the server stopped sending before closing (time-out)", url.c_str());
      return false;
    }
    doc = body_bytes(rec);
  }
  if (doc.size() > cap) {
    ERROR_message("url_read: %s is larger than the limit of %zu bytes (ORNU_URL_MAX_MB)", url.c_str(), cap);
    return false;
  }
  // the record now holds the document alone, so that taking its body is the same for every version
  rec.received = rec.header_length = 0;
  rec.version = 0.9f;
  // doc is a copy of its own, so the two counts could be reset above without losing the bytes that
  // are now put back.
  if (!url_buffer_append(doc.data(), doc.size(), &rec, 1)) {
    ERROR_message("url_read: %s: out of memory", url.c_str());
    return false;
  }
  rec.compressed = compressed ? 1 : 0;
  // The cap is given again because the size checked so far is that of the compressed data. The
  // result is the length, -2 when decompression passes the cap, or another negative value, for
  // which rec.compressed tells bad data from lack of memory.
  const long long got = http_response_take_body(&rec, cap);
  if (got == -2) {
    ERROR_message("url_read: %s decompresses to more than the limit of %zu bytes (ORNU_URL_MAX_MB)", url.c_str(), cap);
    return false;
  }
  if (got < 0) {
    if (rec.compressed == -1)
      ERROR_message("url_read: %s: the document is not valid gzip data", url.c_str());
    else
      ERROR_message("url_read: %s: out of memory", url.c_str());
    return false;
  }
  dbg("\n");
  // Copied out because the record is cleared as soon as this function returns.
  out.assign(rec.body, rec.body + rec.body_length);
  return true;
}

// The document of an http:// URL, as url_read_http11 hands it out.
int fetch_http(const char *url, int ms, char **data, char **header) {
  if (!url_is_fetchable(url, 1)) return -1;
  if (std::strncmp(url, "http://", 7) != 0) {
    dbg("\n");
    return -1;
  }
  std::vector<char> body;
  std::string head;
  // The temporary Deadline lives until http_get returns, redirects included. Decompression is
  // chosen by the end of the URL itself: "x.nii.gz" is decompressed, "x.nii.gz?v=1" is handed out
  // as it came.
  if (!http_get(url, ms, Deadline(deadline_seconds()), body, 0, ends_with(url, ".gz"), header ? &head : nullptr))
    return -1;
  if (body.empty()) {
    ERROR_message("url_read: %s: the document is empty", url);
    return -1;
  }
  const int n = hand_back(body.data(), body.size(), data);
  if (n >= 0 && header != nullptr) {
    *header = strdup(head.c_str());
    if (*header == nullptr) {
      // The document is taken back when the header cannot be copied, so the caller gets both or
      // neither.
      std::free(*data);
      *data = nullptr;
      return -1;
    }
  }
  return n;
}

}  // namespace

std::string url_file_name(const std::string &url) {
  std::string body = url;
  size_t cut = body.find_first_of("?#", body.find("://") + 3);
  if (cut != std::string::npos) body.resize(cut);
  while (!body.empty() && body.back() == '/') body.pop_back();
  size_t ls = body.rfind('/');
  std::string last = ls == std::string::npos ? body : body.substr(ls + 1);
  if (ends_with(last, ".gz")) last.resize(last.size() - 3);
  // The end is kept and not the start, so that the file extension survives.
  if (last.size() > 100) last = last.substr(last.size() - 100);
  // Slashes and other special characters become underscores, so the result can be joined to a
  // folder without leading out of it. The names "." and ".." consist of allowed characters and are
  // therefore replaced separately below.
  for (char &c : last)
    if (!std::isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-' && c != '+') c = '_';
  if (last.empty() || last == "." || last == "..") last = "document";
  return last;
}

// Looks at the text of the URL alone and contacts nobody: 1 when it may be fetched, 0 otherwise,
// with a message only when verbose is set. The public functions each call it again, since any of
// them may be entered directly.
int url_is_fetchable(const char *url, int verbose) {
  if (url == nullptr || *url == '\0') {
    if (verbose) ERROR_message("url_read: no URL given");
    return 0;
  }
  const size_t n = std::strlen(url);
  if (n > kMaxUrl) {
    if (verbose) ERROR_message("url_read: URL of %zu characters is too long (limit %zu)", n, kMaxUrl);
    return 0;
  }
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)url[i];
    // The path is put into the request line as it stands, so a blank would split that line and a
    // line break would add header lines. Bytes above 127 pass, because c is unsigned.
    if (c <= ' ' || c == 127) {
      if (verbose) ERROR_message("url_read: URL '%s' contains a blank or control character: refused", url);
      return 0;
    }
  }
  const bool http = std::strncmp(url, "http://", 7) == 0, ftp = std::strncmp(url, "ftp://", 6) == 0,
             https = std::strncmp(url, "https://", 8) == 0;
  if (!http && !ftp && !https) {
    if (verbose) ERROR_message("url_read: %s: unknown URL scheme (only http://, https:// and ftp:// are fetched)", url);
    return 0;
  }
  const char *host = url + (http ? 7 : https ? 8 : 6);
  if (*host == '\0' || *host == '/' || *host == ':') {
    if (verbose) ERROR_message("url_read: %s: the URL names no host", url);
    return 0;
  }
  return 1;
}

namespace {
IOCHAN *open_and_ask(const char *host, int port, const char *path, int ms, const Deadline &dl, Opened &how) {
  // The outcome follows the progress made: no_connection until the request has been sent, then
  // no_answer, and ok at the end. Each failure after the channel was made releases it here; on
  // success the caller owns it and must release it.
  how = Opened::no_connection;
  if (host == nullptr || path == nullptr || port < 1) return nullptr;
  char name[160];
  // Keeps the channel name whole: 4 characters of prefix, 120 of host, a colon, at most 10 digits
  // and the NUL come to 136 of the 160 bytes.
  if (std::strlen(host) > 120) return nullptr;
  std::snprintf(name, sizeof name, "tcp:%s:%d", host, port);
  dbg(" ++Opening %s", name);
  IOCHAN *ioc = iochan_init(name, "create");
  // A server that is not there now is not waited for.
  if (ioc == nullptr || ioc->state != 0) {
    dbg(" **FAILED\n");
    iochan_release(ioc);
    return nullptr;
  }
  iochan_set_abortive_close(ioc);
  int w = dl.wait(ms);
  if (w <= 0 || iochan_writecheck(ioc, w) <= 0) {
    dbg(" **FAILED\n");
    iochan_release(ioc);
    return nullptr;
  }
  dbg(" ++GET %s", path);
  std::string req = "GET " + std::string(path);
  // The 1.1 form asks for the connection to be closed, as it would otherwise stay open after the
  // answer, and http_get needs the closing to find the end of a body without a length. Both forms
  // name the host, which servers with several sites need.
  if (http_form == 11)
    req +=
        " HTTP/1.1\r\nHost: " + std::string(host) + "\r\nUser-Agent: " + user_agent + "\r\nConnection: close\r\n\r\n";
  else
    req += " HTTP/1.0\r\nHost: " + std::string(host) + "\r\nUser-Agent: " + user_agent + "\r\n\r\n";
  if (iochan_sendall(ioc, req.data(), (int)req.size()) <= 0) {
    dbg(" **FAILED\n");
    iochan_release(ioc);
    return nullptr;
  }
  how = Opened::no_answer;
  // Worked out again, because connecting and sending have used up part of the overall limit.
  w = dl.wait(ms);
  if (w <= 0 || iochan_readcheck(ioc, w) <= 0) {
    // A wait shorter than ms was cut by the deadline, so its end is put down to the overall limit
    // and not to a silent server.
    if (w < ms) how = Opened::out_of_time;
    dbg(" **FAILED\n");
    iochan_release(ioc);
    return nullptr;
  }
  dbg(" **OPENED");
  how = Opened::ok;
  return ioc;
}
}  // namespace

// Returns a channel with the request sent and the answer still unread, header included. The
// deadline covers just the opening; reading and releasing are left to the caller. The reason for a
// failure is dropped, so a null is all that is reported.
IOCHAN *url_open_socket(const char *host, int port, const char *path, int ms) {
  Opened how;
  return open_and_ask(host, port, path, ms, Deadline(deadline_seconds()), how);
}

IOCHAN *url_open_http(const char *url, int ms) {
  std::string host, path;
  int port = 80;
  // An https or ftp URL passes the first test but not split_http, so it gives null as well.
  if (!url_is_fetchable(url, 1) || !split_http(url, host, port, path)) return nullptr;
  return url_open_socket(host.c_str(), port, path.c_str(), ms);
}

int url_read_http(const char *url, int ms, char **data) {
  // This route also requires *data to be null on entry, so callers do best to pass a null pointer
  // whichever form is set.
  if (http_form == 11) return url_read_http11(url, ms, data, nullptr);
  if (url == nullptr || data == nullptr || ms < 0) return -1;
  return fetch_http(url, ms, data, nullptr);
}

int url_read_http11(const char *url, int ms, char **data, char **header) {
  // A pointer that is already set is refused, since overwriting it would lose the buffer it holds.
  // On success the caller frees both *data and *header.
  if (url == nullptr || data == nullptr || *data != nullptr || ms < 0 || (header != nullptr && *header != nullptr))
    return -1;
  return fetch_http(url, ms, data, header);
}

int url_read(const char *url, char **data) {
  if (url == nullptr || data == nullptr) return -1;
  // Switches the trace on for good: later calls keep it even if the variable has been removed from
  // the environment.
  if (std::getenv("ORNU_WWW_DEBUG") != nullptr) trace = true;
  if (!url_is_fetchable(url, 1)) return -1;
  if (std::strncmp(url, "https://", 8) == 0) return url_read_external(url, data);
  if (std::strncmp(url, "http://", 7) == 0) return url_read_http(url, wait_ms(), data);
  // The check above lets through three schemes, so what is left here is ftp.
  return url_read_ftp(url, data);
}

int url_read_external(const char *url, char **data) {
  if (url == nullptr || *url == '\0' || data == nullptr) return -1;
  if (!url_is_fetchable(url, 1)) return -1;
  // The program is started without a shell and the URL is an argument of its own, so characters
  // such as & or ; in it have no special meaning. Both programs write the document to standard
  // output; -f makes curl exit with an error for an HTTP failure instead of delivering the error
  // page.
  std::vector<std::string> argv;
  if (const char *wget = THD_find_executable("wget")) {
    argv = {wget, "-o", "/dev/null", "-O", "-", url};
  } else if (const char *curl = THD_find_executable("curl")) {
    argv = {curl, "--silent", "-f", "-o", "-", url};
  } else {
    ERROR_message("url_read: can't fetch %s: neither wget nor curl is on the PATH", url);
    return -1;
  }
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy made on descriptor 1 lacks
  // that flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ERROR_message("url_read: can't fetch %s: no pipe to %s", url, argv[0].c_str());
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char *> args;
  // These pointers lead into the strings of argv, which must therefore stay unchanged until
  // posix_spawn has returned. The null after them ends the list.
  for (std::string &a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its writing end: while it stays open, read would not report the end of
  // the data after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    ERROR_message("url_read: can't fetch %s: %s did not start", url, argv[0].c_str());
    return -1;
  }
  const size_t cap = size_cap();
  std::vector<char> doc;
  char piece[4095];
  bool missing = false, too_big = false;
  iochan_sleep_ms(10);
  while (true) {
    const ssize_t n = read(fds[0], piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (n > 10 && lower(std::string(piece, (size_t)n)).find("404 not found") != std::string::npos) {
      missing = true;
      break;
    }
    if (doc.size() + (size_t)n > cap) {
      too_big = true;
      break;
    }
    doc.insert(doc.end(), piece, piece + n);
  }
  // Closed before the wait, so that a child still writing gets an error and does not block on a
  // full pipe, which would leave waitpid hanging.
  close(fds[0]);
  // The child has not been waited for yet, so pid still belongs to it even if it has already
  // ended.
  if (missing || too_big) kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // These two cases come before the exit status, because a child stopped by the signal above has
  // no normal exit and would be reported as a failed download.
  if (missing) {
    ERROR_message("url_read: %s: 404 Not Found", url);
    return -1;
  }
  if (too_big) {
    ERROR_message("url_read: %s is larger than the limit of %zu bytes (ORNU_URL_MAX_MB)", url, cap);
    return -1;
  }
  // a downloader that failed part way would leave a truncated document: refused
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ERROR_message("url_read: can't fetch %s: %s failed (status %d)", url, argv[0].c_str(),
                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return -1;
  }
  if (doc.empty()) {
    ERROR_message("url_read: %s: the document is empty", url);
    return -1;
  }
  return hand_back(doc.data(), doc.size(), data);
}

int url_read_ftp(const char *url, char **data) {
  if (url == nullptr || data == nullptr) return -1;
  if (!url_is_fetchable(url, 1)) return -1;
  if (std::strncmp(url, "ftp://", 6) != 0) return -1;
  char *raw = nullptr;
  const Deadline dl(deadline_seconds());
  // The limit is a setting of the library and not an argument of the call, so it is set before the
  // transfer and put back to 0 after it. Whether it was reached is asked in between.
  NI_set_URL_time_limit(dl.seconds());
  int n = NI_read_URL(url, &raw);
  const bool out_of_time = NI_URL_time_limit_passed() != 0;
  NI_set_URL_time_limit(0.0);
  if (n <= 0 || raw == nullptr) {
    std::free(raw);
    if (out_of_time)
      report_deadline(url, dl);
    else
      ERROR_message("url_read: can't fetch %s", url);
    return -1;
  }
  // The bytes are copied so that the caller gets the same kind of NUL-terminated buffer as from
  // the other routes; the library's buffer is freed here.
  int m = hand_back(raw, (size_t)n, data);
  std::free(raw);
  return m;
}

// Stores the document in a new file and its name in *tname, which the caller frees; removing the
// file is left to the caller too. *tname is not touched when the fetch or the writing fails.
int url_read_to_tmpfile(const char *url, char **tname) {
  if (url == nullptr || tname == nullptr) return -1;
  char *data = nullptr;
  int n = url_read(url, &data);
  if (n <= 0) {
    std::free(data);
    return -1;
  }
  // The name comes last, so that the extension stays visible: "brain.nii.gz" gives the ending
  // "_brain.nii", 10 characters, behind the random part. mkstemps needs that exact count to find
  // the six X before it.
  std::string ending(1, '_');
  ending += url_file_name(url);
  // A unique name, not a fixed one: in the shared folder that would replace a file or follow a planted link.
  std::string tmpl = std::string(url_tmpdir()) + "ornu_url_XXXXXX" + ending;
  // mkstemps writes the chosen name into its argument, so it needs a buffer that can be changed
  // and ends in a NUL.
  std::vector<char> path(tmpl.begin(), tmpl.end());
  path.push_back('\0');
  int fd = mkstemps(path.data(), (int)ending.size());
  if (fd < 0) {
    std::fprintf(stderr, "** Can't open temporary file %s\n", tmpl.c_str());
    std::free(data);
    return -1;
  }
  fchmod(fd, 0600);
  ssize_t done = 0;
  while (done < n) {
    // write may take fewer bytes than asked for, so it is repeated from where it stopped; an error
    // leaves done below n.
    ssize_t w = write(fd, data + done, (size_t)(n - done));
    if (w <= 0) break;
    done += w;
  }
  // close comes first so that it is called in any case, and its result counts because some file
  // systems report a failed write only then. An incomplete file is removed.
  bool ok = close(fd) == 0 && done == n;
  std::free(data);
  if (!ok) {
    ERROR_message("url_read: can't write temporary file %s", path.data());
    unlink(path.data());
    return -1;
  }
  *tname = strdup(path.data());
  return n;
}

// A flag of 0 changes nothing here, while url_set_http11(0) goes back to HTTP/1.0.
void url_set_http10(int flag) { http_form = flag ? 10 : http_form; }
void url_set_http11(int flag) { http_form = flag ? 11 : 10; }

void url_set_user_agent(const char *agent) {
  // Reset first, so a null, empty, overlong or unprintable agent leaves the default and not the
  // one set before.
  user_agent = "read_URL";
  if (agent == nullptr || *agent == '\0' || std::strlen(agent) > 200) return;
  for (const char *p = agent; *p; p++)
    if ((unsigned char)*p < ' ' || *p == 127) return;  // no line may be added to the request
  user_agent = agent;
}

void url_set_ftp_login(const char *name, const char *password) {
  if (name == nullptr || password == nullptr) return;
  size_t a = std::strlen(name), b = std::strlen(password);
  // A name or password outside 1 to 127 characters drops the pair as a whole, and the login set
  // before stays in force.
  if (a < 1 || a > 127 || b < 1 || b > 127) return;
  NI_set_URL_ftp_ident(name, password);
}

void url_set_progress(int flag) { progress = flag != 0; }

void url_tmpdir_init(void) {
  // Done once: later changes of the environment have no effect.
  if (tmpdir[0] != '\0') return;
  const char *v = std::getenv("TMPDIR");
  // TEMPDIR is looked at only when TMPDIR is not set at all; an empty TMPDIR leads to /tmp/.
  if (v == nullptr) v = std::getenv("TEMPDIR");
  // The longest folder accepted has 222 characters; with the slash and the NUL that makes 224 of
  // the 256 bytes. The test for an empty string also has to come first because the last character
  // is read below.
  if (v != nullptr && *v != '\0' && std::strlen(v) < 223)
    std::snprintf(tmpdir, sizeof tmpdir, "%s%s", v, v[std::strlen(v) - 1] == '/' ? "" : "/");
  else
    std::strcpy(tmpdir, "/tmp/");
}

// The pointer leads to the file-wide buffer and must not be freed.
const char *url_tmpdir(void) {
  url_tmpdir_init();
  return tmpdir;
}

// Returns a pointer into the caller's header just after the pattern, or null. In "HTTP/1.1 200
// OK\r\nContent-Length: 42" the pattern "content-length:" leads to " 42". A header without
// HTTP/1.1 in its first 36 characters is not searched.
const char *http_find_in_header(const char *header, const char *pattern, int n) {
  if (header == nullptr || pattern == nullptr) return nullptr;
  std::string h(header, strnlen(header, 1 << 20));
  if (h.substr(0, 36).find("HTTP/1.1") == std::string::npos) return nullptr;
  // n limits the search to the first n characters; 0 or less means 1024.
  size_t lim = n > 0 ? (size_t)n : 1024;
  if (lim > h.size()) lim = h.size();
  // Both sides are lowered for a search that ignores case. Lowering keeps the length, so a
  // position found in the copy is valid in the original header.
  std::string hay = lower(h.substr(0, lim)), pat = lower(std::string(pattern).substr(0, lim));
  size_t at = hay.find(pat);
  return at == std::string::npos ? nullptr : header + at + pat.size();
}

long http_header_number(const char *header, const char *pattern, int n, long dflt) {
  const char *p = http_find_in_header(header, pattern, n);
  if (p == nullptr) return dflt;
  char *end = nullptr;
  // strtol skips the blanks after the colon, so " 42" gives 42. When no digits follow, end stays
  // at p and the default is returned.
  long v = std::strtol(p, &end, 10);
  return end == p ? dflt : v;
}
