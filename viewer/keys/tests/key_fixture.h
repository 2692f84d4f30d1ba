// A viewer with one surface in focus, a recording engine (every command
// the keys queue is noted by name, in the order the engine runs it, and
// not carried out) and recording window routines (prompts, bells, redraws).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"
#include "viewer/engine/engine.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/viewer.h"

namespace keys_test {

using Handler = std::function<int(PLIV_SurfaceViewer *, const char *, const char *)>;

struct Recorded {
  std::string name;
  EngineData data;  // a copy of the record when it ran
};

inline std::vector<Recorded> g_ran;
inline int g_bells = 0;
inline int g_redraws = 0;
inline PLIV_KeyPrompt g_prompt{};
inline std::string g_prompt_label;
inline int g_prompts = 0;

// The message log's refresh is not a key's command; "SetClip" is also
// carried out, so that planes come into being.
inline PLIV_EngineHandler g_set_clip = nullptr;
inline PLIV_EngineStep record(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  if (ED->CommandCode == SE_UpdateLog) return PLIV_ENGINE_NEXT;
  g_ran.push_back({name, *ED});
  if (ED->CommandCode == SE_SetClip && g_set_clip != nullptr) return g_set_clip(list, el, ED, sv, name);
  return PLIV_ENGINE_NEXT;
}

class Keys : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    so = PLIV_Alloc_SurfObject_Struct(1);
    so->idcode_str = ::strdup("surf-1");
    so->Label = ::strdup("lh.pial");
    so->N_Node = 4;
    so->NodeDim = 3;
    so->NodeList = static_cast<float *>(std::malloc(12 * sizeof(float)));
    for (int i = 0; i < 12; ++i) so->NodeList[i] = static_cast<float>(i);
    so->Show = 1;
    for (int a = 0; a < 3; ++a) {
      so->MinDims[a] = -20.0f - a;
      so->MaxDims[a] = 30.0f + a;
    }
    so->aMinDims = -22;
    so->aMaxDims = 32;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, so, SO_type, PLIV_LOCAL));
    sv->Focus_DO_ID = PLIVg_N_DOv - 1;
    g_set_clip = PLIV_engine_handlers().by_code[SE_SetClip];
    handlers_.edit([](PLIV_EngineHandlers &h) {
      for (int code = 1; code < SE_BadCode; ++code) h.by_code[code] = record;
    });
    windows_.edit([](PLIV_KeyWindowHooks &u) {
      u = PLIV_KeyWindowHooks{};
      u.bell = [](PLIV_SurfaceViewer *) { ++g_bells; };
      u.post_redisplay = [](PLIV_SurfaceViewer *) { ++g_redraws; };
      u.prompt = [](PLIV_SurfaceViewer *, const PLIV_KeyPrompt *p) {
        g_prompt = *p;
        g_prompt_label = p->label;
        ++g_prompts;
        return PLIV_KEY_PROMPT_MADE;
      };
    });
    pointer_.set(&PLIV_PointerInputHooks::bell, [](PLIV_SurfaceViewer *) { ++g_bells; });
    PLIV_ClipPlane_ResetState();
    g_ran.clear();
    g_bells = g_redraws = g_prompts = 0;
    g_prompt = PLIV_KeyPrompt{};
    g_prompt_label.clear();
  }
  void TearDown() override {
    PLIV_ClipPlane_ResetState();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  // The names of the commands run since the last call.
  std::vector<std::string> ran() {
    std::vector<std::string> names;
    for (const Recorded &r : g_ran) names.push_back(r.name);
    g_ran.clear();
    return names;
  }
  // Answers the last prompt opened with text.
  void answer(const char *text) {
    ASSERT_NE(g_prompt.answer, nullptr);
    std::string t(text);
    g_prompt.answer(t.data(), g_prompt.data);
  }

  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_SurfaceObject *so = nullptr;

 private:
  PLIV_EngineHandlersScope handlers_;
  PLIV_KeyWindowHooksScope windows_;
  PLIV_PointerInputHooksScope pointer_;
};

}  // namespace keys_test
