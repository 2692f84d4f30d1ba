/*
 * Works out the prefix, the view and the presence on disk of volume datasets from their names.
 * PLIV_OrnuPrefix packs the views it finds into a bit mask that PLIV_OrnuExistsView decodes, so
 * the two must agree on the bits. PLIV_OrnuView looks at the text of the name, and PLIV_OrnuExists
 * tests a single view.
 */
#include "surface/datasets/volume_dataset_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {
const char *const kViews[3] = {"+orig", "+acpc", "+tlrc"};

bool is_view(const char *v) {
  if (v == nullptr) return false;
  for (const char *k : kViews)
    if (std::strcmp(v, k) == 0) return true;
  return false;
}

// True when the header name of pn with its view replaced by vw is a file.
bool view_on_disk(const PLIV_PARSED_NAME *pn, const char *vw) {
  if (pn == nullptr || pn->HeadName == nullptr) return false;
  char *mod = PLIV_ModifyName(pn->HeadName, "view", vw, nullptr);
  if (mod == nullptr) return false;
  PLIV_PARSED_NAME *p2 = PLIV_ParseFname_eng(mod, nullptr, 1);
  std::free(mod);
  const bool on = (p2 != nullptr && p2->OnDisk == 1);
  PLIV_Free_Parsed_Name(p2);
  return on;
}
}  // namespace

// The caller frees the returned text, which is path and prefix without the view. With a non-null
// name, *exists is 0 after a failure; view is written only on success.
char *PLIV_OrnuPrefix(const char *name, char *view, const char *dir, int *exists) {
  static const char FuncName[] = {"PLIV_OrnuPrefix"};
  if (name == nullptr) return nullptr;
  if (exists != nullptr) *exists = 0;
  std::string full;
  if (dir != nullptr && dir[0] != '\0') {
    full = dir;
    if (full.back() != '/') full += '/';
    full += name;
  } else {
    full = name;
  }
  PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(full.c_str(), nullptr, 0);
  if (pn == nullptr) return nullptr;
  const char *vw = is_view(pn->View) ? pn->View : "";
  std::string pref = std::string(pn->Path ? pn->Path : "") + (pn->Prefix ? pn->Prefix : "");
  if (pn->HeadName == nullptr || !THD_filename_is_safe(pn->HeadName)) {
    char txt[255];
    std::snprintf(txt, sizeof txt, "%s not a proper dset name!\n", pn->HeadName ? pn->HeadName : "(null)");
    PLIV_SL_Err("%s", txt);
    PLIV_Free_Parsed_Name(pn);
    return nullptr;
  }
  if (exists != nullptr) {
    const int bits[3] = {1, 2, 4};
    // The bits add up: +orig and +tlrc on disk without +acpc give 1 + 4 = 5.
    for (int i = 0; i < 3; i++)
      if (view_on_disk(pn, kViews[i])) *exists |= bits[i];
  }
  // view needs room for 6 characters, five for a view such as "+orig" and one for the terminator.
  // vw may point into pn, so it is copied before pn is freed.
  if (view != nullptr) std::snprintf(view, 6, "%s", vw);
  PLIV_Free_Parsed_Name(pn);
  return strdup(pref.c_str());
}

// True means only that the arguments were usable; a name without a known view gives true and an
// empty view.
bool PLIV_OrnuView(const char *name, char *view) {
  if (name == nullptr || view == nullptr) return false;
  char *a = PLIV_Extension(name, ".HEAD", 1);
  char *b = PLIV_Extension(a, ".BRIK", 1);
  std::free(a);
  std::string s = b ? b : "";
  std::free(b);
  // A name ending in a bare dot, such as "brain+orig.", would otherwise not end in its view.
  if (!s.empty() && s.back() == '.') s.pop_back();
  view[0] = '\0';
  for (const char *k : kViews)
    if (PLIV_isExtension(s.c_str(), k)) {
      std::strcpy(view, k);
      break;
    }
  return true;
}

bool PLIV_OrnuExists(const char *name, const char *vw) {
  if (name == nullptr || vw == nullptr) return false;
  PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(name, nullptr, 0);
  if (pn == nullptr || pn->HeadName == nullptr) {
    PLIV_Free_Parsed_Name(pn);
    return false;
  }
  // The new name is built while pn still holds HeadName, and only then is pn freed.
  char *mod = PLIV_ModifyName(pn->HeadName, "view", vw, nullptr);
  PLIV_Free_Parsed_Name(pn);
  const bool ok = (mod != nullptr && PLIV_filexists(mod));
  std::free(mod);
  return ok;
}

bool PLIV_OrnuExistsView(int exists, const char *vw) {
  if (exists == 0 || vw == nullptr) return false;
  if (std::strcmp(vw, "+orig") == 0) return (exists & 1) != 0;
  if (std::strcmp(vw, "+acpc") == 0) return (exists & 2) != 0;
  if (std::strcmp(vw, "+tlrc") == 0) return (exists & 4) != 0;
  return false;
}
