// Throughput of writing and reading a 100 MB binary element and a 100 MB
// text element through file streams, printed in MB/s next to a plain
// write()/read() of the same number of bytes.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "markup/zarl.h"

namespace {
// A steady clock never jumps when the system time is adjusted, so differences between two readings
// are true durations.
double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Times one direction of raw file access, with open and close included; reading also includes
// allocating its buffer. The loops are needed because write and read may transfer fewer bytes than
// asked.
double plain_copy(const std::string &path, const std::vector<char> &bytes, bool do_write) {
  double t0 = now_s();
  if (do_write) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) break;
      done += (size_t)w;
    }
    close(fd);
  } else {
    std::vector<char> in(bytes.size());
    int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < in.size()) {
      ssize_t r = read(fd, in.data() + done, in.size() - done);
      if (r <= 0) break;
      done += (size_t)r;
    }
    close(fd);
  }
  return now_s() - t0;
}

void run(const char *label, int mode, const std::string &dir) {
  const int nrow = 25 * 1000 * 1000;  // 100 MB of floats in memory
  NI_element *nel = NI_new_data_element("bench", nrow);
  std::vector<float> v(nrow);
  // The values cycle from 0 to 249.75 in steps of 0.25, which floats hold exactly.
  for (int i = 0; i < nrow; i++) v[i] = (float)(i % 1000) * 0.25f;
  NI_add_column(nel, NI_FLOAT, v.data());
  std::string path = dir + "/bench_" + label + ".zarl";
  double t0 = now_s();
  int nb = NI_write_element_tofile(path.c_str(), nel, mode);
  double tw = now_s() - t0;
  t0 = now_s();
  NI_element *back = (NI_element *)NI_read_element_fromfile(path.c_str());
  double tr = now_s() - t0;
  // Rates are based on the file size in units of 10^6 bytes, not on the 100 MB in memory, since
  // text and binary forms differ in length.
  double mb = (double)NI_filesize(path.c_str()) / 1.0e6;
  // Checks the row count of what was read back, not the values.
  int ok = back && back->vec_filled == nrow;
  std::vector<char> bytes((size_t)NI_filesize(path.c_str()), 'x');
  std::string raw = dir + "/bench_raw";
  // The order matters: the read pass opens the file that the write pass has just left.
  double pw = plain_copy(raw, bytes, true), pr = plain_copy(raw, bytes, false);
  printf("%-6s element: %7.1f MB on disk  write %8.1f MB/s  read %8.1f MB/s  | plain write %8.1f MB/s  read %8.1f MB/s%s\n",
         label, mb, mb / tw, mb / tr, mb / pw, mb / pr, ok ? "" : "  (READ FAILED)");
  (void)nb;
  NI_free_element(back);
  NI_free_element(nel);
  unlink(path.c_str());
  unlink(raw.c_str());
}
}  // namespace

int main(int argc, char **argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  run("binary", NI_BINARY_MODE, dir);
  run("text", NI_TEXT_MODE, dir);
  return 0;
}
