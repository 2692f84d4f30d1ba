// Documents, datasets and 1-D tables fetched from a small HTTP server in a
// thread of the test: whole documents, gzip, chunked answers and redirects;
// 404, truncated answers, slow or silent servers and refused URLs as clear
// errors; datasets and 1-D inputs opened as if they were local.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/formats/dataset_fetch.h"
#include "dataset/write.h"
#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "net/http_response.h"
#include "net/url_reader.h"
#include "runtime/program_lookup.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

namespace {
std::string ok_reply(const std::string &body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Answers each GET with the raw reply stored for its path (404 for others)
// and closes the connection; records the paths asked for.
class TestServer {
 public:
  std::map<std::string, std::string> replies;
  // Paths whose reply goes out one byte per this many ms (a slow server).
  std::map<std::string, int> drip_ms;
  // Paths whose connection is held open without a reply for this many ms.
  std::map<std::string, int> silent_ms;
  std::vector<std::string> asked;

  TestServer() {
    sd_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sin;
    std::memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sd_, (struct sockaddr *)&sin, sizeof sin);
    socklen_t len = sizeof sin;
    getsockname(sd_, (struct sockaddr *)&sin, &len);
    port_ = ntohs(sin.sin_port);
    listen(sd_, 8);
  }
  void start() {
    th_ = std::thread([this] { serve(); });
  }
  ~TestServer() {
    stop_ = true;
    if (th_.joinable()) th_.join();
    close(sd_);
  }
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    while (!stop_) {
      struct pollfd pf = {sd_, POLLIN, 0};
      if (poll(&pf, 1, 50) != 1) continue;
      int c = accept(sd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string req;
      char ch;
      while (req.find("\r\n\r\n") == std::string::npos && recv(c, &ch, 1, 0) == 1) req += ch;
      size_t a = req.find(' '), b = req.find(' ', a + 1);
      std::string path = a == std::string::npos ? "" : req.substr(a + 1, b - a - 1);
      asked.push_back(path);
      auto it = replies.find(path);
      std::string reply = it != replies.end() ? it->second : "HTTP/1.0 404 Not Found\r\n\r\nno such file";
      if (silent_ms.count(path)) {
        wait_unless_stopped(silent_ms[path]);
        reply.clear();
      }
      const int drip = drip_ms.count(path) ? drip_ms[path] : 0;
      size_t done = 0;
      while (done < reply.size() && !stop_) {
        ssize_t n = send(c, reply.data() + done, drip ? 1 : reply.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += (size_t)n;
        if (drip) wait_unless_stopped(drip);
      }
      shutdown(c, SHUT_WR);
      close(c);
    }
  }
  void wait_unless_stopped(int ms) {
    for (int k = 0; k < ms / 10 && !stop_; k++) poll(nullptr, 0, 10);
  }
  int sd_ = -1, port_ = 0;
  std::thread th_;
  std::atomic<bool> stop_{false};
};

std::string gzip_bytes(const std::string &in) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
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

std::string fetch(const std::string &url, int *n_out = nullptr) {
  char *data = nullptr;
  int n = url_read(url.c_str(), &data);
  if (n_out) *n_out = n;
  std::string s = n >= 0 && data ? std::string(data, (size_t)n) : std::string("<failed>");
  std::free(data);
  return s;
}

// Files left in the temporary directory by fetches (there must be none).
int leftovers() {
  ornu_test::RunResult r = ornu_test::run_python(
      "import glob,sys; print(len(glob.glob(sys.argv[1]+'ornu_url_*')+glob.glob(sys.argv[1]+'ornu_fetch_*')))",
      {url_tmpdir()});
  return std::atoi(r.out.c_str());
}

// The temporary directory is chosen once per process, so every test of
// the program shares one, removed at exit.
const std::string &test_tmpdir() {
  static ornu_test::TempDir dir("ornu_url_test");
  return dir.path();
}

class UrlFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(test_tmpdir().empty());
    setenv("TMPDIR", test_tmpdir().c_str(), 1);
    url_tmpdir_init();
    ASSERT_EQ(std::string(url_tmpdir()), test_tmpdir() + "/");
  }
};
}  // namespace

TEST_F(UrlFetch, DocumentsArriveWithoutTheirHeader) {
  TestServer srv;
  std::string doc(100000, 'x');
  for (size_t i = 0; i < doc.size(); i++) doc[i] = (char)('a' + i % 26);
  srv.replies["/doc.txt"] = ok_reply(doc);
  srv.replies["/doc.txt.gz"] = ok_reply(gzip_bytes(doc));
  srv.replies["/chunked"] =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n";
  srv.replies["/noclen"] = "HTTP/1.0 200 OK\r\n\r\nuntil the end";
  srv.replies["/moved"] = "HTTP/1.0 302 Found\r\nLocation: /doc.txt\r\n\r\n";
  srv.replies["/loop"] = "HTTP/1.0 301 Moved\r\nLocation: " + srv.url("/loop") + "\r\n\r\n";
  srv.start();
  int n = 0;
  EXPECT_EQ(fetch(srv.url("/doc.txt"), &n), doc);
  EXPECT_EQ(n, (int)doc.size());
  EXPECT_EQ(fetch(srv.url("/doc.txt.gz")), doc);
  EXPECT_EQ(fetch(srv.url("/chunked")), "hello, world");
  EXPECT_EQ(fetch(srv.url("/noclen")), "until the end");
  EXPECT_EQ(fetch(srv.url("/moved")), doc);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fetch(srv.url("/loop")), "<failed>");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("more than 5 redirections"), std::string::npos);

  char *tname = nullptr;
  ASSERT_EQ(url_read_to_tmpfile(srv.url("/doc.txt.gz").c_str(), &tname), (int)doc.size());
  std::string saved = tname;
  std::free(tname);
  EXPECT_EQ(saved.compare(0, test_tmpdir().size(), test_tmpdir()), 0);
  EXPECT_EQ(saved.substr(saved.size() - 8), "_doc.txt");
  EXPECT_EQ(ornu_test::read_file(saved), doc);
  EXPECT_EQ(ornu_test::run_python("import os,sys; print(oct(os.stat(sys.argv[1]).st_mode & 0o777))", {saved}).out,
            "0o600\n");
  unlink(saved.c_str());
}

TEST_F(UrlFetch, FailuresAreClearErrors) {
  ornu_test::TempDir bin("no_downloaders");
  EnvGuard env;
  env.set("PATH", bin.path().c_str());
  THD_forget_path_programs();
  TestServer srv;
  srv.replies["/short"] = "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'z');
  srv.replies["/badchunk"] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n50\r\nonly a little";
  srv.replies["/nostatus"] = "just some bytes\n";
  srv.replies["/minus"] = "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nabcde";
  srv.replies["/twolengths"] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nabcde";
  srv.start();
  struct Case {
    std::string url, message;
  } cases[] = {
      {srv.url("/missing.nii"), "the server answered 404 Not Found"},
      {srv.url("/short"), "truncated answer: 400 of 1000 bytes arrived"},
      {srv.url("/badchunk"), "chunked answer is truncated"},
      {srv.url("/nostatus"), "not an HTTP response"},
      {srv.url("/minus"), "bad Content-Length '-5'"},
      {srv.url("/twolengths"), "conflicting Content-Length headers (5 and 3)"},
      {srv.url("/a b"), "contains a blank or control character"},
      {srv.url("/a\r\nX-Injected: 1"), "contains a blank or control character"},
      {"gopher://127.0.0.1/x", "unknown URL scheme"},
      {"https://127.0.0.1/x", "neither wget nor curl is on the PATH"},
      {"http:///x", "names no host"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(fetch(c.url), "<failed>") << c.url;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR:"), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.url << ": " << err;
  }
  // nothing listens on this port any more: refused at once, not waited for
  int port = 0;
  {
    TestServer gone;
    port = std::atoi(gone.url("").substr(17).c_str());
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(fetch("http://127.0.0.1:" + std::to_string(port) + "/x"), "<failed>");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no connection to 127.0.0.1 port"), std::string::npos);
  // The ftp reader takes ftp:// URLs only, and fails clearly with no server.
  char *doc = nullptr;
  EXPECT_EQ(url_read_ftp(srv.url("/short").c_str(), &doc), -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(url_read_ftp(("ftp://127.0.0.1:" + std::to_string(port) + "/x").c_str(), &doc), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't fetch ftp://127.0.0.1:"), std::string::npos);
  EXPECT_EQ(doc, nullptr);
}

// A document that decompresses past the size cap, a server that sends too
// slowly and one that never answers each end the fetch with what happened
// (the test server answers one connection at a time, so the silent one
// comes last).
TEST_F(UrlFetch, SlowSilentAndOversizedAnswersSayWhatHappened) {
  TestServer srv;
  const std::string doc = "one byte at a time, a quarter of a second apart";
  srv.replies["/drip"] = ok_reply(doc);
  srv.drip_ms["/drip"] = 250;
  srv.replies["/quiet"] = ok_reply(doc);
  srv.silent_ms["/quiet"] = 1500;
  srv.replies["/zeros.gz"] = ok_reply(gzip_bytes(std::string(3000000, '\0')));
  srv.start();
  setenv("ORNU_URL_DEADLINE", "1", 1);
  setenv("ORNU_URL_TIMEOUT", "0.5", 1);
  setenv("ORNU_URL_MAX_MB", "1", 1);
  const struct {
    std::string path, message;
  } cases[] = {
      {"/zeros.gz", "decompresses to more than the limit of 1000000 bytes (ORNU_URL_MAX_MB)"},
      {"/drip", "no complete answer within the overall limit of 1 s (ORNU_URL_DEADLINE)"},
      {"/quiet", "accepted the connection but sent no answer within 0.5 s (ORNU_URL_TIMEOUT)"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(fetch(srv.url(c.path)), "<failed>") << c.path;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(srv.url(c.path)), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  unsetenv("ORNU_URL_DEADLINE");
  unsetenv("ORNU_URL_TIMEOUT");
  unsetenv("ORNU_URL_MAX_MB");
  // With time enough, the slow document arrives whole.
  setenv("ORNU_URL_DEADLINE", "60", 1);
  srv.drip_ms["/drip"] = 10;
  EXPECT_EQ(fetch(srv.url("/drip")), doc);
  unsetenv("ORNU_URL_DEADLINE");
}

// The low-speed rule (short settings here): a server that drips its
// answer ends the fetch with the rate and the floor named, while one that
// sends steadily above the floor is never cut off, however long it takes,
// as no overall limit applies unless one is set.
TEST_F(UrlFetch, LowSpeedRuleEndsDripsButNotSteadyTransfers) {
  TestServer srv;
  srv.replies["/drip"] = ok_reply(std::string(4096, 'd'));
  srv.drip_ms["/drip"] = 100;  // about 10 bytes/s
  std::string steady(300, 's');
  srv.replies["/steady"] = ok_reply(steady);
  srv.drip_ms["/steady"] = 10;  // about 100 bytes/s: some 3.5 s for the answer
  srv.start();
  setenv("ORNU_URL_LOW_SPEED_LIMIT", "20", 1);
  setenv("ORNU_URL_LOW_SPEED_TIME", "1", 1);
  {
    // an overall limit, as a setting, well past the rule's stretch
    setenv("ORNU_URL_DEADLINE", "5", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fetch(srv.url("/drip")), "<failed>");
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("ORNU_URL_DEADLINE");
    EXPECT_NE(err.find(srv.url("/drip")), std::string::npos) << err;
    EXPECT_NE(err.find("stayed below 20 bytes/s for 1 s"), std::string::npos) << err;
    EXPECT_NE(err.find("ORNU_URL_LOW_SPEED_LIMIT, ORNU_URL_LOW_SPEED_TIME"), std::string::npos) << err;
    EXPECT_NE(err.find(" bytes/s;"), std::string::npos) << err;  // the measured rate
  }
  EXPECT_EQ(fetch(srv.url("/steady")), steady);
  unsetenv("ORNU_URL_LOW_SPEED_LIMIT");
  unsetenv("ORNU_URL_LOW_SPEED_TIME");
}

TEST_F(UrlFetch, HeaderAndBrickDatasetOpensAsIfLocal) {
  // A big-endian dataset of three kinds written here, then served.
  ornu_test::TempDir src("ornu_url_src");
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{4, 3, 2}};
  EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 3, EKV_prefix, "anat", EKV_directory_name, src.path().c_str(), EKV_none);
  const int kinds[] = {MRI_short, MRI_float, MRI_double};
  for (int k = 0; k < 3; k++) EDIT_substitute_brick(ds, k, kinds[k], nullptr);
  for (int v = 0; v < 24; v++) {
    static_cast<int16_t *>(DSET_ARRAY(ds, 0))[v] = (int16_t)(v * 300 - 1000);
    static_cast<float *>(DSET_ARRAY(ds, 1))[v] = v * 1.25f - 3.0f;
    static_cast<double *>(DSET_ARRAY(ds, 2))[v] = v * 1e-3 + 1e10;
  }
  THD_set_write_byteorder(MSB_FIRST);
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, nullptr, ds, true));
  THD_set_write_byteorder(-1);
  THD_free_dataset(ds);
  const std::string head = ornu_test::read_file(src.file("anat+orig.HEAD"));
  const std::string brik = ornu_test::read_file(src.file("anat+orig.BRIK"));
  ASSERT_EQ(brik.size(), 24u * (2 + 4 + 8));

  TestServer srv;
  srv.replies["/d/anat+orig.HEAD"] = ok_reply(head);
  srv.replies["/d/anat+orig.BRIK"] = ok_reply(brik);
  srv.replies["/e/anat+orig.HEAD"] = ok_reply(head);
  srv.replies["/e/anat+orig.BRIK.gz"] = ok_reply(gzip_bytes(brik.substr(0, brik.size() - 1)));
  srv.replies["/d/list.txt"] = ok_reply("# a comment line anat+orig\nanat+orig\n  table.1D\n");
  srv.replies["/d/table.1D"] = ok_reply("1 2\n3 4\n5 6\n");
  srv.replies["/f/bad+orig.HEAD"] = ok_reply("not a dataset header\n");
  srv.replies["/f/bad+orig.BRIK"] = ok_reply(brik);
  srv.start();
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *got = THD_open_dataset(srv.url("/d/anat+orig").c_str());
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(got, nullptr) << err;
  // the compressed brick was asked for first, then the plain one
  EXPECT_EQ(srv.asked, (std::vector<std::string>{"/d/anat+orig.HEAD", "/d/anat+orig.BRIK.gz", "/d/anat+orig.BRIK"}));
  ASSERT_EQ(DSET_NVALS(got), 3);
  EXPECT_EQ(DSET_NX(got), 4);
  for (int v = 0; v < 24; v++) {
    EXPECT_EQ(static_cast<int16_t *>(DSET_ARRAY(got, 0))[v], v * 300 - 1000);
    EXPECT_EQ(static_cast<float *>(DSET_ARRAY(got, 1))[v], v * 1.25f - 3.0f);
    EXPECT_EQ(static_cast<double *>(DSET_ARRAY(got, 2))[v], v * 1e-3 + 1e10);
  }
  THD_free_dataset(got);

  // a brick one byte short of what the header needs
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_fetch_dset(srv.url("/e/anat+orig").c_str()), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("only had 335 bytes, but needed 336"), std::string::npos) << err;
  EXPECT_EQ(THD_fetch_dset(srv.url("/e/anat.hdr").c_str()), nullptr);
  // a URL the reader refuses is tried and reported as failed, the reader's refusal in between
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_fetch_dset(srv.url("/e/an at+orig").c_str()), nullptr);
  err = testing::internal::GetCapturedStderr();
  const size_t trying = err.find("\n+++ Trying to fetch " + srv.url("/e/an at+orig.HEAD"));
  const size_t refused = err.find("contains a blank or control character");
  ASSERT_NE(trying, std::string::npos) << err;
  ASSERT_NE(refused, std::string::npos) << err;
  EXPECT_LT(trying, refused);
  EXPECT_NE(err.find(" **FAILED\n", refused), std::string::npos) << err;
  for (const std::string &a : srv.asked) EXPECT_EQ(a.find("an at"), std::string::npos) << a;

  // a header that does not decode is refused before any brick is fetched
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_fetch_dset(srv.url("/f/bad+orig").c_str()), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" ** Can't decode "), std::string::npos) << err;
  for (const std::string &a : srv.asked) EXPECT_EQ(a.find("/f/bad+orig.BRIK"), std::string::npos) << a;

  // a list of names relative to the list's own directory
  testing::internal::CaptureStderr();
  THD_fetched_list *list = THD_fetch_many_datasets(srv.url("/d/list.txt").c_str());
  err = testing::internal::GetCapturedStderr();
  ASSERT_NE(list, nullptr) << err;
  ASSERT_EQ(list->num, 2);
  EXPECT_EQ(list->ic[0], THD_FETCHED_DSET);
  EXPECT_EQ(list->ic[1], THD_FETCHED_1D);
  EXPECT_EQ(static_cast<double *>(DSET_ARRAY((THD_3DIM_DATASET *)list->ar[0], 2))[3], 3e-3 + 1e10);
  EXPECT_EQ(((MRI_IMAGE *)list->ar[1])->nx, 3);
  THD_free_fetched_list(list);
  EXPECT_EQ(leftovers(), 0);
}

TEST_F(UrlFetch, NiftiAndOneDTableOpenAsIfLocal) {
  ornu_test::TempDir src("ornu_url_src");
  const std::string nii = src.file("vol.nii");
  ornu_test::RunResult made = ornu_test::run_python(
      "import numpy as np, nibabel as nib, sys\n"
      "a = (np.arange(60, dtype=np.float32).reshape(5,4,3) * 0.5 - 7)\n"
      "nib.save(nib.Nifti1Image(a, np.diag([2.,2.,2.,1.])), sys.argv[1])\n"
      "print(a[1,2,0], a[4,3,2])\n",
      {nii});
  ASSERT_TRUE(made.ok());
  TestServer srv;
  srv.replies["/v/vol.nii.gz"] = ok_reply(gzip_bytes(ornu_test::read_file(nii)));
  srv.replies["/t/table.1D"] = ok_reply("1 2 3\n4 -40000 6\n33332 8 9\n10 11 12\n");
  srv.start();

  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *local = THD_open_dataset(nii.c_str());
  THD_3DIM_DATASET *got = THD_open_dataset(srv.url("/v/vol.nii.gz").c_str());
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(local, nullptr);
  ASSERT_NE(got, nullptr) << err;
  ASSERT_TRUE(DSET_load(local));
  EXPECT_EQ(DSET_NX(got), 5);
  EXPECT_EQ(DSET_NY(got), 4);
  EXPECT_EQ(DSET_NZ(got), 3);
  ASSERT_EQ(DSET_BRICK_TYPE(got, 0), DSET_BRICK_TYPE(local, 0));
  EXPECT_EQ(std::memcmp(DSET_ARRAY(got, 0), DSET_ARRAY(local, 0), DSET_BRICK_BYTES(local, 0)), 0);
  const float *f = static_cast<const float *>(DSET_ARRAY(got, 0));
  std::vector<double> want = ornu_test::parse_numbers(made.out);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_EQ(f[1 + 2 * 5 + 0 * 20], want[0]);  // x fastest
  EXPECT_EQ(f[4 + 3 * 5 + 2 * 20], want[1]);
  THD_free_dataset(got);
  THD_free_dataset(local);

  testing::internal::CaptureStderr();
  MRI_IMAGE *im = THD_fetch_1D(srv.url("/t/table.1D").c_str());
  MRI_IMAGE *none = THD_fetch_1D(srv.url("/t/none.1D").c_str());
  err = testing::internal::GetCapturedStderr();
  ASSERT_NE(im, nullptr) << err;
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(im->nx, 4);
  EXPECT_EQ(im->ny, 3);
  const float *t = static_cast<const float *>(mri_data_pointer(im));
  EXPECT_EQ(t[1 + 4 * 1], -40000.0f);  // values are kept as they are
  EXPECT_EQ(t[2], 33332.0f);
  EXPECT_STREQ(im->name, srv.url("/t/table.1D").c_str());
  mri_free(im);
  EXPECT_EQ(leftovers(), 0);
}

// Every 1-D input opens by URL as the local file would: through the table
// reader (with selectors), as a dataset (the table asked for by its own
// name) and as a text stream; a device or a directory is refused.
TEST_F(UrlFetch, OneDInputsOpenByUrlAndEndlessFilesAreRefused) {
  TestServer srv;
  const std::string table = "1 2 3\n4 5 6\n7 8 9\n10 11 12\n";
  srv.replies["/t/x.1D"] = ok_reply(table);
  srv.replies["/t/acf.1D"] = ok_reply("# a=0.5 b=2 c=3\n");
  srv.start();

  testing::internal::CaptureStderr();
  MRI_IMAGE *im = mri_read_1D((srv.url("/t/x.1D") + "[2]").c_str());
  THD_3DIM_DATASET *ds = THD_open_dataset(srv.url("/t/x.1D").c_str());
  FILE *fp = THD_open_text_input(srv.url("/t/acf.1D").c_str());
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(im, nullptr) << err;
  EXPECT_EQ(im->nx, 4);
  EXPECT_EQ(im->ny, 1);
  EXPECT_EQ(static_cast<const float *>(mri_data_pointer(im))[3], 12.0f);
  mri_free(im);
  ASSERT_NE(ds, nullptr) << err;
  EXPECT_EQ(DSET_NX(ds), 4);
  EXPECT_EQ(DSET_NVALS(ds), 3);
  ASSERT_EQ(DSET_BRICK_TYPE(ds, 1), MRI_float);
  EXPECT_EQ(static_cast<const float *>(DSET_ARRAY(ds, 1))[3], 11.0f);
  THD_free_dataset(ds);
  for (const std::string &asked : srv.asked) EXPECT_EQ(asked.find(".HEAD"), std::string::npos) << asked;
  ASSERT_NE(fp, nullptr) << err;
  char line[64] = "";
  EXPECT_NE(std::fgets(line, sizeof line, fp), nullptr);
  EXPECT_STREQ(line, "# a=0.5 b=2 c=3\n");
  std::fclose(fp);

  ornu_test::TempDir dir("ornu_url_dir");
  // a device is refused before reading; a directory reaches the table
  // reader's opener, which refuses it in its own words
  const struct {
    std::string name, why, table_says;
  } refused[] = {{"/dev/zero", "it is a device, not a regular file",
                  "mri_read_1D: can't read /dev/zero: it is a device, not a regular file"},
                 {dir.path(), "it is a directory", "mri_read_ascii: couldn't open file " + dir.path()}};
  for (const auto &r : refused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_open_text_input(r.name.c_str()), nullptr);
    EXPECT_EQ(mri_read_1D(r.name.c_str()), nullptr);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't read " + r.name + ": " + r.why), std::string::npos) << err;
    EXPECT_NE(err.find(r.table_says), std::string::npos) << err;
  }
  EXPECT_EQ(leftovers(), 0);
}

// https:// documents come through wget, else curl, each given the URL as
// one argument (no shell sees it); a downloader that fails fails the fetch.
TEST_F(UrlFetch, HttpsGoesThroughTheDownloaderWithoutAShell) {
  ornu_test::TempDir bin("downloaders");
  EnvGuard env;
  env.set("PATH", bin.path().c_str());
  const std::string url = "https://example.invalid/a;touch${IFS}" + bin.file("pwned") + "/x.txt";
  // curl alone: it echoes its arguments, one per line
  ASSERT_TRUE(ornu_test::write_file(bin.file("curl"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n"));
  ASSERT_EQ(chmod(bin.file("curl").c_str(), 0755), 0);
  THD_forget_path_programs();
  EXPECT_EQ(fetch(url), "--silent\n-f\n-o\n-\n" + url + "\n");
  // wget is preferred; a failing one fails the fetch
  ASSERT_TRUE(ornu_test::write_file(bin.file("wget"), "#!/bin/sh\necho partial\nexit 4\n"));
  ASSERT_EQ(chmod(bin.file("wget").c_str(), 0755), 0);
  THD_forget_path_programs();
  testing::internal::CaptureStderr();
  EXPECT_EQ(fetch(url), "<failed>");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed (status 4)"), std::string::npos);
  ASSERT_TRUE(ornu_test::write_file(bin.file("wget"), "#!/bin/sh\necho \"$1 $2 $3 $4\"\n"));
  EXPECT_EQ(fetch(url), "-o /dev/null -O -\n");
  EXPECT_NE(access(bin.file("pwned").c_str(), F_OK), 0);
  THD_forget_path_programs();
}

// The answer record: the header ends at the blank line only once its last
// LF is in (a body may begin with a blank line), the status line is read
// whatever the case, and the body follows the header for HTTP/1.1 only.
TEST(HttpResponse, RecordFollowsTheAnswerPieceByPiece) {
  http_response rec;
  ASSERT_EQ(http_response_init(&rec, "http://h/x.nii.gz"), 1);
  EXPECT_EQ(rec.compressed, 1);
  EXPECT_EQ(rec.content_length, -1);
  const char *pieces[] = {"http/1.1 404 nope\r\ncontent-length: 3\r\n\r", "\n\nab"};
  ASSERT_TRUE(url_buffer_append(pieces[0], std::strlen(pieces[0]), &rec, 1));
  EXPECT_EQ(rec.allocated, 4096u);
  http_locate_header_end(&rec);
  EXPECT_EQ(rec.header_complete, 0);
  EXPECT_EQ(http_copy_header(&rec), nullptr);
  ASSERT_TRUE(url_buffer_append(pieces[1], std::strlen(pieces[1]), &rec, 1));
  http_locate_header_end(&rec);
  ASSERT_EQ(rec.header_complete, 1);
  EXPECT_EQ(rec.pieces, 2);
  http_parse_status_line(&rec);
  EXPECT_FLOAT_EQ(rec.version, 1.1f);
  EXPECT_EQ(rec.status, 404);
  EXPECT_EQ(http_status_failed(&rec), 1);
  char *h = http_copy_header(&rec);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h, "HTTP/1.1 404 NOPE\r\nCONTENT-LENGTH: 3\r\n\r\n");
  EXPECT_EQ(http_header_number(h, "CONTENT-LENGTH:", 0, -1), 3);
  std::free(h);
  rec.content_length = 3;
  EXPECT_EQ(http_body_complete(&rec), 1);
  EXPECT_STREQ(http_body_start(&rec), "\nab");
  rec.compressed = 0;
  EXPECT_EQ(http_response_take_body(&rec), 3);
  EXPECT_STREQ(rec.body, "\nab");
  EXPECT_EQ(http_response_take_body(&rec), 1);  // taken once
  char buf[4096] = "";
  FILE *fp = fmemopen(buf, sizeof buf - 1, "w");
  ASSERT_NE(fp, nullptr);
  http_response_dump(&rec, fp, "-- ");
  std::fclose(fp);
  EXPECT_NE(std::string(buf).find(
                "<status>404<\\status>\n<n_chunks>2<\\n_chunks>\n<cont_len>3<\\cont_len>\n<cflag>0<\\cflag>\n"
                "<data>\nab<\\data>\n"),
            std::string::npos)
      << buf;
  http_response_clear(&rec);
  EXPECT_EQ(rec.data, nullptr);
  // no "HTTP/" in the first line: version 0.9, status 200, the whole data is the body
  http_response_init(&rec, "http://h/x");
  url_buffer_append("plain text\n", 11, &rec, 1);
  http_parse_status_line(&rec);
  EXPECT_FLOAT_EQ(rec.version, 0.9f);
  EXPECT_EQ(rec.status, 200);
  EXPECT_STREQ(http_body_start(&rec), "plain text\n");
  http_response_clear(&rec);
}
