/*
 * Keeps the count of holders that share one record. Making an inode leaves the count at 0;
 * PLIV_CreateInodeLink and PLIV_BreakInodeLink wrap the plain counting calls for a holder that
 * keeps the inode in a slot and stores there whatever they return.
 */
#include "viewer/objects/inode_links.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

PLIV_Inode *PLIV_CreateInode(void *data, const char *ID) {
  static const char FuncName[] = "PLIV_CreateInode";
  const char *id = ID != nullptr ? ID : "";
  // One place is kept for the ending zero, so 49 characters pass and 50 are refused. Cutting the
  // code instead would leave a text that PLIV_isInodeLink could not match with the full one.
  if (std::strlen(id) >= PLIV_INODE_IDCODE_LENGTH) {
    std::fprintf(stderr, "Error %s: identifier code of %zu characters is too long (at most %d).\n", FuncName,
                 std::strlen(id), PLIV_INODE_IDCODE_LENGTH - 1);
    return nullptr;
  }
  auto *in = static_cast<PLIV_Inode *>(std::calloc(1, sizeof(PLIV_Inode)));
  if (in == nullptr) {
    std::fprintf(stderr, "Error %s: failed to allocate for Inode.\n", FuncName);
    return nullptr;
  }
  in->data = data;
  std::snprintf(in->Parent_idcode, sizeof in->Parent_idcode, "%s", id);
  in->N_link = 0;
  return in;
}

int PLIV_AddLink(PLIV_Inode *IN) {
  static const char FuncName[] = "PLIV_AddLink";
  if (IN == nullptr) {
    std::fprintf(stderr, "Error %s: Inode is null.\n", FuncName);
    return 0;
  }
  return ++IN->N_link;
}

int PLIV_ReleaseLink(PLIV_Inode *IN) {
  static const char FuncName[] = "PLIV_ReleaseLink";
  if (IN == nullptr) {
    std::fprintf(stderr, "Warning %s: Inode is null. Returning -1.\n", FuncName);
    return -1;
  }
  // The count stops at 0, so a release too many gives -1 and is not taken for the 0 of the last
  // link.
  if (IN->N_link <= 0) return -1;
  return --IN->N_link;
}

bool PLIV_isInodeLink(const PLIV_Inode *IN, const char *HolderIDcode) {
  static const char FuncName[] = "PLIV_isInodeLink";
  if (IN == nullptr) {
    std::fprintf(stderr, "Warning %s: IN is null.\n", FuncName);
    return false;
  }
  return HolderIDcode != nullptr && std::strcmp(IN->Parent_idcode, HolderIDcode) == 0;
}

PLIV_Inode *PLIV_CreateInodeLink(PLIV_Inode *FromIN, PLIV_Inode *ToIN) {
  static const char FuncName[] = "PLIV_CreateInodeLink";
  if (FromIN != nullptr) {
    std::fprintf(stderr, "Error %s: FromIN Inode is not NULL. \n\tFromIN pointer is left undisturbed.\n", FuncName);
    return FromIN;
  }
  if (ToIN == nullptr) {
    std::fprintf(stderr, "Error %s: ToIN is NULL.\n\t Can't link to NULL, returning NULL.\n", FuncName);
    return nullptr;
  }
  if (PLIV_AddLink(ToIN) == 0) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddLink.\n", FuncName);
    return nullptr;
  }
  return ToIN;
}

PLIV_Inode *PLIV_BreakInodeLink(PLIV_Inode *IN, const char *HolderIDcode) {
  static const char FuncName[] = "PLIV_BreakInodeLink";
  if (IN == nullptr) {
    std::fprintf(stderr, "Warning %s: IN is null, nothing to do.\n", FuncName);
    return nullptr;
  }
  // The holder is checked before the count is touched, and IN comes back on a mismatch, so storing
  // the result leaves the slot as it was.
  if (!PLIV_isInodeLink(IN, HolderIDcode)) {
    std::fprintf(stderr, "Error %s: Inode IN is not a link. Nothing done.\n", FuncName);
    return IN;
  }
  if (PLIV_ReleaseLink(IN) < 0) {
    std::fprintf(stderr, "Error %s: IN has no links. Nothing done.\n", FuncName);
    return IN;
  }
  // Null says that a link went back, not that it was the last: to learn that, the caller keeps its
  // own copy of the pointer and looks for 0 in N_link.
  return nullptr;
}
