#include "viewer/keys/key_window.h"

#include "viewer/upcalls.h"

const PLIV_KeyWindowHooks &PLIV_key_window(void) { return PLIV_viewer_upcalls().keys; }

void PLIV_Key_PostRedisplay(PLIV_SurfaceViewer *sv) {
  if (PLIV_key_window().post_redisplay != nullptr) PLIV_key_window().post_redisplay(sv);
}

void PLIV_Key_RedisplayNow(PLIV_SurfaceViewer *sv) {
  if (PLIV_key_window().redisplay_now != nullptr) PLIV_key_window().redisplay_now(sv);
}

void PLIV_Key_Bell(PLIV_SurfaceViewer *sv) {
  if (PLIV_key_window().bell != nullptr) PLIV_key_window().bell(sv);
}

bool PLIV_Key_Prompt(PLIV_SurfaceViewer *sv, const PLIV_KeyPrompt &p) {
  return PLIV_key_window().prompt != nullptr && PLIV_key_window().prompt(sv, &p);
}
