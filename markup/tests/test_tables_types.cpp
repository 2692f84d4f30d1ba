// Hash tables and row types.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/zarl.h"

// GCC 12 at -O2 reports a possible overlap in the memcpy that std::string's
// insert and replace inline (GCC bugs 105329 and 105651) for the string
// building below; the copies are between distinct buffers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// A request is a hint for the row count, not an exact size: 0 gives 7 rows and 8 gives 9, while 7
// and 101 are taken as they are.
TEST(MarkupHtable, SizesAndReplacement) {
  struct {
    int req, slots;
  } sizes[] = {{0, 7}, {7, 7}, {8, 9}, {101, 101}};
  for (auto &c : sizes) {
    Htable *ht = Htable_new(c.req);
    EXPECT_EQ(ht->nslot, c.slots) << c.req;
    Htable_destroy(ht);
  }
  Htable *ht = Htable_new(7);
  // The values are addresses of locals, so the table must hand back the very pointer it was given
  // and must not free it. Adding "key" twice leaves one entry, whose value is the second address.
  int a = 1, b = 2;
  EXPECT_EQ(Htable_find("x", ht), nullptr);
  Htable_add("key", &a, ht);
  Htable_add("key", &b, ht);
  EXPECT_EQ(ht->ntot, 1);
  EXPECT_EQ(Htable_find("key", ht), &b);
  EXPECT_EQ(Htable_find("KEY", ht), nullptr);
  Htable_add("key", nullptr, ht);  // a null value removes
  EXPECT_EQ(Htable_find("key", ht), nullptr);
  EXPECT_EQ(ht->ntot, 0);
  Htable_destroy(ht);
}

TEST(MarkupHtable, SlotGrowthAndHoleReuse) {
  // "abc" hashes to slot 0 of 7; find four more keys of that slot
  Htable *ht = Htable_new(7);
  // The loop repeats the table's hash so that it can pick colliding keys: seed 32003, then 31 * h
  // + character, modulo 7 rows. For "k0" this gives 992200, then 30758248, which leaves 3. The
  // five keys found are k0, k7, k16, k23 and k30. A change to the table's hash or seed has to be
  // made here too.
  std::vector<std::string> keys;
  for (int i = 0; keys.size() < 5; i++) {
    std::string k = "k" + std::to_string(i);
    unsigned h = 32003;
    for (char c : k) h = 31u * h + (unsigned)(int)(signed char)c;
    if (h % 7 == 3) keys.push_back(k);
  }
  static int v;
  for (int i = 0; i < 4; i++) Htable_add(keys[i].c_str(), &v, ht);
  // ntab counts the places allocated in a row, not those in use: four entries sit in room for six.
  EXPECT_EQ(ht->ntab[3], 6);
  // Removing the second of four entries opens a hole in the middle of the row. The key added next
  // must be findable, with the row's room still 6 and the total back at 4.
  Htable_remove(keys[1].c_str(), ht);
  Htable_add(keys[4].c_str(), &v, ht);
  EXPECT_EQ(ht->ntab[3], 6);
  EXPECT_EQ(ht->ntot, 4);
  EXPECT_EQ(Htable_find(keys[4].c_str(), ht), &v);
  Htable_destroy(ht);
}

TEST(MarkupHtable, ResizeAndProfile) {
  Htable *ht = Htable_new(7);
  static int v;
  char k[32];
  for (int i = 0; i < 900; i++) {
    // One buffer is reused for every key, so the table has to keep its own copy of the text.
    // Otherwise "key517" could not be found once the buffer holds "key999".
    snprintf(k, sizeof k, "key%d", i);
    Htable_add(k, &v, ht);
  }
  // A size of 0 lets the table choose. With 900 entries in 7 rows (about 129 a row) it stays as it
  // is; with 1000 (about 143 a row) it goes to 27 rows, about 37 each, and keeps its entries.
  Htable_resize(0, ht);
  EXPECT_EQ(ht->nslot, 7);
  for (int i = 900; i < 1000; i++) {
    snprintf(k, sizeof k, "key%d", i);
    Htable_add(k, &v, ht);
  }
  Htable_resize(0, ht);
  EXPECT_EQ(ht->nslot, 27);
  EXPECT_EQ(ht->ntot, 1000);
  EXPECT_EQ(Htable_find("key517", ht), &v);
  Htable_destroy(ht);

  Htable *h7 = Htable_new(7);
  testing::internal::CaptureStdout();
  Htable_profile("t", h7);
  std::string out = testing::internal::GetCapturedStdout();
  std::string want = "\n----- Htable profile: t\nRows=7  Ntot=0\n";
  for (int i = 0; i < 7; i++) {
    char b[32];
    snprintf(b, sizeof b, " #%05d: ++ EMPTY ++\n", i);
    want += b;
  }
  EXPECT_EQ(out, want);
  Htable_destroy(h7);
}

TEST(MarkupRowtype, BuiltinsAndLookups) {
  EXPECT_EQ(NI_rowtype_by_code(9), nullptr);
  EXPECT_STREQ(NI_rowtype_code_to_alias(3), "float32");
  EXPECT_STREQ(NI_rowtype_code_to_name(3), "float");
  EXPECT_EQ(NI_rowtype_name_to_code("CString"), NI_STRING);
  EXPECT_EQ(NI_rowtype_name_to_size("complex"), 8);
  EXPECT_EQ(NI_rowtype_code_to_size(6), 3);
  // A repeat count is expanded into one code per column, so "3*float,int" gives 3, 3, 3, 2. The
  // caller frees the list; a repeat of 0 refuses the whole text with null.
  NI_int_array *tl = NI_decode_type_list("3*float,int");
  ASSERT_NE(tl, nullptr);
  EXPECT_EQ(std::vector<int>(tl->ar, tl->ar + tl->num), (std::vector<int>{3, 3, 3, 2}));
  NI_delete_int_array(tl);
  EXPECT_EQ(NI_decode_type_list("0*int"), nullptr);
  // The column count read before an element is allocated and the decoded
  // list agree, a refused count included.
  for (const char *types : {"3*float,int", "int,float[3]", "byte 2*short", "String,VECTOR_float_3", "0*int",
                            "2000000000*int"}) {
    SCOPED_TRACE(types);
    NI_int_array *codes = NI_decode_type_list(types);
    // A refusal shows as null from the decoder and as -1 from the counter, hence the mapping
    // before they are compared.
    EXPECT_EQ(NI_type_list_count(types), codes ? codes->num : -1);
    if (codes) NI_delete_int_array(codes);
  }
  // The text form of a list of column codes reads back as the same codes.
  const int cols[] = {NI_FLOAT, NI_FLOAT, NI_FLOAT, NI_INT, NI_STRING};
  EXPECT_EQ(NI_type_list_text(5, cols), "3*float,int,String");
  NI_int_array *back = NI_decode_type_list(NI_type_list_text(5, cols).c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<int>(back->ar, back->ar + back->num), std::vector<int>(cols, cols + 5));
  NI_delete_int_array(back);
  int len = 0;
  // len receives the number of characters the name took, here 5, stopping at the comma.
  EXPECT_EQ(NI_rowtype_name_at("float,int", &len), NI_FLOAT);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(NI_rowtype_name_at("9x", &len), -1);
}

TEST(MarkupRowtype, DefinitionsLayoutAndErrors) {
  // Defining the same name again returns the existing code, silently if the definition is the same
  // and with a message on stderr if it differs.
  int code = NI_rowtype_define("pair", "int,float");
  EXPECT_GE(code, 1001);
  EXPECT_EQ(NI_rowtype_define("pair", "int,float"), code);
  testing::internal::CaptureStderr();
  EXPECT_EQ(NI_rowtype_define("pair", "int,int"), code);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal attempt to redefine type 'pair'"), std::string::npos);

  // Expected layout of a definition: part offsets, size with padding, size without it (psiz),
  // alignment, and whether the size varies. "int,double" puts the double at 8, so size is 16 and
  // psiz 4 + 8 = 12. A "[#1]" part is stored as a pointer and its length is read from part 1,
  // counting from 1; such types have psiz 0.
  struct Layout {
    const char *def;
    std::vector<int> off;
    int size, psiz, algn, var;
  } layouts[] = {
      {"int,double", {0, 8}, 16, 12, 8, 0},          {"byte,short", {0, 2}, 4, 3, 2, 0},
      {"3*float", {0, 4, 8}, 12, 12, 4, 0},          {"float[3]", {0, 4, 8}, 12, 12, 4, 0},
      {"int,float[#1]", {0, 8}, 16, 0, 8, 1},        {"int,String", {0, 8}, 16, 0, 8, 1},
      {"int,int,float[#2]", {0, 4, 8}, 16, 0, 8, 1}, {"int,int,int,int[#3]", {0, 4, 8, 16}, 24, 0, 8, 1},
  };
  int k = 0;
  for (auto &L : layouts) {
    std::string name = "lay" + std::to_string(k++);
    NI_rowtype *rt = NI_rowtype_by_code(NI_rowtype_define(name.c_str(), L.def));
    ASSERT_NE(rt, nullptr) << L.def;
    EXPECT_EQ(std::vector<int>(rt->part_off, rt->part_off + rt->part_num), L.off) << L.def;
    EXPECT_EQ(rt->size, L.size) << L.def;
    EXPECT_EQ(rt->psiz, L.psiz) << L.def;
    EXPECT_EQ(rt->algn, L.algn) << L.def;
    EXPECT_EQ(ROWTYPE_is_varsize(rt) ? 1 : 0, L.var) << L.def;
  }
  // "lay5" is the sixth row of the table above, "int,String"; inserting a row before it shifts the
  // name to another definition.
  EXPECT_EQ(NI_rowtype_has_string(NI_rowtype_by_name("lay5")), 1);

  struct Bad {
    const char *name, *def, *why;
  } bad[] = {{"b1", "int,float[#2]", "bad #index"},
             {"b2", "float,float[#1]", "non-int #index"},
             {"b3", "int,String[#1]", "variable dim array must have fixed dim type"},
             {"b4", "2*float[3]", "two repeat counts?"},
             {"b5", "0*int", "bad repeat number"},
             {"b6", "int,foo", "bad component type"},
             {"9bad", "int", "bad typename"},
             {"b7", "", "empty type definition"},
             // counts too large to lay out are refused before any table is
             // grown (one that wraps around an int is not taken as 1)
             {"b8", "float[2000000000]", "bad repeat number"},
             {"b9", "2000000000*float", "bad repeat number"},
             {"b10", "int,float[4294967297]", "bad repeat number"},
             {"b11", "1001*kilo", "more parts than a row type may hold (1000000)"},
             {"b12", "int,mega", "more parts than a row type may hold (1000000)"}};
  // Both types must exist before the loop below, or b11 and b12 would be refused for an unknown
  // component instead. 1001 * 1000 is 1,001,000 parts and 1 + 1,000,000 is 1,000,001, each past
  // the limit of 1,000,000.
  ASSERT_GE(NI_rowtype_define("kilo", "float[1000]"), 0);
  // the largest count taken is that of the largest automatic vector type
  ASSERT_GE(NI_rowtype_define("mega", "float[1000000]"), 0);
  EXPECT_EQ(NI_rowtype_by_name("mega")->part_num, 1000000);
  for (auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(NI_rowtype_define(b.name, b.def), -1) << b.def;
    std::string err = testing::internal::GetCapturedStderr();
    std::string want = std::string("** NI_rowtype_define('") + b.name + "','" + b.def + "'): " + b.why + "\n";
    EXPECT_EQ(err, want);
    // A refused definition must leave nothing registered under its name.
    EXPECT_EQ(NI_rowtype_by_name(b.name), nullptr);
  }
}

TEST(MarkupRowtype, VectorTypesAndValueText) {
  // Nothing here defines this name: the lookup builds the type from the base name and count, 4
  // ints of 4 bytes. A count of 0 or an unknown base gives null, and an alias such as float32
  // serves as a base.
  NI_rowtype *v4 = NI_rowtype_by_name("VECTOR_int_4");
  ASSERT_NE(v4, nullptr);
  EXPECT_EQ(v4->size, 16);
  EXPECT_STREQ(v4->definition, "int[4]");
  EXPECT_EQ(NI_rowtype_by_name("VECTOR_int_0"), nullptr);
  EXPECT_EQ(NI_rowtype_by_name("VECTOR_foo_3"), nullptr);
  ASSERT_NE(NI_rowtype_by_name("VECTOR_float32_3"), nullptr);

  // The buffer must start as an empty string because each call appends to what is there. No size
  // is passed, so it also needs room for all the text.
  char buf[256] = "";
  float f = 1.0f;
  NI_append_value_text(NI_rowtype_by_code(NI_FLOAT), &f, buf);
  f = 0.1f;
  NI_append_value_text(NI_rowtype_by_code(NI_FLOAT), &f, buf);
  float c[2] = {1, -2};
  NI_append_value_text(NI_rowtype_by_code(NI_COMPLEX), c, buf);
  const char *s = "a\"b";
  // A String value is itself a pointer to characters, so the address of that pointer is passed.
  // The inner quote comes out as an entity, which keeps it from ending the quoted text.
  NI_append_value_text(NI_rowtype_by_code(NI_STRING), &s, buf);
  EXPECT_STREQ(buf, " 1 0.1  1 -2 \"a&quot;b\"");
}

TEST(MarkupRowtype, DeepCopyOfVariableValues) {
  int code = NI_rowtype_define("ivec", "int,float[#1]");
  NI_rowtype *rt = NI_rowtype_by_code(code);
  ASSERT_NE(rt, nullptr);
  // This must match the row type's memory layout: the count at 0, the pointer at 8, 16 bytes in
  // all. The assertion below stops the build where pointers or padding differ.
  struct Val {
    int n;
    float *a;
  } vals[2];
  static_assert(sizeof(Val) == 16);
  float arr[2] = {1.5f, 2.5f};
  vals[0] = {2, arr};
  vals[1] = {0, nullptr};
  Val *cp = (Val *)copy_column(rt, 2, vals);
  ASSERT_NE(cp, nullptr);
  // The copy owns its own array, so the pointer differs while the numbers agree; a row with count
  // 0 keeps its null pointer.
  EXPECT_NE(cp[0].a, arr);
  EXPECT_EQ(cp[0].a[1], 2.5f);
  EXPECT_EQ(cp[1].a, nullptr);
  // Counts the data, not the structs: 4 for the first count, 8 for its two floats, 4 for the
  // second count. Pointers and padding are left out.
  EXPECT_EQ(NI_rows_byte_size(rt, 2, vals), 4 + 8 + 4);
  release_column(rt, 2, cp);  // ASan reports a leak or double free here if wrong
}
