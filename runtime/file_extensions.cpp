#include "runtime/file_extensions.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/program_lookup.h"
#include "runtime/program_lookup.h"
#include "runtime/text_helpers.h"
#include "runtime/parsed_names.h"
#include "runtime/string_join.h"
#include "runtime/text_tools.h"
#include "runtime/trace.h"

namespace {
bool ends_with(const char* s, size_t ns, const char* e, size_t ne) {
  return ns >= ne && std::memcmp(s + ns - ne, e, ne) == 0;
}
constexpr int kMaxCandidate = 5095;
}  // namespace

int PLIV_isExtension(const char* N_name, const char* ext) {
  ENTRY("PLIV_isExtension");
  if (N_name == nullptr || ext == nullptr) RETURN(0);
  RETURN(ends_with(N_name, std::strlen(N_name), ext, std::strlen(ext)) ? 1 : 0);
}

char* PLIV_CropExtension(char* N_name, const char* ext) {
  ENTRY("PLIV_CropExtension");
  if (N_name == nullptr) RETURN(nullptr);
  if (ext == nullptr) RETURN(N_name);
  size_t ns = std::strlen(N_name), ne = std::strlen(ext);
  if (ends_with(N_name, ns, ext, ne)) N_name[ns - ne] = '\0';
  RETURN(N_name);
}

char* PLIV_Extension(const char* N_name, const char* ext, int Remove) {
  ENTRY("PLIV_Extension");
  if (N_name == nullptr) RETURN(nullptr);
  if (ext == nullptr) RETURN(PLIV_copy_string(N_name));
  size_t ns = std::strlen(N_name), ne = std::strlen(ext);
  if (Remove && ns < ne) RETURN(PLIV_copy_string(N_name));
  bool has = ns > ne && std::memcmp(N_name + ns - ne, ext, ne) == 0;
  if (Remove) {
    if (!has) RETURN(PLIV_copy_string(N_name));
    RETURN(::strndup(N_name, ns - ne));
  }
  if (has) RETURN(PLIV_copy_string(N_name));
  RETURN(PLIV_append_extension(N_name, ext));
}

char* PLIV_append_extension(const char* nameorig, const char* ext) {
  ENTRY("PLIV_append_extension");
  if (nameorig == nullptr && ext == nullptr) RETURN(nullptr);
  char* N = PLIV_copy_string(nameorig);
  if (N != nullptr && N[0] != '\0' && N[std::strlen(N) - 1] == '.') N[std::strlen(N) - 1] = '\0';
  const char* E = ext;
  if (E != nullptr && E[0] == '.') ++E;
  RETURN(PLIV_append_replace_string_eng(N, const_cast<char*>(E), ".", 1, 0));
}

int PLIV_filexists(const char* f_name) {
  ENTRY("PLIV_filexists");
  // Tested without opening: opening a FIFO that has no writer would wait.
  if (f_name == nullptr) RETURN(0);
  RETURN(::access(f_name, R_OK) == 0 ? 1 : 0);
}

int PLIV_search_file(char** fname, const char* search_path) {
  ENTRY("PLIV_search_file");
  if (fname == nullptr || *fname == nullptr) RETURN(0);
  if (PLIV_filexists(*fname)) RETURN(1);
  if (search_path != nullptr) {
    std::vector<std::string> dirs;
    std::string sp = std::string(search_path) + " ";
    for (char& c : sp)
      if (c == ':') c = ' ';
    size_t p = 0;
    while ((p = sp.find_first_not_of(' ', p)) != std::string::npos) {
      size_t e = sp.find(' ', p);
      dirs.push_back(sp.substr(p, e - p));
      p = e;
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& d : dirs) {
        std::string cand = d;
        if (cand.back() != '/') cand += '/';
        cand += *fname;
        if (pass == 1) cand += ".gz";
        // a candidate beyond the path limit is not tried: a cut name
        // could find some other file
        if (cand.size() > size_t(kMaxCandidate)) continue;
        if (PLIV_filexists(cand.c_str())) {
          std::free(*fname);
          *fname = PLIV_copy_string(cand.c_str());
          RETURN(pass == 0 ? 1 : 2);
        }
      }
    }
    RETURN(0);
  }
  char* found = find_ornu_file(*fname, 0, nullptr);
  if (found != nullptr && found[0] != '\0') {
    char* c = PLIV_copy_string(found);
    std::free(*fname);
    *fname = c;
    RETURN(1);
  }
  RETURN(0);
}
