// Keyboard commands and animation of the image-sequence viewer: the keys
// that move through the sequence and change the display, and the timer
// steps of the cycling and bouncing animations.
// clang-format off
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "tests/support/env_guard.h"
#include "tests/support/gui/private_display.h"

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"
#include "widgets/imseq/keyboard.h"
#include "widgets/imseq/tests/gui/viewer_support.h"
// clang-format on

namespace {

using namespace imseq_test;

// Every image the viewer moved to, in order, from its notices.
std::vector<int> g_moves;
void record_moves(KDX_imseq *, void *, KDX_imseq_notice *n) {
  if (n->code == ISQ_NOTE_NEW_IMAGE) g_moves.push_back(n->value);
}

TEST(ImseqKeys, KeysMoveThroughTheSequenceAndChangeTheDisplay) {
  ORNU_REQUIRE_DISPLAY();
  caller c(10);
  KDX_imseq *seq = open_shown(c);
  ASSERT_NE(seq, nullptr);
  struct step {
    int from;
    unsigned long key;
    int to;
  } steps[] = {{0, ',', 9}, {9, '.', 0}, {4, '<', 3}, {4, '>', 5}, {0, XK_Next, 9}, {9, XK_Prior, 0}, {3, XK_KP_Next, 2}};
  for (const step &s : steps) {
    ISQ_drive_int(seq, ISQ_DRIVE_SHOW_INDEX, s.from);
    ASSERT_EQ(seq->current_index, s.from);
    EXPECT_EQ(ISQ_handle_keypress(seq, s.key, 0), 1);
    EXPECT_EQ(seq->current_index, s.to) << "key " << s.key << " from " << s.from;
  }

  // Display keys, each from a given state.
  struct change {
    const char *what;
    unsigned long key;
    std::function<void(KDX_imseq *)> before;
    std::function<bool(KDX_imseq *)> after;
  } changes[] = {
      {"s steps 0.6 to 0.7", 's',
       [](KDX_imseq *q) {
         q->options.process_bits = 2;
         q->sharpen_factor = 0.6f;
       },
       [](KDX_imseq *q) { return std::abs(q->sharpen_factor - 0.7f) < 1e-6f; }},
      {"s wraps 0.9 to 0.1", 's', [](KDX_imseq *q) { q->sharpen_factor = 0.9f; },
       [](KDX_imseq *q) { return std::abs(q->sharpen_factor - 0.1f) < 1e-6f; }},
      {"s turns sharpening on", 's', [](KDX_imseq *q) { q->options.process_bits = 0; },
       [](KDX_imseq *q) { return q->options.process_bits == 2; }},
      {"m from clipped", 'm', [](KDX_imseq *q) { q->options.scaling_range = 4; },
       [](KDX_imseq *q) { return q->options.scaling_range == 1; }},
      {"m from min-max", 'm', [](KDX_imseq *) {}, [](KDX_imseq *q) { return q->options.scaling_range == 2; }},
      {"e clears flatten and edge", 'e', [](KDX_imseq *q) { q->options.process_bits = 1 | 4; },
       [](KDX_imseq *q) { return q->options.process_bits == 0; }},
      {"e sets edge", 'e', [](KDX_imseq *) {}, [](KDX_imseq *q) { return q->options.process_bits == 4; }},
      {"l mirrors", 'l', [](KDX_imseq *q) { q->options.flip_lr = 0; }, [](KDX_imseq *q) { return q->options.flip_lr == 1; }},
  };
  for (const change &ch : changes) {
    ch.before(seq);
    EXPECT_EQ(ISQ_handle_keypress(seq, ch.key, 0), 1) << ch.what;
    EXPECT_TRUE(ch.after(seq)) << ch.what;
  }
  seq->options.process_bits = 0;
  seq->options.flip_lr = 0;

  // The blend keys need a second image; '#' alternates the checkerboard
  // phases, '4' turns the wipe on and off.
  seq->mix_allowed = 0;
  ISQ_handle_keypress(seq, '#', 0);
  EXPECT_EQ(seq->mix_mode, 0);
  seq->mix_allowed = 1;
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    ISQ_handle_keypress(seq, '#', 0);
    modes.push_back(seq->mix_mode);
  }
  EXPECT_EQ(modes, (std::vector<int>{2, 1, 2}));
  ISQ_handle_keypress(seq, '3', 0);
  EXPECT_EQ(seq->mix_mode, 0);
  ISQ_handle_keypress(seq, '4', 0);
  EXPECT_EQ(seq->mix_mode, 3);
  EXPECT_FLOAT_EQ(seq->mix_fraction, 0.5f);
  ISQ_handle_keypress(seq, '4', 0);
  EXPECT_EQ(seq->mix_mode, 0);
  EXPECT_FLOAT_EQ(seq->mix_fraction, 0.0f);
  seq->mix_allowed = 0;

  // What is not a command: a character goes back to the caller (0), an
  // unknown keysym is consumed; '[' and ']' report a step and return 0.
  EXPECT_EQ(ISQ_handle_keypress(seq, 'x', 0), 0);
  EXPECT_EQ(ISQ_handle_keypress(seq, XK_F12, 0), 1);
  c.codes.clear();
  EXPECT_EQ(ISQ_handle_keypress(seq, ']', 0), 0);
  EXPECT_EQ(c.codes, std::vector<int>{ISQ_NOTE_STEP});
  // The display keys are refused while the display panel is open.
  seq->dialog = seq->form;
  seq->dialog_kind = 0;
  EXPECT_EQ(ISQ_handle_keypress(seq, 'l', 0), 0);
  EXPECT_EQ(seq->options.flip_lr, 0);
  seq->dialog = nullptr;
  seq->dialog_kind = -1;
  close_viewer(seq);
}

TEST(ImseqKeys, AnimationsCycleAndBounceThroughTheImages) {
  ORNU_REQUIRE_DISPLAY();
  // The step rule itself.
  struct rule {
    int func, step, n, total, next, step_after;
  } rules[] = {
      {ISQ_TIMER_CYCLE, 1, 2, 3, 0, 1},   {ISQ_TIMER_CYCLE, -1, 0, 3, 2, -1}, {ISQ_TIMER_BOUNCE, 1, 2, 3, 1, -1},
      {ISQ_TIMER_BOUNCE, -1, 0, 3, 1, 1}, {ISQ_TIMER_BOUNCE, 0, 1, 3, -1, 0}, {ISQ_TIMER_CYCLE, 1, 0, 1, -1, 1},
  };
  for (const rule &r : rules) {
    int step = r.step;
    EXPECT_EQ(ISQ_animation_next(r.func, &step, r.n, r.total), r.next) << r.func << " " << r.n;
    EXPECT_EQ(step, r.step_after);
  }

  EnvGuard env;
  env.set("ORNU_VIDEO_DELAY", nullptr);
  struct run {
    unsigned long key;
    int func, step;
    std::vector<int> shown;  // the images after the start, in order
  } runs[] = {
      {'r', ISQ_TIMER_BOUNCE, 1, {1, 2, 1, 0, 1, 2}},
      {'v', ISQ_TIMER_CYCLE, 1, {1, 2, 0, 1, 2, 0}},
      {'V', ISQ_TIMER_CYCLE, -1, {2, 1, 0, 2, 1, 0}},
  };
  for (const run &r : runs) {
    caller c(3);
    KDX_imseq *seq = open_shown(c);
    ASSERT_NE(seq, nullptr);
    ISQ_drive_int(seq, ISQ_DRIVE_SHOW_INDEX, 0);
    c.info.notify = record_moves;
    g_moves.clear();
    ISQ_handle_keypress(seq, r.key, 0);
    EXPECT_NE(seq->timer_id, 0u);
    EXPECT_EQ(seq->shown.timer_func, r.func);
    EXPECT_EQ(seq->shown.timer_step, r.step);
    EXPECT_EQ(seq->shown.timer_delay, 1);
    // Time-outs as well as X events are dispatched while waiting.
    toolkit &t = connection();
    auto dispatch = [&] {
      XSync(t.dpy, False);
      while (XtAppPending(t.app) != 0) XtAppProcessEvent(t.app, XtIMAll);
    };
    ASSERT_TRUE(ornu_test::wait_until([&] { return g_moves.size() >= r.shown.size(); }, 30000, t.dpy, dispatch));
    // The next key stops the animation.
    ISQ_handle_keypress(seq, 'x', 0);
    EXPECT_EQ(seq->timer_id, 0u);
    std::vector<int> seen(g_moves.begin(), g_moves.begin() + static_cast<long>(r.shown.size()));
    EXPECT_EQ(seen, r.shown) << "key " << static_cast<char>(r.key);
    close_viewer(seq);
  }
}

}  // namespace
