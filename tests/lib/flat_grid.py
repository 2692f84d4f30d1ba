# A flat n x n unit grid as an ASCII surface (two triangles per square), for
# the surface programs' tests: `flat_grid.py NAME N` or write_grid(NAME, N).
import sys


def write_grid(name, n):
    with open(name, "w") as f:
        f.write("#!ascii flat grid\n%d %d\n" % (n * n, 2 * (n - 1) ** 2))
        for j in range(n):
            for i in range(n):
                f.write("%d %d 0 0\n" % (i, j))
        for j in range(n - 1):
            for i in range(n - 1):
                a = j * n + i
                f.write("%d %d %d 0\n%d %d %d 0\n" % (a, a + 1, a + n + 1, a, a + n + 1, a + n))


if __name__ == "__main__":
    write_grid(sys.argv[1], int(sys.argv[2]))
