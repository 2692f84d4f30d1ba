// Whole-document fetch of http URLs from a small server in a child
// process, and the refusals of malformed http and ftp URLs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "markup/zarl.h"
#include "test_util.h"
#include "tests/support/deadline.h"

namespace {
// Listens on a loopback port; the child answers one request with reply and
// exits with 0 when the request line equals want_request.
struct OneShotServer {
  int port = 0;
  std::optional<ornu_test::ChildProcess> child;  // killed with the record if never waited for
  OneShotServer(const std::string &reply, const std::string &want_request) {
    // The bind below leaves the port at zero, so the kernel picks a free one and getsockname reads
    // it back. Tests running at the same time therefore do not compete for a fixed number.
    int sd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sd, (struct sockaddr *)&sin, sizeof sin);
    socklen_t len = sizeof sin;
    getsockname(sd, (struct sockaddr *)&sin, &len);
    port = ntohs(sin.sin_port);
    // Listening starts before the fork, so a client may connect as soon as the constructor
    // returns; the connection waits in the queue until the child accepts it.
    listen(sd, 1);
    const pid_t pid = fork();
    if (pid == 0) {
      ornu_test::end_child_after(120);
      int c = accept(sd, nullptr, nullptr);
      // Only the LF is left out of req; a CR would stay. With want_request "GET /" the child exits
      // with 0 only for a request line that ends in a bare LF and has no HTTP version after the
      // path.
      std::string req;
      char ch;
      while (recv(c, &ch, 1, 0) == 1 && ch != '\n') req += ch;
      // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a closed
      // connection into an error return instead of a SIGPIPE that would kill the child.
      size_t done = 0;
      while (done < reply.size()) {
        ssize_t n = send(c, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += (size_t)n;
      }
      // Ends the reply but keeps reading until the client closes. Closing with unread request
      // bytes could reset the connection and lose the tail of the reply.
      shutdown(c, SHUT_WR);
      char junk[256];
      while (recv(c, junk, sizeof junk, 0) > 0) {
      }
      close(c);
      // _exit skips the exit handlers and the stdio buffers that the fork copied from the test
      // process.
      _exit(req == want_request ? 0 : 4);
    }
    child.emplace(pid);
    close(sd);
  }
  // The server's exit status; -1 when it was killed, also at the deadline.
  int wait() {
    const int st = child->wait();
    return st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

std::string gzip_bytes(const std::string &in) {
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  // Adding 16 to the window bits makes zlib write a gzip header and trailer. The zeroed stream
  // record selects zlib's default allocators.
  deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // deflate is called once, so the whole result must fit: the extra 1024 bytes cover the wrapper
  // and the growth of very short inputs.
  std::string out(in.size() + 1024, '\0');
  zs.next_in = (Bytef *)in.data();
  zs.avail_in = (uInt)in.size();
  zs.next_out = (Bytef *)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}
}  // namespace

TEST(MarkupUrl, HttpFetchWholeDocument) {
  std::string doc = "<e ni_type='int' ni_dimen='2'> 5 6 </e>\n";
  OneShotServer srv(doc, "GET /");
  char *data = nullptr;
  std::string url = "http://127.0.0.1:" + std::to_string(srv.port);
  int n = NI_read_URL(url.c_str(), &data);
  ASSERT_EQ(n, (int)doc.size());
  EXPECT_EQ(std::string(data, n), doc);
  free(data);
  EXPECT_EQ(srv.wait(), 0);  // nothing after the host requests "/"

  OneShotServer srv2(doc, "GET /d/e.zarl");
  NI_stream ns = NI_stream_open(("http://127.0.0.1:" + std::to_string(srv2.port) + "/d/e.zarl").c_str(), "r");
  ASSERT_NE(ns, nullptr);
  NI_element *nel = (NI_element *)NI_read_element(ns, 1000);
  ASSERT_NE(nel, nullptr);
  // The element has one int column with two values, so index 1 of column 0 is the 6.
  EXPECT_EQ(((int *)nel->vec[0])[1], 6);
  NI_free_element(nel);
  NI_stream_close(ns);
  EXPECT_EQ(srv2.wait(), 0);
}

TEST(MarkupUrl, NotFoundGzipAndSavedCopy) {
  OneShotServer nf("HTTP/1.0 404 Not Found\r\n\r\nnothing", "GET /x");
  char *data = nullptr;
  // An error status gives -1, not the length of the text that follows the header.
  EXPECT_EQ(NI_read_URL(("http://127.0.0.1:" + std::to_string(nf.port) + "/x").c_str(), &data), -1);
  nf.wait();

  // 5000 equal bytes plus "end" make 5003, far more than their gzip form, so a matching length
  // shows that the data was decoded.
  std::string doc(5000, 'q');
  doc += "end";
  OneShotServer gz(gzip_bytes(doc), "GET /dir/doc.txt.gz");
  char *tname = nullptr;
  std::string url = "http://127.0.0.1:" + std::to_string(gz.port) + "/dir/doc.txt.gz";
  std::string expect_path = std::string(ni_tmpdir_prefix()) + "doc.txt";
  // Removes a copy left by an earlier run, which could otherwise satisfy the content check below.
  unlink(expect_path.c_str());
  int n = NI_read_URL_tmpdir(url.c_str(), &tname);
  ASSERT_EQ(n, (int)doc.size());
  ASSERT_NE(tname, nullptr);
  EXPECT_EQ(std::string(tname), expect_path);
  EXPECT_EQ(markup_test::slurp(tname), doc);
  unlink(tname);
  free(tname);
  gz.wait();

  // a trailing "/" stays with the last part: that name cannot be created
  OneShotServer dir(doc, "GET /d/folder_7731/");
  tname = nullptr;
  url = "http://127.0.0.1:" + std::to_string(dir.port) + "/d/folder_7731/";
  testing::internal::CaptureStderr();
  EXPECT_EQ(NI_read_URL_tmpdir(url.c_str(), &tname), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "** Can't open temporary file " + std::string(ni_tmpdir_prefix()) + "folder_7731/\n");
  EXPECT_EQ(tname, nullptr);
  dir.wait();
}

TEST(MarkupUrl, MalformedUrlsAreRefused) {
  char *data = nullptr;
  // In order: no host, empty host, no ftp path, empty ftp path, blank in the host, line break in
  // the path, blank in the path, unknown scheme. A line break matters because the ftp path is sent
  // inside a one-line command.
  const char *bad[] = {"http://", "http:///path", "ftp://host", "ftp://host/", "ftp://ho st/file",
                       "ftp://host/a\nb", "http://127.0.0.1:1/a b", "gopher://x/y"};
  for (const char *u : bad) EXPECT_EQ(NI_read_URL(u, &data), -1) << u;
  EXPECT_EQ(NI_read_URL(nullptr, &data), -1);
  EXPECT_EQ(NI_read_URL("http://x/", nullptr), -1);
  char *tname = nullptr;
  EXPECT_EQ(NI_read_URL_tmpdir("http://127.0.0.1:1/..", &tname), -1);
}

namespace {
// Returns a listening socket that the caller must close and stores the kernel's choice of port in
// port. The ftp test uses it for both the control and the data connection.
int listen_loopback(int &port) {
  int sd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(sd, (struct sockaddr *)&sin, sizeof sin);
  socklen_t len = sizeof sin;
  getsockname(sd, (struct sockaddr *)&sin, &len);
  port = ntohs(sin.sin_port);
  listen(sd, 1);
  return sd;
}

std::string read_line(int c) {
  std::string l;
  char ch;
  while (recv(c, &ch, 1, 0) == 1 && ch != '\n') l += ch;
  // Dropping the CR lets callers compare the bare command text. If the connection ends early, the
  // result is whatever had arrived, possibly empty.
  if (!l.empty() && l.back() == '\r') l.pop_back();
  return l;
}

void say(int c, const std::string &s) { send(c, s.data(), s.size(), MSG_NOSIGNAL); }
}  // namespace

TEST(MarkupUrl, FtpFetchSpeaksTheProtocol) {
  std::string doc = "ftp document body\n";
  int cport = 0;
  int csd = listen_loopback(cport);
  pid_t pid = fork();
  if (pid == 0) {
    ornu_test::end_child_after(120);
    int c = accept(csd, nullptr, nullptr);
    say(c, "220 ready\r\n");
    bool ok = read_line(c) == "USER anonymous";
    say(c, "331 password please\r\n");
    // Once ok is false the && skips the later reads, but the replies still go out, so the child
    // reaches its exit with 5 after a wrong command.
    ok = ok && read_line(c).rfind("PASS ", 0) == 0;
    say(c, "230 in\r\n");
    ok = ok && read_line(c) == "TYPE I";
    say(c, "200 binary\r\n");
    ok = ok && read_line(c) == "PASV";
    int dport = 0;
    int dsd = listen_loopback(dport);
    // The data port travels as two bytes, high one first: 50000 is sent as 195,80, since 195 * 256
    // + 80 = 50000. The data socket already listens, so the client can connect on reading this
    // line.
    say(c, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dport / 256) + "," + std::to_string(dport % 256) + ")\r\n");
    int d = accept(dsd, nullptr, nullptr);
    // The slash between host and path is not part of the name sent to the server.
    ok = ok && read_line(c) == "RETR pub/file.txt";
    say(c, "150 sending\r\n");
    say(d, doc);
    // Closing the data connection is what marks the end of the file; the 226 line only confirms
    // it.
    close(d);
    say(c, "226 done\r\n");
    read_line(c);  // QUIT
    say(c, "221 bye\r\n");
    close(c);
    _exit(ok ? 0 : 5);
  }
  ornu_test::ChildProcess server(pid);
  close(csd);
  char *data = nullptr;
  int n = NI_read_URL(("ftp://127.0.0.1:" + std::to_string(cport) + "/pub/file.txt").c_str(), &data);
  ASSERT_EQ(n, (int)doc.size());
  EXPECT_EQ(std::string(data, n), doc);
  free(data);
  const int st = server.wait();
  EXPECT_TRUE(st != -1 && WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

// Every gzip member is decoded, as gzip does; input after the last member
// that is no member (zero padding) ends the data; the limit is over all of it.
TEST(MarkupUrl, GzipMembersAllDecoded) {
  // The parts decode to 11 and 12 bytes, 23 together. A limit of 15 admits the first member alone
  // but not the sum, which is what the limit case relies on.
  const std::string two = gzip_bytes("first part\n") + gzip_bytes("second part\n");
  char *out = nullptr;
  struct Case {
    std::string in;
    size_t limit;
    int rc;
    std::string want;
  } cases[] = {
      {two, 1000, 23, "first part\nsecond part\n"},
      {two + std::string(64, '\0'), 1000, 23, "first part\nsecond part\n"},
      {gzip_bytes("one\n") + "trailing", 1000, 4, "one\n"},
      {two, 15, -2, ""},                                               // the limit counts both members
      {gzip_bytes("ok\n") + "\x1f\x8b" + std::string(30, 'x'), 1000, -1, ""},  // a broken second member
  };
  for (const Case &c : cases) {
    // Reset for each case, so the free below never gets the previous case's pointer when a call
    // fails without setting out.
    out = nullptr;
    const int n = NI_gunzip_limited(c.in.data(), (int)c.in.size(), &out, c.limit);
    EXPECT_EQ(n, c.rc) << c.want;
    if (n > 0) {
      EXPECT_EQ(std::string(out, n), c.want);
    }
    free(out);
  }
}
