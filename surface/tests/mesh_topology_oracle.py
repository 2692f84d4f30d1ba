"""Independent check of the mesh topology routines.

  mesh_topology_oracle.py make DIR    writes the fixture meshes (NAME.faces,
                                      NAME.nodes for the winding fixture)
  mesh_topology_oracle.py check DIR   checks NAME.ours (edge list, neighbour
                                      rings, incidence) and NAME.repaired
                                      (re-wound faces) against numpy

Exit status 0 when everything agrees; the first disagreements are printed.
"""
import sys
import numpy as np

RNG = np.random.default_rng(20240611)
CLOSED = {"octahedron", "two_octahedra", "icosphere"}


def icosphere(levels):
    t = (1.0 + 5 ** 0.5) / 2.0
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
         (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10),
         (8, 6, 7), (9, 8, 1)]
    verts = [np.array(p, float) / np.linalg.norm(p) for p in v]
    for _ in range(levels):
        mid = {}

        def m(a, b):
            key = (min(a, b), max(a, b))
            if key not in mid:
                p = verts[a] + verts[b]
                verts.append(p / np.linalg.norm(p))
                mid[key] = len(verts) - 1
            return mid[key]

        nf = []
        for a, b, c in f:
            ab, bc, ca = m(a, b), m(b, c), m(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        f = nf
    return np.array(verts, np.float32), np.array(f, np.int64)


def shuffled(nodes, faces):
    """Random node numbering and triangle order, so that triangle 0 does not hold the smallest nodes."""
    perm = RNG.permutation(len(nodes))
    new_nodes = np.empty_like(nodes)
    new_nodes[perm] = nodes
    faces = perm[faces][RNG.permutation(len(faces))]
    return new_nodes, faces


OCTA = np.array([(0, 1, 2), (0, 2, 3), (0, 3, 4), (0, 4, 1), (5, 2, 1), (5, 3, 2), (5, 4, 3), (5, 1, 4)])


def write_faces(d, name, faces, n_node):
    with open(f"{d}/{name}.faces", "w") as out:
        out.write(f"{n_node} {len(faces)}\n")
        np.savetxt(out, faces, fmt="%d")


def make(d):
    write_faces(d, "one_tri", np.array([(0, 1, 2)]), 3)
    write_faces(d, "two_tri", np.array([(0, 1, 2), (2, 1, 3)]), 4)
    write_faces(d, "octahedron", OCTA, 6)
    write_faces(d, "three_on_edge", np.array([(0, 1, 2), (1, 0, 3), (0, 1, 4)]), 5)
    write_faces(d, "two_octahedra", np.vstack([OCTA + 6, OCTA]), 12)
    nodes, faces = shuffled(*icosphere(6))
    write_faces(d, "icosphere", faces, len(nodes))
    nodes, faces = shuffled(*icosphere(5))
    flip = RNG.random(len(faces)) < 0.3
    faces[flip] = faces[flip][:, ::-1]
    write_faces(d, "sphere_flipped", faces, len(nodes))
    np.savetxt(f"{d}/sphere_flipped.nodes", nodes, fmt="%.7f")


def read_faces(d, name):
    with open(f"{d}/{name}.faces") as f:
        n_node, _ = map(int, f.readline().split())
        faces = np.loadtxt(f, dtype=np.int64, ndmin=2)
    return n_node, faces


class Checker:
    def __init__(self, name):
        self.name, self.errors = name, 0

    def expect(self, ok, what):
        if not ok:
            self.errors += 1
            if self.errors <= 10:
                print(f"** {self.name}: {what}")


def read_ours(path):
    sections, cur = {}, None
    for line in open(path):
        parts = line.split()
        if parts and parts[0].isalpha():
            cur = parts[0]
            sections[cur] = {"head": [int(x) for x in parts[1:]], "rows": []}
        elif cur is not None:
            sections[cur]["rows"].append([int(x) for x in parts])
    return sections


def check_topology(d, name):
    c = Checker(name)
    n_node, F = read_faces(d, name)
    nt = len(F)
    ours = read_ours(f"{d}/{name}.ours")
    n_el, n_unique, max_h, min_h, n_elloc = ours["EL"]["head"]
    rows = np.array(ours["EL"]["rows"], np.int64).reshape(-1, 5)
    c.expect(n_el == 3 * nt and len(rows) == 3 * nt, "row count")

    # Expected rows: (a,b) walked a->b, (b,c) walked b->c, (a,c) walked c->a.
    frm = np.concatenate([F[:, 0], F[:, 1], F[:, 2]])
    to = np.concatenate([F[:, 1], F[:, 2], F[:, 0]])
    tri = np.tile(np.arange(nt), 3)
    exp = np.stack([np.minimum(frm, to), np.maximum(frm, to), np.where(frm > to, 1, -1), tri], axis=1)
    exp = exp[np.lexsort(exp.T[::-1])]
    got = rows[:, :4][np.lexsort(rows[:, :4].T[::-1])]
    c.expect(np.array_equal(exp, got), "rows (nodes, flag, triangle) differ as a set")
    keys = rows[:, 0] * (n_elloc + 1) + rows[:, 1]
    c.expect(bool(np.all(np.diff(keys) >= 0)), "rows not in ascending order")

    uk, first, counts = np.unique(keys, return_index=True, return_counts=True)
    hosts = np.full(len(rows), -1)
    hosts[first] = counts
    c.expect(np.array_equal(hosts, rows[:, 4]), "host counts")
    c.expect(n_unique == len(uk), f"N_Unique_Edges {n_unique} != {len(uk)}")
    c.expect((max_h, min_h) == (counts.max(), counts.min()), "min/max hosts")
    if name in CLOSED:
        c.expect(n_unique * 2 == 3 * nt and min_h == max_h == 2, "closed mesh: N_Unique_Edges != 3F/2")

    limb = np.array(ours["TL"]["rows"], np.int64)
    order = np.lexsort((np.arange(len(rows)), rows[:, 3]))
    c.expect(np.array_equal(limb, order.reshape(nt, 3)), "Tri_limb")

    loc = np.array(ours["LOC"]["rows"][0], np.int64)
    exp_loc = np.full(F.max() + 1, -1)
    lo_first = np.unique(rows[:, 0], return_index=True)
    exp_loc[lo_first[0]] = lo_first[1]
    c.expect(n_elloc == F.max() + 1 and np.array_equal(loc, exp_loc), "ELloc")

    # First neighbours.
    pairs = np.unique(np.stack([exp[:, 0], exp[:, 1]], axis=1), axis=0)
    nbrs = [set() for _ in range(max(n_node, F.max() + 1))]
    for a, b in pairs:
        nbrs[a].add(int(b))
        nbrs[b].add(int(a))
    faceset = {frozenset(map(int, f)) for f in F}
    fn_n, fn_max = ours["FN"]["head"]
    fn = ours["FN"]["rows"]
    c.expect(fn_n == len(nbrs) and fn_max == max(len(s) for s in nbrs), "FN sizes")
    for n, row in enumerate(fn):
        node_id, cnt, ring = row[0], row[1], row[2:]
        expected = nbrs[n]
        c.expect(cnt == len(expected) and set(ring) == expected and len(ring) == cnt, f"neighbours of node {n}")
        c.expect(node_id == (n if expected else 0), f"NodeId of node {n}")
        if not expected:
            continue
        c.expect(ring[0] == min(expected), f"ring of node {n} does not start at its smallest neighbour")
        if name in CLOSED:
            closed = all(frozenset((n, ring[i], ring[(i + 1) % cnt])) in faceset for i in range(cnt))
            c.expect(closed, f"ring of node {n} is not closed: {ring}")
            second = min(x for x in expected if frozenset((n, ring[0], x)) in faceset)
            c.expect(ring[1] == second, f"ring of node {n} runs the wrong way")

    # Triangles hosting each edge, and the fans round nodes.
    host = {}
    for t, f in enumerate(F):
        for a, b in ((f[0], f[1]), (f[1], f[2]), (f[0], f[2])):
            host.setdefault((int(min(a, b)), int(max(a, b))), []).append(t)
    for row in ours["INC"]["rows"]:
        lo, hi, cnt, ts = row[0], row[1], row[2], row[3:]
        c.expect(sorted(ts) == sorted(host[(lo, hi)]) and cnt == len(ts), f"hosts of edge {lo} {hi}")
    c.expect(len(ours["INC"]["rows"]) == len(host), "every edge queried")
    if name in CLOSED:
        fans = [[] for _ in nbrs]
        for t, f in enumerate(F):
            for n in f:
                fans[n].append(t)
        for n, row in enumerate(ours["NI"]["rows"]):
            ok, ts = row[0], row[1:]
            c.expect(ok == 1 and sorted(ts) == sorted(fans[n]), f"triangles round node {n}")
            linked = all(len(set(F[ts[i]]) & set(F[ts[(i + 1) % len(ts)]])) == 2 for i in range(len(ts)))
            c.expect(linked, f"fan of node {n} is not in ring order")
    return c.errors


def check_winding(d):
    c = Checker("sphere_flipped")
    _, F0 = read_faces(d, "sphere_flipped")
    nodes = np.loadtxt(f"{d}/sphere_flipped.nodes", dtype=np.float64)
    with open(f"{d}/sphere_flipped.repaired") as f:
        F = np.loadtxt(f, dtype=np.int64, ndmin=2)
    c.expect(F.shape == F0.shape, "face count")
    same = np.all(F == F0, axis=1) | np.all(F == F0[:, ::-1], axis=1)
    c.expect(bool(np.all(same)), "a triangle changed other than by reversal")
    p0, p1, p2 = nodes[F[:, 0]], nodes[F[:, 1]], nodes[F[:, 2]]
    normal = np.cross(p1 - p0, p2 - p0)
    outward = np.sign(np.einsum("ij,ij->i", normal, (p0 + p1 + p2) / 3.0))
    c.expect(bool(np.all(outward == outward[0])), f"{np.sum(outward != outward[0])} normals disagree with triangle 0's")
    flipped_before = np.sign(np.einsum("ij,ij->i", np.cross(nodes[F0[:, 1]] - nodes[F0[:, 0]], nodes[F0[:, 2]] - nodes[F0[:, 0]]), nodes[F0[:, 0]]))
    c.expect(bool(np.any(flipped_before != flipped_before[0])), "fixture had nothing to repair")
    return c.errors


def main():
    what, d = sys.argv[1], sys.argv[2]
    if what == "make":
        make(d)
        return 0
    errors = sum(check_topology(d, n) for n in
                 ["one_tri", "two_tri", "octahedron", "three_on_edge", "two_octahedra", "icosphere"])
    errors += check_winding(d)
    print(f"mesh topology oracle: {errors} disagreements")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
