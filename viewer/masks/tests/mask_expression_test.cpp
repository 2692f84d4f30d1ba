// The mask expression: translation into the evaluation and compact forms,
// its refusals, and the expression in force read from the controller.
#include "viewer/masks/mask_expression.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "viewer/masks/tests/mask_fixture.h"
#include "viewer/objects/mask_expressions.h"

namespace {

struct Case {
  const char *display;
  bool ok;
  const char *eval;
  const char *compact;
  const char *message;  // part of the error, or null
};

const Case kCases[] = {
    {"a AND b", true, "a & b", "a&b", nullptr},
    {"a*b + !c", true, "a & b | ! c", "a&b|!c", nullptr},
    {"(aORb)ANDc", true, "( a | b ) & c", "(a|b)&c", nullptr},
    {"aANDb", true, "a & b", "a&b", nullptr},
    {"and", true, "AND", "AND", nullptr},
    {" Or ", true, "OR", "OR", nullptr},
    {"", true, "", "", nullptr},
    {" \t ", true, "", "", nullptr},
    {"a\tOR\nb", true, "a | b", "a|b", nullptr},
    {"a AND", false, "a A N D", "aAND", "Character A (#2) in a A N D from aAND not allowed"},
    {"& a", false, "& a", "&a", "Encountered operator & before variable at char #0 in & a from &a"},
    {"a |", false, "a |", "a|", "Encountered operator | after last variable at char #2 in a | from a|"},
    {"a1", false, "a 1", "a1", "Character 1 (#2) in a 1 from a1 not allowed"},
    {"a & B", false, "a & B", "a&B", "Character B (#4)"},
    // lower case: letters, not a keyword, so letters side by side
    {"a and b", false, "a a n d b", "aandb", "an operand where an operator is expected"},
    // what the evaluator refuses is refused where it is typed
    {"a AND AND b", false, "a & & b", "a&&b", "a & & b from a&&b is not well formed: an operator where an operand"},
    {"a OR (b", false, "a | ( b", "a|(b", "is not well formed: a '(' that is not closed"},
    {"a) OR (b", false, "a ) | ( b", "a)|(b", "')' without its '('"},
    {"a !b", false, "a ! b", "a!b", "'!' after an operand"},
};

TEST(MaskExpression, TranslatesToBothForms) {
  for (const Case &c : kCases) {
    std::string ev, cp;
    testing::internal::CaptureStderr();
    const bool ok = PLIV_DispExpr_To_EvalForms(c.display, &ev, &cp);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok) << c.display;
    EXPECT_EQ(ev, c.eval) << c.display;
    EXPECT_EQ(cp, c.compact) << c.display;
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << c.display << ": " << err;
    }
    if (c.ok) {
      EXPECT_EQ(err, "") << c.display;
    }
    // The buffer form gives the same texts in the room it documents.
    const std::string d = c.display;
    std::string eb(std::max<size_t>(2 * d.size(), 4), '#'), cb(std::max<size_t>(d.size() + 1, 4), '#');
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_DispExpr_To_EvalExpr(c.display, eb.data(), cb.data()), c.ok);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(eb.c_str(), c.eval) << c.display;
    EXPECT_STREQ(cb.c_str(), c.compact) << c.display;
  }
  char out[8];
  EXPECT_FALSE(PLIV_DispExpr_To_EvalExpr(nullptr, out, nullptr));
  EXPECT_FALSE(PLIV_DispExpr_To_EvalExpr("a", nullptr, nullptr));
}

// Every evaluation form the translation accepts from balanced input is one
// the evaluator takes, and the truth-table printer reaches the translation.
TEST(MaskExpression, EvaluatorReadsTheEvaluationForm) {
  ASSERT_TRUE(PLIV_viewer_startup());
  std::string ev;
  ASSERT_TRUE(PLIV_DispExpr_To_EvalForms("(a OR b) AND !c", &ev, nullptr));
  EXPECT_TRUE(PLIV_bool_expr_is_well_formed(ev.c_str(), true));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_bool_eval_truth_table("(a OR b) AND !c", 0));
  EXPECT_FALSE(PLIV_bool_eval_truth_table("a AND", 0));
  testing::internal::GetCapturedStderr();
  PLIV_viewer_shutdown();
}

using masks_test::Masks;

TEST_F(Masks, ExpressionInForceFollowsTheSwitchAndTheCell) {
  PLIV_TABLE_FIELD *TF = eval_table();
  EXPECT_STREQ(PLIV_GetMaskEvalExpr(), "");  // no text yet
  TF->TextValues[1] = ::strdup("a AND b");
  EXPECT_STREQ(PLIV_GetMaskEvalExpr(), "");  // switch off: the cell is left alone
  EXPECT_STREQ(TF->TextValues[1], "a AND b");
  sc->UseMaskEval = 1;
  EXPECT_STREQ(PLIV_GetMaskEvalExpr(), "a & b");
  EXPECT_STREQ(TF->TextValues[1], "a&b");  // the cell shows the compact form
  // A long expression is cut to its first 127 characters, with a warning:
  // 120 letters give 239 characters, of which 64 letters are kept.
  std::string longer = "a";
  for (int i = 1; i < 120; ++i) longer += std::string(i % 2 ? "*" : "+") + static_cast<char>('a' + i % 26);
  PLIV_MaskTable_SetCellText(TF, 1, longer.c_str());
  std::string want;
  ASSERT_TRUE(PLIV_DispExpr_To_EvalForms(longer.substr(0, 127), &want, nullptr));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetMaskEvalExpr(), want);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cut to its first 127"), std::string::npos);
  EXPECT_EQ(want.size(), 253u);
  PLIV_MaskTable_SetCellText(TF, 1, "a |");
  testing::internal::CaptureStderr();
  EXPECT_STREQ(PLIV_GetMaskEvalExpr(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Parsing error encountered. Check command line"),
            std::string::npos);
  // Ten buffers in turn: eleven calls give ten distinct ones, then the first.
  PLIV_MaskTable_SetCellText(TF, 1, "a");
  std::set<const char *> seen;
  const char *first = PLIV_GetMaskEvalExpr();
  seen.insert(first);
  for (int i = 0; i < 9; ++i) seen.insert(PLIV_GetMaskEvalExpr());
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(PLIV_GetMaskEvalExpr(), first);
}

}  // namespace
