// Replays every file of the given corpus directories through the fuzz
// entry, so builds without libFuzzer still check the kept corpus.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
  int nfiles = 0;
  for (int a = 1; a < argc; a++) {
    DIR *d = opendir(argv[a]);
    if (d == nullptr) {
      fprintf(stdout, "cannot open corpus directory %s\n", argv[a]);
      return 1;
    }
    while (struct dirent *e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::string path = std::string(argv[a]) + "/" + e->d_name;
      std::ifstream f(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
      nfiles++;
    }
    closedir(d);
  }
  fprintf(stdout, "replayed %d corpus files\n", nfiles);
  return nfiles > 0 ? 0 : 1;
}
