#include "analysis/lock_file_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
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

// An access ACL in the system's form; empty when there is none (or none
// can be read: then the mode says it all).
std::vector<AclEntry> parse_acl(const std::vector<unsigned char> &raw) {
  std::vector<AclEntry> acl;
  if (raw.size() < 4 + 8 || (raw.size() - 4) % 8 != 0) return acl;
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

std::vector<AclEntry> read_acl(const std::string &dir) {
  const ssize_t n = getxattr(dir.c_str(), kAccessAcl, nullptr, 0);
  if (n <= 0) return {};
  std::vector<unsigned char> raw(static_cast<size_t>(n));
  if (getxattr(dir.c_str(), kAccessAcl, raw.data(), raw.size()) != n) return {};
  return parse_acl(raw);
}

std::vector<AclEntry> read_acl(int fd) {
  const ssize_t n = fgetxattr(fd, kAccessAcl, nullptr, 0);
  if (n <= 0) return {};
  std::vector<unsigned char> raw(static_cast<size_t>(n));
  if (fgetxattr(fd, kAccessAcl, raw.data(), raw.size()) != n) return {};
  return parse_acl(raw);
}

// The ACL a mode stands for, without a mask.
std::vector<AclEntry> acl_of_mode(mode_t mode) {
  return {{kUserObj, static_cast<uint16_t>((mode >> 6) & 7), kNoId},
          {kGroupObj, static_cast<uint16_t>((mode >> 3) & 7), kNoId},
          {kOther, static_cast<uint16_t>(mode & 7), kNoId}};
}

// The users and groups a file lets read it, each as the tag of its kind
// (kUser, kGroup or kOther) and its id.
std::vector<std::pair<uint16_t, uint32_t>> readers(int fd) {
  std::vector<std::pair<uint16_t, uint32_t>> who;
  struct stat st;
  if (fstat(fd, &st) != 0) return who;
  std::vector<AclEntry> acl = read_acl(fd);
  if (acl.empty()) acl = acl_of_mode(st.st_mode);
  uint16_t mask = kRead | kWrite | 1;
  for (const AclEntry &e : acl)
    if (e.tag == kMask) mask = e.perm;
  for (const AclEntry &e : acl) {
    const bool masked = e.tag == kUser || e.tag == kGroup || e.tag == kGroupObj;
    if (!(e.perm & (masked ? mask : 0xffff) & kRead)) continue;
    switch (e.tag) {
      case kUserObj: who.emplace_back(kUser, st.st_uid); break;
      case kUser: who.emplace_back(kUser, e.id); break;
      case kGroupObj: who.emplace_back(kGroup, st.st_gid); break;
      case kGroup: who.emplace_back(kGroup, e.id); break;
      case kOther: who.emplace_back(kOther, kNoId); break;
      default: break;
    }
  }
  return who;
}

// Whether user uid is a member of group gid (false where that cannot be
// told: a user the system does not name).
bool in_group(uid_t uid, gid_t gid) {
  std::vector<char> buf(16384);
  struct passwd pw, *found = nullptr;
  if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return false;
  if (pw.pw_gid == gid) return true;
  int n = 64;
  std::vector<gid_t> groups((size_t)n);
  if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) < 0) {
    groups.resize((size_t)n);
    if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) < 0) return false;
  }
  return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

}  // namespace

mode_t ORNU_lock_file_mode(mode_t folder_mode) {
  mode_t m = 0;
  if (folder_mode & S_IWUSR) m |= S_IRUSR | S_IWUSR;
  if (folder_mode & S_IWGRP) m |= S_IRGRP | S_IWGRP;
  if (folder_mode & S_IWOTH) m |= S_IROTH | S_IWOTH;
  return m;
}

bool ORNU_open_lock_file_to_writers(int fd, const std::string &dir, const struct stat &folder, std::string *why,
                                    bool *was_shut) {
  const auto before = readers(fd);
  // A member of the folder's group may give the file that group; a user
  // outside it may not, and gives the group an entry of its own instead.
  struct stat st;
  const bool folder_group = fstat(fd, &st) == 0 &&
                            (st.st_gid == folder.st_gid || fchown(fd, (uid_t)-1, folder.st_gid) == 0);
  std::vector<AclEntry> acl = read_acl(dir);
  const bool folder_acl = !acl.empty();
  if (!folder_acl) acl = acl_of_mode(folder.st_mode);
  // What each entry lets do in the folder is limited by the folder's mask.
  uint16_t mask = kRead | kWrite | 1;
  for (const AclEntry &e : acl)
    if (e.tag == kMask) mask = e.perm;
  const auto rw_if_writes = [](uint16_t perm) { return static_cast<uint16_t>((perm & kWrite) ? kRead | kWrite : 0); };
  bool group_writes = false;
  for (const AclEntry &e : acl)
    if (e.tag == kGroupObj) group_writes = (e.perm & mask & kWrite) != 0;
  std::vector<AclEntry> lock;
  const uid_t me = geteuid();
  for (const AclEntry &e : acl) {
    switch (e.tag) {
      case kUserObj:  // the folder's owner (the superuser, or a member of the group that may write, needs none)
        if (folder.st_uid != me && folder.st_uid != 0 && (e.perm & kWrite) &&
            !(group_writes && in_group(folder.st_uid, folder.st_gid)))
          lock.push_back({kUser, kRead | kWrite, folder.st_uid});
        break;
      case kUser:
        if (e.id != me && (e.perm & mask & kWrite)) lock.push_back({kUser, kRead | kWrite, e.id});
        break;
      case kGroupObj:  // the folder's group
        if (folder_group) {
          lock.push_back({kGroupObj, rw_if_writes(e.perm & mask), kNoId});
        } else {
          lock.push_back({kGroupObj, 0, kNoId});
          if (e.perm & mask & kWrite) lock.push_back({kGroup, kRead | kWrite, folder.st_gid});
        }
        break;
      case kGroup:
        if (e.perm & mask & kWrite) lock.push_back({kGroup, kRead | kWrite, e.id});
        break;
      case kOther: lock.push_back({kOther, rw_if_writes(e.perm), kNoId}); break;
      default: break;
    }
  }
  lock.push_back({kUserObj, kRead | kWrite, kNoId});
  // Where every user may open it, no one needs an entry of their own.
  if (std::any_of(lock.begin(), lock.end(), [](const AclEntry &e) { return e.tag == kOther && e.perm != 0; }))
    lock.erase(std::remove_if(lock.begin(), lock.end(), [](const AclEntry &e) { return e.tag == kUser || e.tag == kGroup; }),
               lock.end());
  const bool named = std::any_of(lock.begin(), lock.end(), [](const AclEntry &e) { return e.tag == kUser || e.tag == kGroup; });
  bool done;
  if (!named && !folder_acl) {
    // the mode says it all (the umask is for files that hold data: this
    // one holds none); an ACL the file had is dropped
    uint16_t g = 0, o = 0;
    for (const AclEntry &e : lock) {
      if (e.tag == kGroupObj) g = e.perm;
      if (e.tag == kOther) o = e.perm;
    }
    (void)fremovexattr(fd, kAccessAcl);
    done = fchmod(fd, static_cast<mode_t>(S_IRUSR | S_IWUSR | (g << 3) | o)) == 0;
    if (!done) *why = std::string("cannot give its lock file to the users who may write the folder: ") + strerror(errno);
  } else {
    lock.push_back({kMask, kRead | kWrite, kNoId});
    // The system takes the entries by tag, then id, each once.
    std::sort(lock.begin(), lock.end(),
              [](const AclEntry &a, const AclEntry &b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    std::vector<AclEntry> once;
    for (const AclEntry &e : lock) {
      if (!once.empty() && once.back().tag == e.tag && once.back().id == e.id)
        once.back().perm |= e.perm;
      else
        once.push_back(e);
    }
    std::vector<unsigned char> raw(4 + 8 * once.size());
    std::memcpy(raw.data(), &kAclVersion, 4);
    for (size_t i = 0; i < once.size(); i++) {
      std::memcpy(raw.data() + 4 + 8 * i, &once[i].tag, 2);
      std::memcpy(raw.data() + 6 + 8 * i, &once[i].perm, 2);
      std::memcpy(raw.data() + 8 + 8 * i, &once[i].id, 4);
    }
    done = fsetxattr(fd, kAccessAcl, raw.data(), raw.size(), 0) == 0;
    if (!done) *why = std::string("cannot give its lock file to the users the folder's ACL lets write it: ") + strerror(errno);
  }
  if (was_shut != nullptr) {
    const auto after = readers(fd);
    const std::pair<uint16_t, uint32_t> everyone{kOther, kNoId};
    const auto had = [&](const std::pair<uint16_t, uint32_t> &k) {
      return std::find(before.begin(), before.end(), k) != before.end() ||
             std::find(before.begin(), before.end(), everyone) != before.end();
    };
    *was_shut = !std::all_of(after.begin(), after.end(), had);
  }
  return done;
}
