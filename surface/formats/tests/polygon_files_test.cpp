// Polygon files: properties and whole elements a reader did not request are
// kept as pass-through data and written back unchanged (checked by a Python
// reader of the format); the pass-through block layout; lookups and
// element descriptions; malformed headers and bad pass-through input fail
// with a message and the process goes on.
#include "surface/formats/polygon_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/oracle.h"

namespace {

// A small reader of the format, used both to write the fixture and to
// compare files: "write PATH" writes the fixture (binary little-endian),
// "same A B" prints OK when both files hold the same elements, properties
// and values (whatever their storage formats).
const char *kPlyTool = R"(
import struct, sys
T = {"char": "b", "uint8": "B", "short": "h", "int": "i", "int32": "i", "uchar": "B",
     "ushort": "H", "uint": "I", "float": "f", "float32": "f", "double": "d"}
def read(path):
    f = open(path, "rb")
    assert f.readline() == b"ply\n"
    elems, fmt = [], None
    while True:
        w = f.readline().decode().split()
        if w[0] == "format": fmt = w[1]
        elif w[0] == "element": elems.append((w[1], int(w[2]), []))
        elif w[0] == "property": elems[-1][2].append(tuple(w[1:]))
        elif w[0] == "end_header": break
    o = "<" if fmt == "binary_little_endian" else ">"
    words = f.read().split() if fmt == "ascii" else None
    pos = [0]
    def get(t):
        if words is not None:
            pos[0] += 1
            return float(words[pos[0] - 1])
        b = f.read(struct.calcsize(T[t]))
        return float(struct.unpack(o + T[t], b)[0])
    out = []
    for name, n, props in elems:
        rows = []
        for _ in range(n):
            row = []
            for p in props:
                if p[0] == "list":
                    c = int(get(p[1]))
                    row.append([get(p[2]) for _ in range(c)])
                else:
                    row.append(get(p[0]))
            rows.append(row)
        out.append((name, props, rows))
    return out
if sys.argv[1] == "write":
    with open(sys.argv[2], "wb") as f:
        f.write(b"ply\nformat binary_little_endian 1.0\ncomment pass-through fixture\n"
                b"element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                b"property uchar label\nproperty float confidence\nproperty list uchar int nbrs\n"
                b"element edge 2\nproperty int vertex1\nproperty int vertex2\nproperty short weight\n"
                b"property list ushort double tags\n"
                b"element face 1\nproperty list uchar int vertex_indices\nend_header\n")
        for k, (lab, conf, nb) in enumerate([(7, 0.25, [1, 2]), (200, -1.5, []), (9, 0.75, [0, 1, 2])]):
            f.write(struct.pack("<fffBfB", k, 2 * k, -k, lab, conf, len(nb)) + struct.pack("<%di" % len(nb), *nb))
        f.write(struct.pack("<iihHdd", 0, 1, -300, 2, 0.5, 1e10))
        f.write(struct.pack("<iihH", 1, 2, 12, 0))
        f.write(struct.pack("<B3i", 3, 0, 1, 2))
else:
    a, b = read(sys.argv[2]), read(sys.argv[3])
    print("OK" if a == b else "DIFFER\n%r\n%r" % (a, b))
)";

// The record handed to the polygon routines, which reach its fields only through the offsets given
// in the property descriptions. Moving a field is therefore harmless as long as offsetof is used,
// but the field types must match the internal types described below.
struct Vertex {
  float x, y, z;
  void *other;  // pass-through block
};
// One face: n receives the list count and verts the array of indices. The reader allocates that
// array, and the test releases it with std::free.
struct Face {
  unsigned char n;
  int *verts;
};

// Both type entries are PLY_FLOAT, so the values have the same type in the file and in Vertex. The
// zeros after the offset mark a scalar property, for which the count entries have no use.
const PLY_PROPERTY kXyz[3] = {{const_cast<char *>("x"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, x), 0, 0, 0, 0},
                              {const_cast<char *>("y"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, y), 0, 0, 0, 0},
                              {const_cast<char *>("z"), PLY_FLOAT, PLY_FLOAT, offsetof(Vertex, z), 0, 0, 0, 0}};
// A list property needs two places in the record: the array pointer goes to verts and the count to
// n. The count is described as PLY_UCHAR in memory as well, which must agree with the type of
// Face::n.
const PLY_PROPERTY kFace = {const_cast<char *>("vertex_indices"),
                            PLY_INT,
                            PLY_INT,
                            offsetof(Face, verts),
                            1,
                            PLY_UCHAR,
                            PLY_UCHAR,
                            offsetof(Face, n)};

// Serves for element names and for comments, since both come back as an array of separately
// allocated strings. A null array is fine when n is 0.
void free_names(char **names, int n) {
  for (int k = 0; k < n; ++k) std::free(names[k]);
  std::free(names);
}

// Releases a pass-through list, which stays with its owner
// (ply_free_other_elements has no effect).
void free_other_list(PLY_OTHER_ELEMENTS *list) {
  if (list == nullptr) return;
  for (int k = 0; k < list->num_elems; ++k) {
    PLY_OTHER_ELEMENT *o = list->other_list + k;
    // Both the item array and single items may be null here, so a partly filled element can be
    // released too.
    for (int j = 0; o->other_data && j < o->elem_count; ++j)
      if (o->other_data[j]) {
        // The block is released with the help of its property description, which is why
        // other_props may only be freed after the loop over the items.
        ply_free_other_block(o->other_props, o->other_data[j]->other_props);
        std::free(o->other_data[j]);
      }
    std::free(o->other_data);
    ply_free_other_props(o->other_props);
    std::free(o->elem_name);
  }
  std::free(list->other_list);
  std::free(list);
}

// Takes one little-endian file through reading and writing in each storage format. The vertex is
// split between requested and pass-through properties, the edge is passed through whole and the
// face is fully requested, so the three ways of handling an element meet in one file.
TEST(PolygonFiles, UnrequestedPropertiesAndElementsAreWrittenBack) {
  ornu_test::TempDir dir;
  const std::string in = dir.file("in.ply");
  ASSERT_EQ(ornu_test::run_python(kPlyTool, {"write", in}).status, 0);
  for (const int format : {PLY_BINARY_BE, PLY_ASCII, PLY_BINARY_LE}) {
    SCOPED_TRACE(format);
    int nelems = 0, file_type = 0;
    float version = 0;
    char **names = nullptr;
    PLY_HANDLE *ply = ply_open_for_reading(in.c_str(), &nelems, &names, &file_type, &version);
    ASSERT_NE(ply, nullptr);
    ASSERT_EQ(nelems, 3);
    EXPECT_EQ(file_type, PLY_BINARY_LE);

    Vertex verts[3] = {};
    // The requested properties have to be named first: what ply_get_other_properties then collects
    // is the remainder, here label, confidence and nbrs.
    for (const PLY_PROPERTY &p : kXyz) ASSERT_EQ(ply_get_property(ply, "vertex", &p), 0);
    PLY_OTHER_PROPS *vother = ply_get_other_properties(ply, "vertex", offsetof(Vertex, other));
    ASSERT_NE(vother, nullptr);
    // Pointer first, then the float, then the one-byte values in header order.
    ASSERT_EQ(vother->nprops, 3);
    // The size follows from placing wide values first: the list pointer takes bytes 0 to 7, the
    // float confidence 8 to 11, label byte 12 and the count of nbrs byte 13, together 14. This
    // assumes 8-byte pointers.
    EXPECT_EQ(vother->size, 14);
    EXPECT_STREQ(vother->props[0]->name, "label");
    EXPECT_EQ(vother->props[0]->offset, 12);
    EXPECT_EQ(vother->props[1]->offset, 8);
    EXPECT_EQ(vother->props[2]->offset, 0);
    EXPECT_EQ(vother->props[2]->count_offset, 13);
    // Items are read in file order, vertices, then edges, then the face. The calls cannot be
    // rearranged, because the file position moves on with each of them.
    for (Vertex &v : verts) ASSERT_EQ(ply_get_element(ply, &v), 0);
    // The fixture writes (k, 2k, -k) for vertex k, so vertex 2 has y = 4.
    EXPECT_EQ(verts[2].y, 4.0f);
    PLY_OTHER_ELEMENTS *others = ply_get_other_element(ply, "edge", 2);
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->num_elems, 1);
    EXPECT_EQ(others->other_list[0].elem_count, 2);
    // No edge property was requested, so all four are kept: vertex1, vertex2, weight and the list
    // tags.
    EXPECT_EQ(others->other_list[0].other_props->nprops, 4);
    Face face = {};
    ASSERT_EQ(ply_get_property(ply, "face", &kFace), 0);
    ASSERT_EQ(ply_get_element(ply, &face), 0);
    int nc = 0;
    // The comments are fetched while the handle is open but used after ply_close, and the test
    // frees them itself.
    char **comments = ply_get_comments(ply, &nc);
    EXPECT_EQ(ply_close(ply), 0);

    const std::string out = dir.file("out" + std::to_string(format));
    // The names read from the input are reused, which fixes the element order of the output as
    // vertex, edge, face. The path has no suffix; the result is looked for under the name with
    // ".ply" added.
    PLY_HANDLE *w = ply_open_for_writing(out.c_str(), nelems, names, format, &version);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ply_describe_element(w, "vertex", 3, 3, kXyz), 0);
    // The offset tells the writer where in each Vertex the block pointer lies. It must be the same
    // one that was given when reading.
    EXPECT_EQ(ply_describe_other_properties(w, vother, offsetof(Vertex, other)), 0);
    EXPECT_EQ(ply_describe_other_elements(w, others), 0);
    // The face is described in two steps, count and property, while the vertex above gets both
    // from ply_describe_element. Either way the description must be finished before
    // ply_header_complete writes the header.
    EXPECT_EQ(ply_element_count(w, "face", 1), 0);
    EXPECT_EQ(ply_describe_property(w, "face", &kFace), 0);
    for (int k = 0; k < nc; ++k) ply_put_comment(w, comments[k]);
    EXPECT_EQ(ply_header_complete(w), 0);
    EXPECT_EQ(ply_put_element_setup(w, "vertex"), 0);
    for (const Vertex &v : verts) EXPECT_EQ(ply_put_element(w, &v), 0);
    // The edge data go between the vertices and the face, as the header announces them. A reader
    // has only the header to tell where one element ends and the next begins.
    EXPECT_EQ(ply_put_other_elements(w), 0);
    EXPECT_EQ(ply_put_element_setup(w, "face"), 0);
    EXPECT_EQ(ply_put_element(w, &face), 0);
    EXPECT_EQ(ply_close(w), 0);

    // The tool compares parsed values, so an ascii copy can equal a binary original. Property
    // types are compared as the words in the header, which means the writer must also keep the
    // type names. The fixture's numbers survive six-digit printing.
    const auto same = ornu_test::run_python(kPlyTool, {"same", in, out + ".ply"});
    EXPECT_EQ(same.out, "OK\n") << same.err;
    const std::string text = ornu_test::read_file(out + ".ply");
    // The Python reader skips comment lines, so the comment needs a check of its own.
    EXPECT_NE(text.find("comment pass-through fixture\n"), std::string::npos);

    // The blocks go before vother, whose description is needed to release them.
    for (Vertex &v : verts) ply_free_other_block(vother, v.other);
    std::free(face.verts);
    ply_free_other_props(vother);
    ply_free_other_elements(others);  // no effect: the list is still whole
    ASSERT_GT(others->num_elems, 0);
    EXPECT_NE(others->other_list[0].elem_name, nullptr);
    free_other_list(others);
    free_names(comments, nc);
    free_names(names, nelems);
  }
}

TEST(PolygonFiles, LookupsAndWholeElementDescriptions) {
  ornu_test::TempDir dir;
  const char *names[] = {"vertex"};
  float version = 0;
  PLY_HANDLE *w = ply_open_for_writing(dir.file("d").c_str(), 1, names, PLY_ASCII, &version);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(ply_describe_property(w, "vertex", &kFace), 0);
  // Only the first two entries of kXyz are described, so z must be missing from the header checked
  // at the end.
  ASSERT_EQ(ply_describe_element(w, "vertex", 2, 2, kXyz), 0);  // replaces the list property
  PLY_ELEMENT *e = ply_find_element(w, "vertex");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->num, 2);
  EXPECT_EQ(ply_find_element(w, "Vertex"), nullptr);
  // Starts at a value that no lookup here returns, so that the -1 of a failed search is seen to
  // have been stored.
  int index = 7;
  EXPECT_EQ(ply_find_property(e, "vertex_indices", &index), nullptr);
  EXPECT_EQ(index, -1);
  PLY_PROPERTY *y = ply_find_property(e, "y", &index);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(index, 1);
  // The copy gets its own name string, which the test has to free; the remaining fields, such as
  // the offset, are taken over as they are.
  PLY_PROPERTY copy;
  ply_copy_property(&copy, y);
  EXPECT_STREQ(copy.name, "y");
  EXPECT_NE(copy.name, y->name);
  EXPECT_EQ(copy.offset, static_cast<int>(offsetof(Vertex, y)));
  std::free(copy.name);
  testing::internal::CaptureStderr();
  // A writing handle knows only the element names passed when it was opened, here just "vertex".
  // The failed call must leave the handle usable, as the exact header below confirms.
  EXPECT_EQ(ply_describe_element(w, "edge", 1, 2, kXyz), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't find element 'edge'"), std::string::npos);
  EXPECT_EQ(ply_header_complete(w), 0);
  EXPECT_EQ(ply_close(w), 0);
  // The file is compared after closing, when buffered output has been written. Two vertices are
  // announced but none was put, so the header is the whole file.
  EXPECT_EQ(ornu_test::read_file(dir.file("d.ply")),
            "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\nend_header\n");
}

TEST(PolygonFiles, MalformedInputFailsWithAMessage) {
  ornu_test::TempDir dir;
  // A header left open on purpose: each user appends a faulty line or a further element and then
  // its own end_header.
  const std::string ok_head = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n";
  // Each header breaks one rule. In the last one 4294967301 is 2^32 + 5, which would pass as a
  // count of 5 if it were cut to 32 bits without a range check.
  const struct {
    const char *what;
    std::string text;
  } headers[] = {
      {"property before any element", "ply\nformat ascii 1.0\nproperty float x\nelement vertex 1\nend_header\n0\n"},
      {"element without a count", "ply\nformat ascii 1.0\nelement vertex\nproperty float x\nend_header\n0\n"},
      {"negative item count", "ply\nformat ascii 1.0\nelement vertex -2\nproperty float x\nend_header\n"},
      {"property without a name", ok_head + "property float\nend_header\n0\n"},
      {"list with four words", ok_head + "property list uchar int\nend_header\n0\n"},
      {"format with four words", "ply\nformat ascii 1.0 extra\nelement vertex 1\nproperty float x\nend_header\n0\n"},
      {"unknown storage format", "ply\nformat binary 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n"},
      {"no format line", "ply\nelement vertex 1\nproperty float x\nend_header\n0\n"},
      {"carriage return after ply", "ply\r\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n"},
      {"count beyond int", "ply\nformat ascii 1.0\nelement vertex 4294967301\nproperty float x\nend_header\n"},
  };
  // A header that is not sound gives no handle and no message (the caller
  // reports the file).
  for (const auto &c : headers) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("bad.ply", c.text);
    int n = 0;
    char **names = nullptr;
    testing::internal::CaptureStderr();
    // The file type and version may be passed as null when the caller does not want them.
    EXPECT_EQ(ply_open_for_reading(f.c_str(), &n, &names, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // An element count is the word's leading integer, 0 when it has none.
  const struct {
    const char *word;
    int count;
  } counts[] = {{"3x", 3}, {"none", 0}, {"+7", 7}, {"12", 12}};
  for (const auto &c : counts) {
    const std::string f =
        dir.write("count.ply", std::string("ply\nformat ascii 1.0\nelement vertex ") + c.word + "\nend_header\n");
    int n = 0;
    char **names = nullptr;
    PLY_HANDLE *ply = ply_open_for_reading(f.c_str(), &n, &names, nullptr, nullptr);
    ASSERT_NE(ply, nullptr) << c.word;
    EXPECT_EQ(ply_find_element(ply, "vertex")->num, c.count) << c.word;
    EXPECT_EQ(ply_close(ply), 0);
    free_names(names, n);
  }

  // Pass-through reads of bad items fail and leave the handle's list as it was.
  const struct {
    const char *what;
    std::string text;
    const char *message;
  } items[] = {
      {"unsupported type", ok_head + "element edge 1\nproperty int16 w\nend_header\n0\n3\n", "unsupported type"},
      {"short line", ok_head + "element edge 2\nproperty int a\nproperty int b\nend_header\n0\n1 2\n3\n",
       "too few values"},
      {"negative list count", ok_head + "element edge 1\nproperty list int int a\nend_header\n0\n-4 1\n", "negative"},
      {"missing item", ok_head + "element edge 2\nproperty int a\nend_header\n0\n1\n", "unexpected end of file"},
  };
  for (const auto &c : items) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("edge.ply", c.text);
    int n = 0;
    char **names = nullptr;
    testing::internal::CaptureStderr();
    PLY_HANDLE *ply = ply_open_for_reading(f.c_str(), &n, &names, nullptr, nullptr);
    ASSERT_NE(ply, nullptr);
    // Reading the vertex as pass-through data moves past its line to the edges, and also gives the
    // handle a list that the failing calls could damage.
    PLY_OTHER_ELEMENTS *first = ply_get_other_element(ply, "vertex", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ply_get_other_element(ply, "edge", ply_find_element(ply, "edge")->num), nullptr);
    EXPECT_EQ(ply_get_other_element(ply, "corner", 1), nullptr);
    EXPECT_EQ(ply_get_other_properties(ply, "corner", 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The two spellings differ in their first letter, so finding both shows that each of the two
    // lookups of "corner" reported its failure.
    EXPECT_NE(err.find("can't find element 'corner'"), std::string::npos) << err;
    EXPECT_NE(err.find("Can't find element 'corner'"), std::string::npos) << err;
    // The failed edge must not be added: the handle still points to the same list, which holds the
    // vertex alone.
    EXPECT_EQ(ply->other_elems, first);
    EXPECT_EQ(first->num_elems, 1);
    EXPECT_EQ(ply_close(ply), 0);
    // The list is released after ply_close, so closing a handle must leave its pass-through
    // elements alone.
    free_other_list(first);
    free_names(names, n);
  }
  // Writing: a pass-through element the handle does not have, and an item
  // whose pass-through block is missing.
  const char *names[] = {"vertex"};
  float version = 0;
  PLY_HANDLE *w = ply_open_for_writing(dir.file("w").c_str(), 1, names, PLY_ASCII, &version);
  ASSERT_NE(w, nullptr);
  // A single byte at offset 0 makes up the whole pass-through block, which is why the descriptions
  // below give a size of 1 and one property.
  PLY_PROPERTY label = {const_cast<char *>("label"), PLY_UCHAR, PLY_UCHAR, 0, 0, 0, 0, 0};
  PLY_PROPERTY *props[1] = {&label};
  const PLY_OTHER_PROPS edge = {const_cast<char *>("edge"), 1, 1, props};
  const PLY_OTHER_PROPS vertex = {const_cast<char *>("vertex"), 1, 1, props};
  testing::internal::CaptureStderr();
  EXPECT_EQ(ply_describe_other_properties(w, &edge, 0), -1);
  EXPECT_EQ(ply_describe_other_properties(w, &vertex, offsetof(Vertex, other)), 0);
  EXPECT_EQ(ply_element_count(w, "vertex", 1), 0);
  EXPECT_EQ(ply_header_complete(w), 0);
  EXPECT_EQ(ply_put_element_setup(w, "vertex"), 0);
  // The zeroed vertex has a null block pointer although the header promises a label, so putting it
  // must fail instead of following the pointer.
  const Vertex v = {};
  EXPECT_EQ(ply_put_element(w, &v), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("can't find element 'edge'"), std::string::npos) << err;
  EXPECT_NE(err.find("no pass-through data"), std::string::npos) << err;
  EXPECT_EQ(ply_close(w), 0);
}

// Streams: a binary file read from a pipe (no seeking, so no size bound),
// a refused header leaving the stream to its owner, and a storage format
// checked when the header is written.
TEST(PolygonFiles, StreamsInBothDirections) {
  const std::string head =
      "ply\nformat binary_big_endian 1.0\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
  // The length is given because the bytes contain zeros, at which a plain literal would end. The
  // 13 bytes are the count 3 and three big-endian ints: 7, 8 and 256.
  const std::string data = head + std::string("\x03\x00\x00\x00\x07\x00\x00\x00\x08\x00\x00\x01\x00", 13);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  // With the writing end closed, a read past the data sees the end of the file. Left open, the
  // second ply_get_element below would wait forever.
  close(fds[1]);
  std::FILE *in = fdopen(fds[0], "rb");
  ASSERT_NE(in, nullptr);
  int n = 0;
  char **names = nullptr;
  PLY_HANDLE *ply = ply_read_from_stream(in, &n, &names);
  ASSERT_NE(ply, nullptr);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(names[0], "face");
  Face face = {};
  ASSERT_EQ(ply_get_property(ply, "face", &kFace), 0);
  ASSERT_EQ(ply_get_element(ply, &face), 0);
  ASSERT_EQ(face.n, 3);
  EXPECT_EQ(face.verts[0], 7);
  EXPECT_EQ(face.verts[1], 8);
  // The bytes 00 00 01 00 are 256 in big-endian order; read the other way round they would give
  // 65536.
  EXPECT_EQ(face.verts[2], 256);
  std::free(face.verts);
  testing::internal::CaptureStderr();
  // The header announced one face and the pipe is drained, so this read has to report the shortage
  // instead of returning a stale record.
  EXPECT_EQ(ply_get_element(ply, &face), -1);  // the data has ended
  EXPECT_NE(testing::internal::GetCapturedStderr().find("truncated"), std::string::npos);
  EXPECT_EQ(ply_close(ply), 0);
  free_names(names, n);

  std::FILE *bad = std::tmpfile();
  ASSERT_NE(bad, nullptr);
  std::fputs("ply\nelement vertex 1\nend_header\n", bad);
  std::rewind(bad);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ply_read_from_stream(bad, &n, &names), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::fclose(bad), 0);  // still open, still the caller's

  const char *elem_names[] = {"vertex"};
  // 4 is not one of the three storage formats, yet a handle is returned: the value is only looked
  // at when the header is written. The test does not close the temporary stream itself but leaves
  // that to ply_close.
  PLY_HANDLE *w = ply_write_to_stream(std::tmpfile(), 1, elem_names, 4);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->version, 1.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ply_header_complete(w), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ply_header_complete: bad file type = 4\n");
  EXPECT_EQ(ply_close(w), 0);
  // Opening a file checks no storage format: the header does.
  ornu_test::TempDir wdir;
  float version = 0;
  w = ply_open_for_writing(wdir.file("fmt").c_str(), 1, elem_names, 4, &version);
  ASSERT_NE(w, nullptr);
  // The version is an output here: it went in as 0 and opening set it to 1.0.
  EXPECT_EQ(version, 1.0f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ply_header_complete(w), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ply_header_complete: bad file type = 4\n");
  EXPECT_EQ(ply_close(w), 0);
  EXPECT_EQ(ply_write_to_stream(nullptr, 1, elem_names, PLY_ASCII), nullptr);
}

}  // namespace

namespace {

// What the writing routine puts on a memory stream.
template <typename Write>
std::string written(Write write) {
  // The buffer and its length are only dependable once the stream is flushed or closed, so the
  // string is built after fclose. The buffer belongs to the caller and is freed here.
  char *buf = nullptr;
  size_t len = 0;
  std::FILE *fp = open_memstream(&buf, &len);
  write(fp);
  std::fclose(fp);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

}  // namespace

TEST(PolygonFiles, ValueConversions) {
  int i;
  unsigned int u;
  double d;
  // ascii words: the integer types truncate toward zero, uint reads the bits.
  struct {
    const char *word;
    int type;
    int i;
    unsigned int u;
    double d;
  } const words[] = {{"2.9", PLY_INT, 2, 2u, 2.0},
                     {"-2.9", PLY_SHORT, -2, 0xfffffffeu, -2.0},
                     {"4000000000", PLY_UINT, static_cast<int>(4000000000u), 4000000000u, 4e9},
                     {"2.9", PLY_FLOAT, 2, 2u, 2.9},
                     // integer types read the leading decimal integer
                     {"1e3", PLY_INT, 1, 1u, 1.0},
                     {"0x10", PLY_UCHAR, 0, 0u, 0.0},
                     {"3000000000", PLY_INT, INT32_MAX, 2147483647u, 2147483647.0},
                     {"5000000000", PLY_UINT, -1, 4294967295u, 4294967295.0},
                     {"-5", PLY_UINT, -5, 0xfffffffbu, 4294967291.0}};
  for (const auto &w : words) {
    ASSERT_EQ(get_ascii_item(w.word, w.type, &i, &u, &d), 0) << w.word;
    EXPECT_EQ(i, w.i) << w.word;
    EXPECT_EQ(u, w.u) << w.word;
    EXPECT_DOUBLE_EQ(d, w.d) << w.word;
  }
  // A word that is not a number as a whole returns 1, while an unknown type returns -1. 1e3 and
  // 0x10 above are complete numbers in floating-point notation and so pass, even though only their
  // leading integer is used.
  EXPECT_EQ(get_ascii_item("12abc", PLY_INT, &i, &u, &d), 1);

  // A float read into an int record truncates as well.
  unsigned char slot[8];
  // The value arrives in three forms and the type decides which is stored: for PLY_INT it is the
  // integer 2 and not 2.9.
  ASSERT_EQ(store_item(slot, PLY_INT, 2, 2u, 2.9), 0);
  EXPECT_EQ(get_item_value(slot, PLY_INT), 2.0);
  ASSERT_EQ(store_item(slot, PLY_USHORT, -1, 65535u, 0), 0);
  EXPECT_EQ(get_item_value(slot, PLY_USHORT), 65535.0);
  ASSERT_EQ(get_stored_item(slot, PLY_USHORT, &i, &u, &d), 0);
  // The slot holds the bits ffff. Read as PLY_USHORT they are widened without a sign, so the int
  // is 65535 and not the -1 passed to store_item.
  EXPECT_EQ(i, 65535);
  EXPECT_EQ(written([&](std::FILE *fp) { old_write_ascii_item(fp, slot, PLY_USHORT); }), "65535 ");

  // The type selects which of the three values is printed, with a space after each. 300 as
  // PLY_UCHAR is printed in full, so this routine does not reduce a value to the range of its
  // type.
  EXPECT_EQ(written([](std::FILE *fp) {
              write_ascii_item(fp, 0, 0, 0.5, PLY_FLOAT);
              write_ascii_item(fp, 123, 123, 123.456789, PLY_DOUBLE);
              write_ascii_item(fp, 300, 300, 300, PLY_UCHAR);
              write_ascii_item(fp, -2, 0xfffffffeu, -2, PLY_INT);
            }),
            "0.5 123.457 300 -2 ");

  // Bad type codes: the routine's own message, and a failure.
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_stored_item(slot, 12, &i, &u, &d), -1);
  EXPECT_EQ(store_item(slot, 0, 0, 0, 0), -1);
  EXPECT_EQ(get_ascii_item("1", 0, &i, &u, &d), -1);
  // This routine returns the value itself and has no status to return, so a bad type shows only as
  // 0.0 and the message.
  EXPECT_EQ(get_item_value(slot, 99), 0.0);
  // The outer check makes sure that a refused type leaves nothing on the stream, not even the
  // separating space.
  EXPECT_EQ(written([](std::FILE *fp) { EXPECT_EQ(write_ascii_item(fp, 0, 0, 0, 12), -1); }), "");
  EXPECT_EQ(written([&](std::FILE *fp) { EXPECT_EQ(old_write_ascii_item(fp, slot, -1), -1); }), "");
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char *m : {"get_stored_item: bad type = 12\n", "store_item: bad type = 0\n",
                        "get_ascii_item: bad type = 0\n", "get_item_value: bad type = 99\n",
                        "write_ascii_item: bad type = 12\n", "old_write_ascii_item: bad type = -1\n"})
    EXPECT_NE(err.find(m), std::string::npos) << m << " in " << err;
}

TEST(PolygonFiles, BinaryItemsInBothByteOrders) {
  for (const int format : {PLY_BINARY_BE, PLY_BINARY_LE}) {
    char *buf = nullptr;
    size_t len = 0;
    // A handle made by hand: the binary item routines are exercised with only the storage format
    // and the stream set, the other fields being zero.
    PLY_HANDLE h{};
    h.file_type = format;
    h.fp = open_memstream(&buf, &len);
    ASSERT_EQ(write_binary_item(&h, 3, 3u, 3, PLY_UCHAR), 0);
    // 258 is 0x0102, so its bytes show the order: 00 00 01 02 in big-endian and 02 01 00 00 in
    // little-endian. The uchar before it is the same byte in both.
    ASSERT_EQ(write_binary_item(&h, 258, 258u, 258, PLY_INT), 0);
    // Type 0 must fail without writing, as the expected output is exactly 5 bytes: one for the
    // uchar and four for the int.
    ASSERT_EQ(write_binary_item(&h, 0, 0, 0, 0), -1);
    std::fclose(h.fp);
    const std::string expect = format == PLY_BINARY_BE ? std::string("\x03\x00\x00\x01\x02", 5)
                                                       : std::string("\x03\x02\x01\x00\x00", 5);
    EXPECT_EQ(std::string(buf, len), expect);
    // The bytes just written are read back in place, so buf must stay allocated until this stream
    // is closed.
    h.fp = fmemopen(buf, len, "rb");
    int i;
    unsigned int u;
    double d;
    ASSERT_EQ(get_binary_item(&h, PLY_UCHAR, &i, &u, &d), 0);
    EXPECT_EQ(u, 3u);
    ASSERT_EQ(get_binary_item(&h, PLY_INT, &i, &u, &d), 0);
    EXPECT_EQ(i, 258);
    // The end of the data gives 1, which callers can tell from the -1 for a bad type.
    EXPECT_EQ(get_binary_item(&h, PLY_INT, &i, &u, &d), 1);  // the stream has ended
    std::fclose(h.fp);
    std::free(buf);
  }
}
