// Creating a shared-memory stream over a segment that a crashed run left
// behind, and refusing one that a live partner holds.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <string>

#include "markup/ni_stream.h"

namespace {
std::string key_text(const char* what) { return std::string("reuse") + what + std::to_string(getpid()); }
}  // namespace

TEST(ShmReuse, StaleSegmentIsReplacedLiveOneIsNot) {
  // a segment of this user's with nobody attached: removed and made afresh
  const std::string stale = key_text("s");
  const int key = SHM_key_from_name(stale.c_str());
  const int old_id = shmget((key_t)key, 4096, 0600 | IPC_CREAT | IPC_EXCL);
  ASSERT_GE(old_id, 0);
  NI_shm_channel* ch = SHM_init(("shm:" + stale + ":1K").c_str(), "w");
  ASSERT_NE(ch, nullptr);
  EXPECT_NE(ch->id, old_id);
  struct shmid_ds ds;
  ASSERT_EQ(shmctl(ch->id, IPC_STAT, &ds), 0);
  EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
  EXPECT_EQ(ds.shm_segsz, 1024u + 1024u + 132u);
  SHM_close(ch);

  // a segment someone is attached to is never taken over
  const std::string live = key_text("l");
  const int lkey = SHM_key_from_name(live.c_str());
  const int lid = shmget((key_t)lkey, 4096, 0600 | IPC_CREAT | IPC_EXCL);
  ASSERT_GE(lid, 0);
  void* at = shmat(lid, nullptr, 0);
  ASSERT_NE(at, (void*)-1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SHM_init(("shm:" + live).c_str(), "w"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SHM_create"), std::string::npos);
  shmdt(at);
  shmctl(lid, IPC_RMID, nullptr);
}
