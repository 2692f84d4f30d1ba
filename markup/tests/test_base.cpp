// Leaf services: strings, entity quoting, list texts, base64, clock,
// digests and identifier codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_base.h"
#include "test_util.h"

using markup_test::run_python;

namespace {
// Takes over a text released through NI_free. The copy is made first, since the characters are
// gone after the free. A null becomes "(null)", so a failed call shows as a mismatch instead of a
// crash.
std::string take(char *s) {
  std::string r = s ? s : "(null)";
  NI_free(s);
  return r;
}
// Same as take, for texts that are released with plain free: the base64, digest and identifier
// results. Pick the helper by how the text was allocated.
std::string take_malloc(char *s) {
  std::string r = s ? s : "(null)";
  free(s);
  return r;
}
// Consumes the array: the strings are copied out, then the array is deleted. A null array and one
// of zero entries both come back as an empty vector, so a test that must tell them apart checks
// the pointer itself.
std::vector<std::string> tokens(NI_str_array *sar) {
  std::vector<std::string> v;
  if (sar)
    for (int i = 0; i < sar->num; i++) v.push_back(sar->str[i]);
  NI_delete_str_array(sar);
  return v;
}
std::vector<float> floats(NI_float_array *far) {
  std::vector<float> v;
  if (far) v.assign(far->ar, far->ar + far->num);
  NI_delete_float_array(far);
  return v;
}
std::vector<int> ints(NI_int_array *iar) {
  std::vector<int> v;
  if (iar) v.assign(iar->ar, iar->ar + iar->num);
  NI_delete_int_array(iar);
  return v;
}
}  // namespace

TEST(MarkupStrings, CopiesAndNames) {
  char d[8];
  // The size counts the ending null: size 4 leaves room for three characters, so "abcdef" becomes
  // "abc". Size 0 has no room even for the null and returns a null pointer.
  EXPECT_STREQ(NI_strncpy(d, "abcdef", 4), "abc");
  EXPECT_STREQ(NI_strncpy(d, nullptr, 4), "");
  EXPECT_EQ(NI_strncpy(d, "abc", 0), nullptr);
  EXPECT_EQ(NI_strlen(nullptr), 0);
  EXPECT_EQ(take(NI_strdup_len("abcdef", 3)), "abc");
  EXPECT_EQ(NI_strdup_len("abc", -1), nullptr);
  EXPECT_EQ(NI_is_name("a1-._:"), 1);
  EXPECT_EQ(NI_is_name("1a"), 0);
  EXPECT_EQ(NI_is_name("a b"), 0);
  EXPECT_EQ(NI_is_name(""), 0);
  // The null entry at index 0 is stepped over but still counted, so "y" is found at 2.
  char *arr[] = {nullptr, (char *)"x", (char *)"y"};
  EXPECT_EQ(string_index("y", 3, arr), 2);
  EXPECT_EQ(string_index("z", 3, arr), -1);
  // The second argument is the number of parent directories kept: 0 gives "c", 1 gives "b/c".
  // Asking for more than the path has returns the whole path.
  EXPECT_STREQ(NI_path_tail("/a/b/c", 0), "c");
  EXPECT_STREQ(NI_path_tail("/a/b/c", 1), "b/c");
  EXPECT_STREQ(NI_path_tail("c", 3), "c");
}

TEST(MarkupStrings, EntityQuotingRoundTrip) {
  std::string q = take(quote_string("a\"b&c\n<d>'e\r"));
  EXPECT_EQ(q, "\"a&quot;b&amp;c&#x0a;&lt;d&gt;&apos;e&#x0d;\"");
  // unescape_inplace works on the bare contents, so the outer quotes are cut off first. It edits
  // its argument, hence the writable, null-ended copy.
  std::string inner = q.substr(1, q.size() - 2);
  std::vector<char> buf(inner.begin(), inner.end());
  buf.push_back('\0');
  EXPECT_GT(unescape_inplace(buf.data()), 0);
  EXPECT_STREQ(buf.data(), "a\"b&c\n<d>'e\r");
  // A raw CR LF pair collapses to one LF, which is why quote_string writes a CR as &#x0d;. Decimal
  // 65 gives A, hex 42 gives B, and "&zz" is no entity and stays as it is.
  char crlf[] = "x\r\ny&#65;&#x42;&zz";
  unescape_inplace(crlf);
  EXPECT_STREQ(crlf, "x\nyAB&zz");
  EXPECT_EQ(take(quote_string(nullptr)), "\"\"");
  // The list is joined first and quoted as one text: a single outer pair of quotes, with the quote
  // inside an item turned into an entity.
  char *list[] = {(char *)"a", (char *)"\"b", (char *)"c"};
  EXPECT_EQ(take(quote_string_list(3, list, ',')), "\"a,&quot;b,c\"");
  float fv[] = {1.5f, 0.1f};
  EXPECT_EQ(take(quote_float_list(2, fv, ',')), "\"1.5,0.1\"");
}

TEST(MarkupStrings, FindStringTokens) {
  const char *t = "  <name a='x y'>";
  NI_intpair p = find_string(0, (int)strlen(t), t);
  // The pair is a half-open range: "name" gives i=3 and j=7, so j - i is the length. The next scan
  // starts at j. For a quoted value the range leaves the quotes out.
  EXPECT_EQ(std::string(t + p.i, p.j - p.i), "name");
  p = find_string(p.j, (int)strlen(t), t);
  EXPECT_EQ(std::string(t + p.i, p.j - p.i), "a");
  p = find_string(p.j, (int)strlen(t), t);
  EXPECT_EQ(std::string(t + p.i, p.j - p.i), "x y");
  EXPECT_EQ(find_string(0, 1, "ab").i, -1);
  // With debugging on, each scan says where it starts.
  FILE *dbg = tmpfile();
  ASSERT_NE(dbg, nullptr);
  NI_set_debug_file(dbg);
  find_string(2, (int)strlen(t), t);
  // The debug file is a library-wide setting. It must be reset before fclose, or later scans would
  // write to a closed file.
  NI_set_debug_file(nullptr);
  rewind(dbg);
  char line[128] = "";
  ASSERT_NE(fgets(line, sizeof line, dbg), nullptr);
  fclose(dbg);
  EXPECT_STREQ(line, "  ENTER find_string: nst=2 nch=16\n");
}

TEST(MarkupLists, StringLists) {
  // Blanks round an item are trimmed and empty items are dropped, so " a, b ,,c" gives three. The
  // sepsonly form strips leading blanks only, which leaves "b " with its trailing one.
  EXPECT_EQ(tokens(NI_decode_string_list(" a, b ,,c", nullptr)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(tokens(NI_decode_string_list_sepsonly(" a, b ,,c", nullptr)),
            (std::vector<std::string>{"a", "b ", "c"}));
  // Compared directly because tokens() would turn both null and an empty array into the same
  // vector.
  EXPECT_EQ(NI_decode_string_list("", nullptr), nullptr);
  NI_str_array *sar = NI_decode_string_list("x y z", " ");
  EXPECT_EQ(NI_str_array_find("z", sar), 2);
  EXPECT_EQ(NI_str_array_find("Z", sar), -1);
  EXPECT_EQ(NI_str_array_find("", sar), -1);
  NI_delete_str_array(sar);
}

TEST(MarkupLists, NumberLists) {
  EXPECT_EQ(floats(NI_decode_float_list("2@1.5,0/1/3", nullptr)), (std::vector<float>{1.5f, 1.5f, 0, 0.5f, 1}));
  EXPECT_EQ(floats(NI_decode_float_list("2@1.5,0/1/3", ",/")), (std::vector<float>{1.5f, 1.5f, 0, 1, 3}));
  // A range may run downwards: 5..3 gives 5, 4, 3.
  EXPECT_EQ(ints(NI_decode_int_list("5..3,2@7", nullptr)), (std::vector<int>{5, 4, 3, 7, 7}));
  EXPECT_EQ(ints(NI_scan_int_list("64,64x32")), (std::vector<int>{64, 64, 32}));
  EXPECT_EQ(NI_scan_int_list("abc"), nullptr);
  float fvals[] = {1, 1, 1, 2.5f, 3};
  NI_float_array fa = {5, fvals};
  EXPECT_EQ(take(NI_encode_float_list(&fa, ",")), "3@1,2.5,3");
  // Equal values become a run (5,5,5 to 3@5) and consecutive ones a range (7 to 10). The pair
  // 12,13 is written out singly.
  int ivals[] = {5, 5, 5, 7, 8, 9, 10, 12, 13, 20};
  NI_int_array ia = {10, ivals};
  EXPECT_EQ(take(NI_encode_int_list(&ia, ",")), "3@5,7..10,12,13,20");
  // an absurd run count is refused instead of exhausting memory
  EXPECT_EQ(ints(NI_decode_int_list("2000000000@1", nullptr)).size(), 0u);
  // A trailing blank, "nan" and "N/A" count as numbers. "3.5x" does not, because of what follows
  // the digits, so three of the four remain.
  char *nums[] = {(char *)"3.5 ", (char *)"nan", (char *)"N/A", (char *)"3.5x"};
  EXPECT_EQ(NI_count_numbers(4, nums), 3);
}

TEST(MarkupBase64, EncodeDecodeAndLines) {
  int n = 0;
  char *t = nullptr;
  NI_base64_encode(3, (const unsigned char *)"abc", &n, &t);
  EXPECT_EQ(take_malloc(t), "YWJj\n");
  NI_base64_set_eol(0);
  NI_base64_encode(3, (const unsigned char *)"abc", &n, &t);
  EXPECT_EQ(take_malloc(t), "YWJj");
  // The end-of-line setting holds for later calls too. It is put back here because the line-length
  // check below looks for newlines.
  NI_base64_set_eol(-1);
  unsigned char *b = nullptr;
  NI_base64_decode(4, "YWJj", &n, &b);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string((char *)b, 3), "abc");
  free(b);
  NI_base64_decode(4, "YQ==", &n, &b);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(b[0], 'a');
  free(b);
  // Three characters are no whole group of four, so nothing is decoded and the pointer comes back
  // null.
  NI_base64_decode(3, "YWJ", &n, &b);
  EXPECT_EQ(b, nullptr);
  // line length rounding, checked through the output lines
  std::vector<unsigned char> data(300);
  for (size_t i = 0; i < data.size(); i++) data[i] = (unsigned char)(i * 7);
  // Pairs of requested and actual line length. 70 is rounded down to 68, a multiple of four; 16 is
  // kept; 10 and 100 are out of range and give 72.
  for (auto [req, got] : std::vector<std::pair<int, int>>{{70, 68}, {10, 72}, {100, 72}, {16, 16}}) {
    NI_base64_set_linelen(req);
    NI_base64_encode((int)data.size(), data.data(), &n, &t);
    std::string s = take_malloc(t);
    EXPECT_EQ((int)s.find('\n'), got) << req;
  }
  NI_base64_set_linelen(72);
  // round trip through python's base64
  NI_base64_encode((int)data.size(), data.data(), &n, &t);
  std::string enc = take_malloc(t);
  std::string py = run_python("import sys,base64\nprint(base64.b64encode(bytes((i*7)%256 for i in range(300))).decode())\n");
  std::string joined;
  // Python prints its base64 on one line, so the line breaks are dropped here and a single newline
  // is added for the one print() appends.
  for (char c : enc)
    if (c != '\n') joined += c;
  EXPECT_EQ(joined + "\n", py);
}

TEST(MarkupClock, StartsAtZeroAndGrows) {
  // The first call may have happened in an earlier test; the clock never goes back.
  int a = NI_clock_time();
  NI_sleep(20);
  int b = NI_clock_time();
  EXPECT_GE(a, 0);
  // Somewhat less than the sleep is accepted to allow for rounding. There is no upper bound, since
  // a busy host may wake the process late.
  EXPECT_GE(b - a, 15);
}

namespace {
// An independent implementation of the digest: the RFC 1321 steps with
// every word kept as an unsigned 64-bit number.
const char *kDigestPy = R"PY(
import sys, math, base64, os
M = (1 << 64) - 1
T = [int(abs(math.sin(i + 1)) * 2**32) & 0xffffffff for i in range(64)]
S = [7,12,17,22]*4 + [5,9,14,20]*4 + [4,11,16,23]*4 + [6,10,15,21]*4
def rot(x, s): return ((x << s) | (x >> (32 - s))) & M
def digest(msg):
    n = len(msg)
    lo = (n * 8) & 0xffffffff
    hi = (n >> 29) & 0xffffffff
    pad = b'\x80' + b'\x00' * ((55 - n) % 64)
    data = msg + pad + lo.to_bytes(4, 'little') + hi.to_bytes(4, 'little')
    st = [0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476]
    for off in range(0, len(data), 64):
        X = [int.from_bytes(data[off + 4*j: off + 4*j + 4], 'little') for j in range(16)]
        a, b, c, d = st
        for i in range(64):
            if i < 16:   f = (b & c) | ((~b & M) & d); k = i
            elif i < 32: f = (b & d) | (c & (~d & M)); k = (1 + 5*i) % 16
            elif i < 48: f = b ^ c ^ d; k = (5 + 3*i) % 16
            else:        f = c ^ (b | (~d & M)); k = (7*i) % 16
            a = (b + rot((a + f + X[k] + T[i]) & M, S[i])) & M
            a, b, c, d = d, a, b, c
        st = [(st[0]+a)&M, (st[1]+b)&M, (st[2]+c)&M, (st[3]+d)&M]
    return b''.join((w & 0xffffffff).to_bytes(4, 'little') for w in st)
for arg in sys.argv[1:]:
    msg = bytes((i * 31 + 7) % 256 for i in range(int(arg)))
    d = digest(msg)
    print(arg, d.hex(), base64.b64encode(d).decode()[:22])
print('abc', digest(b'abc').hex(), base64.b64encode(digest(b'abc')).decode()[:22])
)PY";
}  // namespace

TEST(MarkupDigest, MatchesIndependentComputation) {
  // The expected texts follow the 64-bit words of kDigestPy, where a rotation keeps bits above the
  // 32nd. A stock MD5 tool is therefore no source for new values here.
  EXPECT_STREQ(MD5_array_to_hex(0, (const unsigned char *)""), "e4c23762ed2823a27e62a64b95c024e7");
  EXPECT_STREQ(MD5_string_to_hex("abc"), "7999dc75e8da648c6727e137c5b77803");
  // Padding adds one byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly, while 56
  // spills into a second one.
  std::vector<int> lens = {0, 1, 55, 56, 63, 64, 65, 127, 128, 1000, 5000};
  std::vector<std::string> args;
  for (int l : lens) args.push_back(std::to_string(l));
  std::string out = run_python(kDigestPy, args);
  ASSERT_FALSE(out.empty());
  markup_test::TempDir td;
  size_t pos = 0;
  for (int l : lens) {
    size_t e = out.find('\n', pos);
    std::string line = out.substr(pos, e - pos);
    pos = e + 1;
    char hex[64], b64[64];
    int ll;
    ASSERT_EQ(sscanf(line.c_str(), "%d %63s %63s", &ll, hex, b64), 3);
    // The spare byte gives data() real storage to point at when the length is 0.
    std::vector<unsigned char> msg(l + 1);
    for (int i = 0; i < l; i++) msg[i] = (unsigned char)((i * 31 + 7) % 256);
    EXPECT_STREQ(MD5_array_to_hex(l, msg.data()), hex) << "length " << l;
    // 16 bytes encode to 24 characters ending in "==". The expected text is the first 22, without
    // that padding.
    EXPECT_EQ(take_malloc(MD5_array_to_b64(l, msg.data())), b64) << "length " << l;
    // files are fed in pieces; the result must not depend on that
    std::string name = "d";
    name += std::to_string(l);
    std::string fn = td.file(name);
    FILE *fp = fopen(fn.c_str(), "wb");
    if (l) fwrite(msg.data(), 1, l, fp);
    fclose(fp);
    EXPECT_STREQ(MD5_file_to_hex(fn.c_str()), hex) << "file of length " << l;
  }
  EXPECT_EQ(MD5_file_to_hex("/nonexistent/file"), nullptr);
}

TEST(MarkupDigest, HexVariantsAndSha256) {
  std::string a = MD5_string_to_hex(nullptr);
  EXPECT_EQ(a, MD5_string_to_hex("TovanTheKing"));
  char *h1 = MD5_string_to_hex("one");
  // Copied at once, because h1 points at the static text that the next call overwrites.
  std::string first = h1;
  MD5_string_to_hex("two");
  EXPECT_NE(std::string(h1), first);  // the shared static text was overwritten
  std::string nul = take_malloc(MD5_string_nul_to_hex_copy("abc"));
  EXPECT_NE(nul, "7999dc75e8da648c6727e137c5b77803");
  unsigned char out[32];
  SHA256_array(3, (const unsigned char *)"abc", out);
  // 64 hex digits plus a null. Each snprintf writes two digits and a null that the next one
  // overwrites.
  char hx[65];
  for (int i = 0; i < 32; i++) snprintf(hx + 2 * i, 3, "%02x", out[i]);
  EXPECT_STREQ(hx, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The lengths round the block ends: 56 to 63 bytes left over need a second
// padding block for the bit count, 55 and 64 do not.
TEST(MarkupDigest, Sha256PaddingAtEveryBlockEnd) {
  std::vector<int> lens = {0, 1, 55, 56, 57, 62, 63, 64, 65, 119, 120, 121, 127, 128, 1000};
  std::vector<std::string> args;
  for (int l : lens) args.push_back(std::to_string(l));
  const std::string py = run_python(
      "import sys, hashlib\n"
      "for a in sys.argv[1:]:\n"
      "    print(hashlib.sha256(bytes((i * 37 + 11) % 256 for i in range(int(a)))).hexdigest())\n",
      args);
  size_t pos = 0;
  for (int l : lens) {
    const size_t e = py.find('\n', pos);
    // Without this stop, a failed Python run would leave pos meaningless for the later lengths.
    ASSERT_NE(e, std::string::npos) << "no oracle digest for length " << l;
    std::vector<unsigned char> msg(l + 1);
    for (int i = 0; i < l; i++) msg[i] = (unsigned char)((i * 37 + 11) % 256);
    unsigned char out[32];
    SHA256_array(l, msg.data(), out);
    char hx[65];
    for (int i = 0; i < 32; i++) snprintf(hx + 2 * i, 3, "%02x", out[i]);
    EXPECT_EQ(std::string(hx), py.substr(pos, e - pos)) << "length " << l;
    pos = e + 1;
  }
}

TEST(MarkupIdcodes, HashcodeAndPrefix) {
  unsetenv("IDCODE_PREFIX");
  // Prefix, '_' and the 22-character base64 digest of the text, 26 in all. Characters awkward in
  // names are replaced: the digest bytes 27 e1 37 encode as J+E3 and appear as J_E3.
  EXPECT_EQ(take_malloc(UNIQ_hashcode("abc")), "XYZ_eZncdejaZIxnJ_E3xbd4Aw");
  EXPECT_EQ(take_malloc(UNIQ_hashcode(nullptr)), take_malloc(UNIQ_hashcode("")));
  EXPECT_EQ(take_malloc(UNIQ_hashcode("")), take_malloc(UNIQ_hashcode("Vode z Evada Zuzar")));
  struct {
    // A prefix must start with a letter, or the default is used. It ends at the first character
    // that is neither letter nor digit and is cut to three characters.
    const char *env, *prefix;
  } cases[] = {{"1AB", "XYZ"}, {"Q-x", "Q"}, {"ABCDE", "ABC"}, {"a9", "a9"}};
  for (auto &c : cases) {
    setenv("IDCODE_PREFIX", c.env, 1);
    char buf[8];
    UNIQ_prefix_from_env(buf);
    EXPECT_STREQ(buf, c.prefix) << c.env;
    std::string code = take_malloc(UNIQ_hashcode("x"));
    EXPECT_EQ(code.substr(0, strlen(c.prefix) + 1), std::string(c.prefix) + "_");
  }
  unsetenv("IDCODE_PREFIX");
  std::string c1 = take_malloc(UNIQ_idcode()), c2 = take_malloc(UNIQ_idcode());
  EXPECT_NE(c1, c2);
  // The length holds only for a three-letter prefix, so IDCODE_PREFIX has to be unset first.
  EXPECT_EQ(c1.size(), 26u);
  EXPECT_EQ(c1.find_first_of("/+"), std::string::npos);
  char fill[32];
  UNIQ_idcode_fill(fill);
  EXPECT_EQ(strlen(fill), 26u);
  std::string sh = take_malloc(UNIQ_idcode_short());
  EXPECT_EQ(sh.size(), 11u);
  std::string u = take_malloc(UUID_from_text("abc"));
  ASSERT_EQ(u.size(), 36u);
  EXPECT_EQ(u[8], '-');
  EXPECT_EQ(u[13], '-');
  EXPECT_EQ(u[18], '-');
  EXPECT_EQ(u[23], '-');
  // The leading digits are those of MD5_string_to_hex("abc"), so the same text gives the same
  // UUID.
  EXPECT_EQ(u.substr(0, 8), "7999dc75");
}

TEST(MarkupIdcodes, UniqueName) {
  markup_test::TempDir td;
  std::string t = td.file("fileXXXXXX");
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  ASSERT_NE(NI_unique_name(buf.data()), nullptr);
  EXPECT_EQ(std::string(buf.data()).find("XXXXXX"), std::string::npos);
  // Without the XXXXXX to fill in, the call returns null and also empties the caller's buffer.
  char bad[] = "abc";
  EXPECT_EQ(NI_unique_name(bad), nullptr);
  EXPECT_EQ(bad[0], '\0');
}

TEST(MarkupMemory, ReplaceAfterUseIsRefused) {
  // The allocation comes first on purpose: once memory has been handed out, swapping the allocator
  // is refused, since blocks of one could reach the free of another. The new block is zero-filled.
  void *p = old_NI_malloc(10);
  EXPECT_EQ(((char *)p)[9], 0);
  NI_free(p);
  EXPECT_EQ(NI_malloc_replace(malloc, realloc, free), 0);
  EXPECT_STREQ(NI_alloc_status_text(), "disabled");
  // Little-endian hosts only; several tests that read binary data count on the same order.
  EXPECT_EQ(NI_byteorder(), NI_LSB_FIRST);
  short s[2] = {0x0102, 0x0304};
  NI_swap2(2, s);
  EXPECT_EQ(s[0], 0x0201);
}
