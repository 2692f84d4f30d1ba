// Writes the compiled-in option table, runtime/program_option_table.h, from
// the help of the built programs:
//
//   ornu_option_table_writer OUTPUT PROGRAM...
//
// Each PROGRAM (a path) is asked for its help; the table's source text goes
// to a private file beside OUTPUT, which then replaces OUTPUT.  The build's
// program_option_table target runs it over the five programs.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/program_option_lists.h"

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "-help") == 0) {
    std::fprintf(stderr, "Usage: %s OUTPUT PROGRAM...\n", argv[0]);
    return argc < 3 ? 1 : 0;
  }
  const std::string out = argv[1];
  std::string tmp = out + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  FILE* fp = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!fp) {
    std::fprintf(stderr, "** FATAL ERROR: cannot write beside %s\n", out.c_str());
    return 1;
  }
  const int rc = progopt_C_array_of(fp, 0, argv + 2, argc - 2);
  const bool written = std::ferror(fp) == 0;
  if (std::fclose(fp) != 0 || !written || rc != 0 || std::rename(name.data(), out.c_str()) != 0) {
    std::remove(name.data());
    std::fprintf(stderr, "** FATAL ERROR: the option table %s was not written\n", out.c_str());
    return 1;
  }
  return 0;
}
