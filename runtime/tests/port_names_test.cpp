// The named port table: default numbers, offsets and blocs, environment
// overrides, lookups by name and number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "runtime/port_names.h"
#include "runtime/port_offset.h"

namespace {
// The names stand in table order. With an offset or bloc in use, a port is the base plus its
// position here: ORNU_PLUGOUT_TCP_0 is at position 9, PLUGOUT_DRIVE_PORT at 16 and the last name
// at 23.
const char *kNames[] = {"ORNU_PLIV_ZARL",       "ORNU_DEFAULT_LISTEN_ZARL", "ORNU_Gavelon_ZARL",
                        "PLIV_DEFAULT_LISTEN_ZARL", "PLIV_Gavelon_ZARL",    "MATLAB_PLIV_ZARL",
                        "PLIV_GEOMCOMP_ZARL",   "PLIV_BRAINWRAP_ZARL",      "PLIV_PELVANE_ZARL",
                        "ORNU_PLUGOUT_TCP_0",   "ORNU_PLUGOUT_TCP_1",       "ORNU_PLUGOUT_TCP_2",
                        "ORNU_PLUGOUT_TCP_3",   "ORNU_PLUGOUT_TCP_4",       "ORNU_TCP_PORT",
                        "ORNU_CONTROL_PORT",    "PLUGOUT_DRIVE_PORT",       "PLUGOUT_GRAPH_PORT",
                        "PLUGOUT_IJK_PORT",     "PLUGOUT_SURF_PORT",        "PLUGOUT_TT_PORT",
                        "PLUGOUT_TTA_PORT",     "PLIV_RUREV_PLIV_ZARL",     "PLIV_VIMBO_TRACT_ZARL"};

// Each test starts from no offset and no overrides.
class PortRegistry : public ::testing::Test {
 protected:
  // The variables must be cleared first and the table dropped last, because the table is rebuilt
  // from the environment and the offset. Otherwise a leftover override would be picked up again.
  void SetUp() override {
    for (const char *v : {"ORNU_PORT_OFFSET", "ORNU_PORT_BLOC", "ORNU_PLUGOUT_TCP_BASE", "PLIV_ORNU_TCP_PORT"})
      unsetenv(v);
    set_port_offset(0);
    reset_ports_list();
  }
  // Clears up in the same way afterwards, so that tests outside this fixture do not inherit an
  // offset or an override either.
  void TearDown() override { SetUp(); }
};
}  // namespace

TEST_F(PortRegistry, DefaultTableIsDistinctAndStable) {
  EXPECT_EQ(init_ports_list(), 24);
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 53211);
  EXPECT_EQ(port_number_by_name("ORNU_TCP_PORT"), 7960);
  EXPECT_EQ(port_number_by_name("PLUGOUT_DRIVE_PORT"), 8099);
  EXPECT_EQ(port_number_by_name("PLIV_VIMBO_TRACT_ZARL"), 53234);
  // -1 means that no bloc is in use, since 0 is a valid bloc.
  EXPECT_EQ(get_port_bloc(), -1);
  std::set<int> ports;
  for (const char *n : kNames) {
    int p = port_number_by_name(n);
    // 0 is the answer for an unknown name, so a real port must be above it.
    EXPECT_GT(p, 0) << n;
    ports.insert(p);
    EXPECT_STREQ(port_name_by_number(p, 1), n);
    EXPECT_EQ(port_number_by_name(n), p) << "a second lookup gives the same port";
  }
  // A set drops duplicates, so 24 entries prove that no two names share a port. Looking up a name
  // by number depends on that.
  EXPECT_EQ(ports.size(), 24u);
  EXPECT_STREQ(port_name_by_number(0, 1), "ZERO");
  // An unknown number gives a sentence instead of null, so a caller cannot detect the failure by
  // testing the pointer.
  EXPECT_STREQ(port_name_by_number(12345, 1), "Port numbered 12345 not in standard list of 24 ports.\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(port_number_by_name("NO_SUCH_PORT"), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Port NO_SUCH_PORT not found in list of 24 ports."),
            std::string::npos);
}

TEST_F(PortRegistry, BlocsAndOffsetsRenumberEveryPort) {
  // A bloc starts at 1024 plus 24 ports for each bloc number: 1024 + 1 * 24 = 1048. The last port
  // of this bloc is 1048 + 23 = 1071.
  ASSERT_EQ(set_port_bloc(1), 1048);
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 1048);
  EXPECT_EQ(port_number_by_name("ORNU_PLUGOUT_TCP_0"), 1057);
  EXPECT_EQ(port_number_by_name("PLUGOUT_TTA_PORT"), 1069);
  EXPECT_EQ(port_number_by_name("PLIV_VIMBO_TRACT_ZARL"), 1071);
  EXPECT_EQ(get_port_bloc(), 1);
  EXPECT_EQ(max_port_bloc(), 2686);
  // The highest bloc: 1024 + 2686 * 24 = 65488. The next one would start at 65512, above the
  // offset limit of 65500, and is refused with 0.
  EXPECT_EQ(set_port_bloc(2686), 65488);
  testing::internal::CaptureStderr();
  EXPECT_EQ(set_port_bloc(2687), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("2687"), std::string::npos);
}

TEST_F(PortRegistry, EnvironmentOffsetAndOverridesAreHonoured) {
  setenv("ORNU_PORT_OFFSET", "2000", 1);
  set_port_offset(-1);  // read the environment again
  EXPECT_EQ(get_port_offset(), 2000);
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 2000);
  // The offset replaces the default numbers instead of being added to them: 2000 plus position 16,
  // not 8099 plus 2000.
  EXPECT_EQ(port_number_by_name("PLUGOUT_DRIVE_PORT"), 2016);
  // with an offset a viewer-port override other than the default is refused
  setenv("PLIV_ORNU_TCP_PORT", "6000", 1);
  // The table built by the lookups above is still in use, so it must be dropped before a changed
  // variable takes effect.
  reset_ports_list();
  testing::internal::CaptureStderr();
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 2000);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("superseded"), std::string::npos);

  unsetenv("ORNU_PORT_OFFSET");
  // Setting the offset also renews the table: the next lookup gives 6000 instead of the earlier
  // 2000 without a separate reset.
  set_port_offset(0);
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 6000);  // no offset: the override holds
  unsetenv("PLIV_ORNU_TCP_PORT");
  setenv("ORNU_PLUGOUT_TCP_BASE", "9000", 1);
  reset_ports_list();
  testing::internal::CaptureStderr();
  EXPECT_EQ(port_number_by_name("ORNU_PLUGOUT_TCP_0"), 9000);
  // The base moves the run of ports that begins with ORNU_PLUGOUT_TCP_0. The control port is six
  // places further on, 9000 + 6, while PLUGOUT_DRIVE_PORT lies outside the run and keeps 8099.
  EXPECT_EQ(port_number_by_name("ORNU_CONTROL_PORT"), 9006);
  EXPECT_EQ(port_number_by_name("PLUGOUT_DRIVE_PORT"), 8099);
  setenv("ORNU_PLUGOUT_TCP_BASE", "70000", 1);
  reset_ports_list();
  // 70000 is no valid port number, so the default base 7955 is used again and the value is
  // reported.
  EXPECT_EQ(port_number_by_name("ORNU_PLUGOUT_TCP_0"), 7955);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bad ORNU_PLUGOUT_TCP_BASE 70000"), std::string::npos);
}

// The environment's bloc and offset: a refused bloc leaves no offset (the
// table starts at 53211) and is reported once; a negative bloc falls
// through to the offset; an offset below 1024 means none, silently.
TEST_F(PortRegistry, EnvironmentBlocAndOffsetRules) {
  setenv("ORNU_PORT_BLOC", "9999", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(set_port_offset(-1), 0);
  EXPECT_EQ(get_port_offset(), 0);
  EXPECT_EQ(port_number_by_name("ORNU_PLIV_ZARL"), 53211);
  EXPECT_EQ(get_port_bloc(), -1);
  std::string err = testing::internal::GetCapturedStderr();
  const std::string bloc_error = "Port bloc 9999 is not an integer between 0 and 2686";
  ASSERT_NE(err.find(bloc_error), std::string::npos) << err;
  // The second search starts one character after the first match, so finding nothing shows that
  // the lookups after the refusal did not repeat the message.
  EXPECT_EQ(err.find(bloc_error, err.find(bloc_error) + 1), std::string::npos) << "reported once: " << err;

  setenv("ORNU_PORT_BLOC", "-3", 1);
  setenv("ORNU_PORT_OFFSET", "3000", 1);
  // The negative bloc is ignored and the offset variable decides.
  EXPECT_EQ(set_port_offset(-1), 3000);
  setenv("ORNU_PORT_BLOC", "2", 1);
  // Bloc 2 starts at 1024 + 2 * 24 = 1072, although the offset variable still holds 3000.
  EXPECT_EQ(set_port_offset(-1), 1072) << "a bloc of 0 or more wins over the offset";
  unsetenv("ORNU_PORT_BLOC");
  // Too small, negative and not a number: from the environment these are dropped without a
  // message, whereas the same function given 1023 directly reports it.
  for (const char *low : {"500", "-7", "junk"}) {
    setenv("ORNU_PORT_OFFSET", low, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_port_offset(-1), 0) << low;
    EXPECT_EQ(get_port_offset(), 0) << low;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << low;
  }
  setenv("ORNU_PORT_OFFSET", "70000", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(set_port_offset(-1), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("User -np, or ORNU_PORT_OFFSET environment variable\nOutside of range 1024..65500. Have 70000"),
            std::string::npos)
      << err;
  EXPECT_EQ(get_port_offset(), 0);
}

TEST_F(PortRegistry, OffsetRangeAndNegativeBloc) {
  // Both ends of the range are allowed, and the loop below tries the nearest value outside each
  // end.
  EXPECT_EQ(set_port_offset(1024), 1024);
  EXPECT_EQ(set_port_offset(65500), 65500);
  for (int bad : {1023, 65501}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_port_offset(bad), 0) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Have " + std::to_string(bad)), std::string::npos);
    // A refused offset does not keep the previous one: 65500 was in force before the first bad
    // value and is gone after it.
    EXPECT_EQ(get_port_offset(), 0);
  }
  // a negative bloc passes the bloc test and is refused as an offset
  testing::internal::CaptureStderr();
  // 1024 - 24 = 1000 lies below the lowest offset, so the message speaks of the offset 1000 and
  // not of a bloc.
  EXPECT_EQ(set_port_bloc(-1), 0);
  // This number times 24 does not fit a 32-bit int, and the call must still answer 0.
  EXPECT_EQ(set_port_bloc(-2147483647), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Outside of range 1024..65500. Have 1000"), std::string::npos) << err;
  EXPECT_EQ(err.find("Port bloc"), std::string::npos) << err;
}

TEST(PortHelp, DocumentsEveryPortOption) {
  const std::string h = port_options_help();
  size_t at = 0;
  for (const char *item : {"-np PORT_OFFSET", "about\n", "-npq PORT_OFFSET", "-npb PORT_OFFSET_BLOC", "2000",
                           "ORNU_PORT_OFFSET", "-max_port_bloc:", "-max_port_bloc_quiet", "-num_assigned_ports:",
                           "-num_assigned_ports_quiet", "-npb 0", "-npb 1", "-npb 2", "title bar"}) {
    // Each search starts where the last item was found, so the items must appear in the help in
    // this order.
    const size_t p = h.find(item, at);
    // Stops the test at once, because a failed search would otherwise become the starting point of
    // the next one.
    ASSERT_NE(p, std::string::npos) << item;
    at = p;
  }
}

TEST(PifText, KeptUntilReplacedOrCleared) {
  EXPECT_EQ(set_pif_string("viewer one"), 1);
  ASSERT_NE(get_pif_string(), nullptr);
  EXPECT_STREQ(get_pif_string(), "viewer one");
  // Empty text is stored as such and read back as "", while null clears the text and is read back
  // as null. Both calls report success.
  EXPECT_EQ(set_pif_string(""), 1);
  EXPECT_STREQ(get_pif_string(), "");
  EXPECT_EQ(set_pif_string(nullptr), 1);
  EXPECT_EQ(get_pif_string(), nullptr);
}
