#include "analysis/lock_file_access.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The system's form of an access ACL (the "system.posix_acl_access"
// attribute): a version word, then entries of a tag, permissions and an id.
constexpr const char kAccessAcl[] = "system.posix_acl_access";
constexpr uint32_t kAclVersion = 2;
enum : uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
constexpr uint16_t kRead = 4, kWrite = 2;
constexpr uint32_t kNoId = 0xffffffffu;

struct AclEntry {
  uint16_t tag, perm;
  uint32_t id;
};

// The folder's access ACL; empty when it has none (or none can be read:
// then its mode says it all).
std::vector<AclEntry> read_acl(const std::string &dir) {
  std::vector<AclEntry> acl;
  const ssize_t n = getxattr(dir.c_str(), kAccessAcl, nullptr, 0);
  if (n < 4 + 8 || (n - 4) % 8 != 0) return acl;
  std::vector<unsigned char> raw(static_cast<size_t>(n));
  if (getxattr(dir.c_str(), kAccessAcl, raw.data(), raw.size()) != n) return acl;
  uint32_t version;
  std::memcpy(&version, raw.data(), 4);
  if (version != kAclVersion) return acl;
  for (size_t at = 4; at + 8 <= raw.size(); at += 8) {
    AclEntry e;
    std::memcpy(&e.tag, raw.data() + at, 2);
    std::memcpy(&e.perm, raw.data() + at + 2, 2);
    std::memcpy(&e.id, raw.data() + at + 4, 4);
    acl.push_back(e);
  }
  return acl;
}

}  // namespace

mode_t ORNU_lock_file_mode(mode_t folder_mode) {
  mode_t m = 0;
  if (folder_mode & S_IWUSR) m |= S_IRUSR | S_IWUSR;
  if (folder_mode & S_IWGRP) m |= S_IRGRP | S_IWGRP;
  if (folder_mode & S_IWOTH) m |= S_IROTH | S_IWOTH;
  return m;
}

bool ORNU_open_lock_file_to_writers(int fd, const std::string &dir, const struct stat &folder, std::string *why) {
  const std::vector<AclEntry> acl = read_acl(dir);
  if (acl.empty()) {
    // (the umask is for files that hold data: this one holds none)
    if (fchmod(fd, ORNU_lock_file_mode(folder.st_mode)) == 0) return true;
    *why = std::string("cannot give its lock file to the users who may write the folder: ") + strerror(errno);
    return false;
  }
  // What each entry lets do in the folder is limited by the folder's mask.
  uint16_t mask = kRead | kWrite | 1;
  for (const AclEntry &e : acl)
    if (e.tag == kMask) mask = e.perm;
  const auto rw_if_writes = [](uint16_t perm) { return static_cast<uint16_t>((perm & kWrite) ? kRead | kWrite : 0); };
  std::vector<AclEntry> lock;
  const uid_t me = geteuid();
  uint16_t other = 0;
  for (const AclEntry &e : acl) {
    switch (e.tag) {
      case kUserObj:  // the folder's owner
        if (folder.st_uid != me && (e.perm & kWrite)) lock.push_back({kUser, kRead | kWrite, folder.st_uid});
        break;
      case kUser:
        if (e.id != me && (e.perm & mask & kWrite)) lock.push_back({kUser, kRead | kWrite, e.id});
        break;
      case kGroupObj:  // the lock file has the folder's group
        lock.push_back({kGroupObj, rw_if_writes(e.perm & mask), kNoId});
        break;
      case kGroup:
        if (e.perm & mask & kWrite) lock.push_back({kGroup, kRead | kWrite, e.id});
        break;
      case kOther: other = rw_if_writes(e.perm); break;
      default: break;
    }
  }
  lock.push_back({kUserObj, kRead | kWrite, kNoId});
  lock.push_back({kMask, kRead | kWrite, kNoId});
  lock.push_back({kOther, other, kNoId});
  // The system takes the entries by tag, then id, each once.
  std::sort(lock.begin(), lock.end(),
            [](const AclEntry &a, const AclEntry &b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
  lock.erase(std::unique(lock.begin(), lock.end(),
                         [](const AclEntry &a, const AclEntry &b) { return a.tag == b.tag && a.id == b.id; }),
             lock.end());
  std::vector<unsigned char> raw(4 + 8 * lock.size());
  std::memcpy(raw.data(), &kAclVersion, 4);
  for (size_t i = 0; i < lock.size(); i++) {
    std::memcpy(raw.data() + 4 + 8 * i, &lock[i].tag, 2);
    std::memcpy(raw.data() + 6 + 8 * i, &lock[i].perm, 2);
    std::memcpy(raw.data() + 8 + 8 * i, &lock[i].id, 4);
  }
  if (fsetxattr(fd, kAccessAcl, raw.data(), raw.size(), 0) == 0) return true;
  *why = std::string("cannot give its lock file to the users the folder's ACL lets write it: ") + strerror(errno);
  return false;
}
