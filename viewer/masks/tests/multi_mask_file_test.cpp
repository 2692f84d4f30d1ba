// The multi-mask file: written by the controller, read by an independent
// reader of the markup text and loaded back with the same masks (every
// shape name the writer saves); the overwrite rule; nothing truncated when
// there is nothing to write; a part that cannot be made costs no live mask.
#include "viewer/masks/multi_mask_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "surface/formats/format_upcalls.h"
#include "surface/log/message_log.h"
#include "surface/objects/mask_object_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/oracle.h"
#include "viewer/masks/tests/mask_fixture.h"

namespace {

using masks_test::Masks;

// Reads the file with python's XML parser (the markup text is XML-like:
// one group element, one "Mask" element per mask): prints the group's
// attributes, then one line per mask: label|mtype|cen|hdim|init_col|varname.
const char kReader[] = R"(
import sys, re, xml.etree.ElementTree as ET
text = open(sys.argv[1]).read()
root = ET.fromstring(text)
assert root.tag == 'MaskObjects', root.tag
for k in ('MaskEval', 'UseMaskEval', 'TractLength', 'UseTractLength'):
    print('%s=%s' % (k, root.attrib.get(k, '<none>').strip()))
for m in root:
    assert m.tag == 'Mask', m.tag
    a = m.attrib
    num = lambda k: ','.join('%g' % float(x) for x in a[k].split())
    print('|'.join([a['label'], a['mtype'], num('cen'), num('hdim'), num('init_col'), a['varname']]))
)";

PLIV_MaskDO *add_mask(const char *shape_text, const char *label, const char *mtype) {
  char got[PLIV_MASK_TYPE_LENGTH] = {0};
  PLIV_MaskDO *m = PLIV_SymMaskDO(shape_text, got, label, 0);
  EXPECT_NE(m, nullptr) << shape_text;
  if (m == nullptr) return nullptr;
  PLIV_Set_MaskDO_Type(m, mtype);  // the name of the shape as the writer will save it
  EXPECT_TRUE(PLIV_AccessorizeMDO(m));
  EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, m, MASK_type, PLIV_LOCAL));
  return m;
}

std::string describe_masks() {
  std::ostringstream o;
  for (PLIV_MaskDO *m : PLIV_MasksInVector(nullptr, 0, false)) {
    o << m->Label << "|" << m->mtype << "|" << m->cen[0] << "," << m->cen[1] << "," << m->cen[2] << "|" << m->hdim[0]
      << "," << m->hdim[1] << "," << m->hdim[2] << "|" << m->varname << "\n";
  }
  return o.str();
}

int g_answer = 0, g_asked = 0;
struct AskScope {
  PLIV_FormatUpcallScope scope;
  AskScope() {
    scope.set(&PLIV_FormatUpcalls::ask_yes_no, [](const char *, int) {
      ++g_asked;
      return g_answer;
    });
  }
};

TEST_F(Masks, SavedFileReadsBackEveryShape) {
  ornu_test::TempDir dir;
  add_mask("box(1, 2, 3; 4, 5, 6)", "boxy", "box");
  add_mask("box(-1, 0, 7; 2, 2, 2)", "cubic", "cube");
  add_mask("sphere(10, 20, 30; 5, 5, 5)", "bally", "ball");
  add_mask("sphere(0, -5, 0; 3, 3, 3)", "round", "Sphere");
  sc->UseMaskEval = 1;
  sc->MaskLenMin = 10;
  sc->MaskLenMax = 80;
  sc->UseMaskLen = 1;
  const std::vector<PLIV_MaskDO *> before = PLIV_MasksInVector(nullptr, 0, false);
  ASSERT_EQ(before.size(), 4u);
  const std::string expr =
      std::string(before[0]->varname) + " AND (" + before[1]->varname + " OR " + before[2]->varname + ")";
  PLIV_MaskTable_SetCellText(eval_table(), 1, expr.c_str());
  ASSERT_TRUE(PLIV_InitMasksTable(sc));
  const std::string want_masks = describe_masks();

  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SaveMultiMasks_eng(dir.file("session").c_str()));
  testing::internal::GetCapturedStderr();
  const std::string path = dir.file("session.zarl.mo");
  if (std::getenv("MASKS_PEEK")) std::fputs(ornu_test::read_file(path).c_str(), stdout);
  const auto r = ornu_test::run_python(kReader, {path});
  ASSERT_TRUE(r.ok()) << r.err << ornu_test::read_file(path);
  std::string ev;
  ASSERT_TRUE(PLIV_DispExpr_To_EvalForms(expr, &ev, nullptr));
  std::ostringstream want;
  want << "MaskEval=" << ev << "\nUseMaskEval=1\nTractLength=10.000000 80.000000\nUseTractLength=1\n";
  for (PLIV_MaskDO *m : before) {
    char line[256];
    std::snprintf(line, sizeof line, "%s|%s|%g,%g,%g|%g,%g,%g|%g,%g,%g,%g|%s\n", m->Label, m->mtype, m->cen[0],
                  m->cen[1], m->cen[2], m->hdim[0], m->hdim[1], m->hdim[2], m->init_col[0], m->init_col[1],
                  m->init_col[2], m->init_col[3], m->varname);
    want << line;
  }
  EXPECT_EQ(r.out, want.str());

  // Loading replaces each saved mask by its copy: same masks, every shape.
  sc->UseMaskEval = 0;
  sc->MaskLenMin = sc->MaskLenMax = 0;
  PLIV_MaskTable_SetCellText(eval_table(), 1, "");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_LoadMultiMasks_eng(path.c_str(), true, false));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(describe_masks(), want_masks) << err;
  EXPECT_EQ(table()->N_Rows, 5);
  EXPECT_EQ(sc->UseMaskEval, 1);
  EXPECT_EQ(sc->MaskLenMin, 10.0f);
  EXPECT_EQ(sc->MaskLenMax, 80.0f);
  EXPECT_EQ(sc->UseMaskLen, 1);
  EXPECT_EQ(PLIV_GetMaskEvalExpr(), ev);
  // A second load replaces the copies of the first.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_LoadMultiMasks_eng(path.c_str(), true, false));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(describe_masks(), want_masks);
}

TEST_F(Masks, OverwriteAndNothingToWrite) {
  ornu_test::TempDir dir;
  AskScope ask;
  const std::string path = dir.write("old.zarl.mo", "precious\n");
  testing::internal::CaptureStderr();
  // No masks: the question is asked; declined, the file is kept; agreed,
  // the file is emptied and nothing else written.
  g_answer = 0;
  EXPECT_FALSE(PLIV_SaveMultiMasks_eng(path.c_str()));
  EXPECT_EQ(ornu_test::read_file(path), "precious\n");
  EXPECT_EQ(g_asked, 1);
  g_answer = 1;
  EXPECT_TRUE(PLIV_SaveMultiMasks_eng(path.c_str()));
  EXPECT_EQ(g_asked, 2);
  EXPECT_EQ(ornu_test::read_file(path), "");
  ASSERT_TRUE(ornu_test::write_file(path, "precious\n"));
  g_asked = 0;
  add_mask("box(0, 0, 0; 1, 1, 1)", "one", "box");
  g_answer = 0;
  EXPECT_FALSE(PLIV_SaveMultiMasks_eng(dir.file("old").c_str()));  // the extension is added
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(ornu_test::read_file(path), "precious\n");
  g_answer = 1;
  EXPECT_TRUE(PLIV_SaveMultiMasks_eng(path.c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No masks, nothing written"), std::string::npos);
  EXPECT_NE(err.find("user chose not to overwrite"), std::string::npos);
  EXPECT_NE(ornu_test::read_file(path).find("<MaskObjects"), std::string::npos);
}

// A file that cannot be opened for writing is reported as such, with its
// stream name; text lost while writing or at the close is a failed write,
// and nothing takes the name.
TEST_F(Masks, UnopenableAndUnwrittenFilesAreToldApart) {
  ornu_test::TempDir dir;
  AskScope ask;
  g_answer = 1;
  add_mask("box(0, 0, 0; 1, 1, 1)", "one", "box");
  const std::string nowhere = dir.file("missing") + "/masks.zarl.mo";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SaveMultiMasks_eng(nowhere.c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to open file:" + nowhere + " for writing"), std::string::npos) << err;
  EXPECT_EQ(err.find("Failed to write"), std::string::npos) << err;
  // (standard error would meet the size limit too: the message log says it)
  const std::string full = dir.file("full.zarl.mo");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ornu_test::under_file_size_limit(16, [&] { return PLIV_SaveMultiMasks_eng(full.c_str()); }));
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(PLIVg_CF != nullptr && PLIVg_CF->MessageList->tail != nullptr);
  const auto *last = static_cast<const PLIV_MessageData *>(PLIVg_CF->MessageList->tail->data);
  EXPECT_EQ(std::string(last->text), "Failed to write " + full);
  EXPECT_NE(access(full.c_str(), F_OK), 0) << "nothing renamed into place";
}

TEST_F(Masks, LoadRefusalsKeepLiveMasks) {
  ornu_test::TempDir dir;
  PLIV_MaskDO *live = add_mask("box(0, 0, 0; 1, 1, 1)", "live", "box");
  const std::string code = live->idcode_str;
  // A part naming the live mask whose shape cannot be made: the live mask stays.
  const std::string bad =
      dir.write("bad.zarl.mo", "<MaskObjects ni_form=\"ni_group\">\n<Mask ni_form=\"ni_group\" idcode_str=\"" + code +
                                   "\" label=\"broken\" mtype=\"cone\" cen=\" 0 0 0\" hdim=\" 1 1 1\" />\n"
                                   "</MaskObjects>\n");
  // A ball whose sphere cannot be built (its centre at 1e20) is refused.
  const std::string far = dir.write("far.zarl.mo",
                                    "<MaskObjects ni_form=\"ni_group\">\n<Mask ni_form=\"ni_group\" label=\"far\" "
                                    "mtype=\"ball\" cen=\" 1e20 0 0\" hdim=\" 1 1 1\" />\n</MaskObjects>\n");
  const std::string other = dir.write("other.zarl.mo", "<Something ni_form=\"ni_group\">\n</Something>\n");
  const std::string empty = dir.write("empty.zarl.mo", "<MaskObjects ni_form=\"ni_group\">\n</MaskObjects>\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_LoadMultiMasks_eng(bad.c_str(), true, false));
  EXPECT_EQ(labels(), std::vector<std::string>{"live"});
  EXPECT_TRUE(PLIV_LoadMultiMasks_eng(far.c_str(), true, false));
  EXPECT_EQ(labels(), std::vector<std::string>{"live"});
  EXPECT_TRUE(PLIV_LoadMultiMasks_eng(empty.c_str(), true, false));
  EXPECT_FALSE(PLIV_LoadMultiMasks_eng(other.c_str(), true, false));
  EXPECT_FALSE(PLIV_LoadMultiMasks_eng(dir.file("missing").c_str(), true, false));
  EXPECT_FALSE(PLIV_LoadMultiMasks_eng(nullptr, true, false));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to translate mask for Mask"), std::string::npos) << err;
  EXPECT_NE(err.find("cannot be built"), std::string::npos) << err;
  EXPECT_NE(err.find("Unexpected NI name of Something, wanted MaskObjects"), std::string::npos);
  EXPECT_NE(err.find("File not found"), std::string::npos);
  EXPECT_EQ(labels(), std::vector<std::string>{"live"});
}

// A file's tract-length numbers set the limits as read: both limits first
// go to 0, the first number is the minimum and the second the maximum (one
// number leaves the maximum 0); the switch follows "UseTractLength", 0 when
// absent.  Nothing is refused: the drawing applies the window only when
// min <= max.
TEST_F(Masks, FileLengthLimitsAreTakenAsRead) {
  ornu_test::TempDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char *limits, *use;
    float min, max;
    int use_len;
  } cases[] = {
      {" 10 80", " UseTractLength=\"1\"", 10, 80, 1}, {" 7", " UseTractLength=\"1\"", 7, 0, 1},
      {" 80 10", " UseTractLength=\"1\"", 80, 10, 1}, {" -5 2500", " UseTractLength=\"1\"", -5, 2500, 1},
      {" nan 80", " UseTractLength=\"1\"", nan, 80, 1}, {" 10 80 99", "", 10, 80, 0},
      {" abc", " UseTractLength=\"2\"", 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.limits);
    const std::string path =
        dir.write("len.zarl.mo", std::string("<MaskObjects ni_form=\"ni_group\" TractLength=\"") + c.limits + "\"" +
                                     c.use + ">\n<Mask ni_form=\"ni_group\" label=\"m\" mtype=\"box\" "
                                     "cen=\" 0 0 0\" hdim=\" 1 1 1\" />\n</MaskObjects>\n");
    sc->MaskLenMin = 3;
    sc->MaskLenMax = 30;
    sc->UseMaskLen = 1 - c.use_len;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_LoadMultiMasks_eng(path.c_str(), true, false));
    const std::string err = testing::internal::GetCapturedStderr();
    if (std::isnan(c.min)) {
      EXPECT_TRUE(std::isnan(sc->MaskLenMin)) << sc->MaskLenMin;
    } else {
      EXPECT_EQ(sc->MaskLenMin, c.min);
    }
    EXPECT_EQ(sc->MaskLenMax, c.max);
    EXPECT_EQ(sc->UseMaskLen, c.use_len);
    EXPECT_EQ(err.find("Tract length"), std::string::npos) << err;
    EXPECT_EQ(labels().back(), "m");
  }
}

}  // namespace
