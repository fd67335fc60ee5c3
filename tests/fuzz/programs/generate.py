#!/usr/bin/env python3
"""Generated script programs run by two runtimes, their outputs compared.

Each program, chosen by its seed, fills, reads, grows, empties and drops
tables of every key kind and size (arrays with holes, hash parts, tables of
tables, weak tables), makes strings from a few bytes to tens of kilobytes,
and asks the collector for collections, its count and its threshold in
between; it prints what it reads (the keys of a table sorted, as keys that are
tables hash by their address).
Two builds that differ only in how they hold tables, strings and memory
print the same values and error messages for every program. They print the
same counts of `gcinfo`, and find the same weak entries collected, when
they also count the same bytes for what they hold and leave the same values
in the stack slots above a call: the collector takes a value it finds in a
frame's slots as alive until something is written over it, so a build that
stops writing a slot there (a library function that no longer pushes on
the stack) keeps a dead value longer, and where that value tips a count
past a kilobyte, or the collector's moment, the two builds' counts part.

  python3 tests/fuzz/programs/generate.py BEFORE AFTER [COUNT [FIRST_SEED]]

runs COUNT programs (1000 by default) through both runners (paths of
q47lua builds) four at a time and names every seed whose outputs differ,
with the program written to the scratch folder it names, and whether only
the collector's lines (`gc` and `weak`) differ; the last line gives the
figures. The exit status is 1 when any program differed, on any line.
`--show SEED` prints one program.
"""
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

KEYS_INT = ["1", "2", "3", "0", "-1", "7", "16", "17", "100", "1000", "16777216",
            "16777217", "2147483647", "-2147483648", "4294967296"]
KEYS_FLOAT = ["0.5", "-0.5", "1.5", "1e300", "-1e-300", "3.25", "2^53"]
WORDS = ["a", "b", "n", "x", "name", "value", "key", "next", "__index", "len",
         "table", "k1", "k2", "item", "zz"]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.lines = []
        self.depth = 0
        self.tables = ["t1", "t2", "t3"]

    def emit(self, text):
        self.lines.append("  " * self.depth + text)

    def pick(self, seq):
        return self.r.choice(seq)

    def key(self):
        k = self.r.randrange(9)
        if k < 3:
            return self.pick(KEYS_INT)
        if k == 3:
            return self.pick(KEYS_FLOAT)
        if k < 6:
            return '"%s"' % self.pick(WORDS)
        if k == 6:
            return "i"
        if k == 7:
            return self.pick(["true", "false", "2^31", "-0"])
        return '"s" .. %d' % self.r.randrange(0, 200)

    def value(self):
        k = self.r.randrange(8)
        if k < 3:
            return str(self.r.randrange(-5, 1000))
        if k == 3:
            return '"%s"' % self.pick(WORDS)
        if k == 4:
            return "{%s}" % ", ".join(str(self.r.randrange(9)) for _ in range(self.r.randrange(5)))
        if k == 5:
            return "i * 0.5"
        if k == 6:
            return "true"
        return "string.rep(\"%s\", %d)" % (self.pick("abcxyz"), self.pick([1, 10, 100, 1000, 3000, 20000]))

    def tab(self):
        return self.pick(self.tables)

    def stmt(self):
        k = self.r.randrange(23)
        t = self.tab()
        if k < 4:
            self.emit("%s[%s] = %s" % (t, self.key(), self.value()))
        elif k == 4:
            self.emit("%s[%s] = nil" % (t, self.key()))
        elif k == 5:
            n = self.pick([3, 10, 64, 65, 200, 1000, 1500, 5000])
            step = self.pick([1, 1, 2, -1])
            if step > 0:
                self.emit("for i = 1, %d, %d do %s[i] = i end" % (n, step, t))
            else:
                self.emit("for i = %d, 1, -1 do %s[i] = i end" % (n, t))
        elif k == 6:
            n = self.pick([5, 50, 300, 2000])
            self.emit("for i = 1, %d do %s[\"k\" .. i] = i; %s[i * 3] = i end" % (n, t, t))
        elif k == 7:
            self.emit("for i = 1, %d do %s[i] = nil end" % (self.pick([5, 100, 2000]), t))
        elif k == 8:
            self.emit("show(\"%s\", %s)" % (t, t))
        elif k == 9:
            self.emit("%s = {}" % t)
        elif k == 10:
            n = self.pick([10, 100, 200, 400])
            m = self.pick([10, 100, 200, 300])
            self.emit("do local m = {} for i = 1, %d do local row = {} for j = 1, %d do row[j] = i + j end m[i] = row end"
                      " %s.grid = m; print(\"grid\", m[%d][%d]) end" % (n, m, t, n, m))
        elif k == 11:
            self.emit("collectgarbage(%s)" % self.pick(["", "0", "1", "100000"]))
        elif k == 12:
            self.emit("print(\"gc\", gcinfo())")
        elif k == 13:
            mode = self.pick(["k", "v", "kv"])
            # the only keys that are tables, in a table dropped and collected
            # before anything else is counted
            self.emit("collectgarbage() do local w = setmetatable({}, {__mode = \"%s\"}) for i = 1, %d do w[{}] = i; w[i] = {}; w[\"w\" .. i] = \"v\" .. i end"
                      " w[keys[1]] = keys[2] collectgarbage() local n = 0 for _ in pairs(w) do n = n + 1 end print(\"weak\", n) end collectgarbage()"
                      % (mode, self.pick([1, 5, 30])))
        elif k == 14:
            self.emit("print(\"len\", getn(%s))" % t)
        elif k == 15:
            self.emit("%s[getn(%s) + 1] = %s" % (t, t, self.value()))
        elif k == 16:
            # table.insert and table.remove record sizes in a table keyed by
            # tables, whose layout, and so the collector's count, follows
            # their addresses: moves done by hand instead
            self.emit("do local n = getn(%s) if n > 0 then print(\"removed\", type(%s[1]))"
                      " for j = 1, n - 1 do %s[j] = %s[j + 1] end %s[n] = nil end end" % (t, t, t, t, t))
        elif k == 17:
            self.emit("print(\"pcall\", pcall(function() %s[%s] = 1 end))" % (t, self.pick(["nil", "0/0", "1"])))
        elif k == 18:
            self.emit("do local s = \"\" for i = 1, %d do s = s .. string.char(65 + math.mod(i, 26)) end %s.str = s;"
                      " print(\"str\", string.len(s), string.sub(s, -5)) end" % (self.pick([10, 300, 2000]), t))
        elif k == 19:
            self.emit("do local c = coroutine.wrap(function() local x = {} for i = 1, %d do x[i] = {i} coroutine.yield(i) end end)"
                      " local s = 0 for i = 1, %d do s = s + c() end print(\"co\", s) end" % (self.pick([5, 50]), 5))
        elif k == 21:
            # library functions the interpreter may answer in line, with
            # arguments of every kind, inside a protected call
            num = lambda: self.pick(["i", "-i", "i * 0.5", "0", "-0", "0/0", "1/0", "2^31", "-2^31 - 1",
                                     "\"12\"", "nil", "t1", "7.75", "-2.5"])
            calls = ["math.floor(%s)" % num(), "math.mod(%s, %s)" % (num(), num()), "math.abs(%s)" % num(),
                     "math.ceil(%s)" % num(), "math.sqrt(%s)" % num(),
                     "string.sub(%s, %s, %s)" % (self.pick(["\"abcdef\"", "i", "\"\""]), num(), num()),
                     "string.byte(%s, %s)" % (self.pick(["\"abcdef\"", "\"\"", "i"]), num()),
                     "string.len(%s)" % self.pick(["\"abc\"", "i", "t2"]),
                     # sizes kept in the field "n": no table keyed by address
                     "(function() local u = {n = %s, 1, 2} table.insert(u, %s) table.insert(u, %s)"
                     " return getn(u), u.n, type(u[getn(u)]), type(u[3]), table.insert(u, 1) end)()"
                     % (self.pick(["0", "2", "\"3\"", "2.5", "i"]), num(), num()),
                     "table.insert(%s, %s)" % (self.pick(["i", "\"abc\"", "nil"]), num()),
                     "tonumber(%s)" % self.pick(["i", "\" 0x10 \"", "\"1e2\"", "\"x\"", "nil", "t1", "-2^31 - 1"])]
            self.emit("print(\"lib\", pcall(function() return %s end))" % self.pick(calls))
        elif k == 20 and self.depth < 2:
            self.emit("for i = 1, %d do" % self.pick([2, 5, 30]))
            self.depth += 1
            for _ in range(self.r.randrange(1, 4)):
                self.stmt()
            self.depth -= 1
            self.emit("end")
        else:
            self.emit("copy(%s, %s)" % (self.tab(), self.tab()))

    def program(self):
        self.emit("local getn = table.getn")
        self.emit("local i = 7")
        self.emit("local keys = {{}, {}, {}, {}, {}}")
        self.emit("local t1, t2, t3 = {}, {n = 3}, {1, 2, 3, x = 1}")
        self.emit("local function show(name, t)")
        self.emit("  local n, parts = 0, {}")
        self.emit("  for k, v in pairs(t) do")
        self.emit("    n = n + 1")
        self.emit("    local kk = tostring(k)")
        self.emit("    local vv = type(v) == \"table\" and \"tab\" or (type(v) == \"string\" and string.len(v) > 20 and string.len(v) or tostring(v))")
        self.emit("    parts[n] = kk .. \"=\" .. vv")
        self.emit("  end")
        self.emit("  table.sort(parts)")
        self.emit("  for i = 41, n do parts[i] = nil end")
        self.emit("  print(name, n, table.concat(parts, \" \"))")
        self.emit("end")
        # copied in an order no address decides
        self.emit("local function copy(src, dst)")
        self.emit("  local ks, n = {}, 0")
        self.emit("  for k in pairs(src) do n = n + 1; ks[n] = k end")
        self.emit("  table.sort(ks, function(a, b) if type(a) ~= type(b) then return type(a) < type(b) end"
                  " if type(a) == \"boolean\" then return not a and b end return a < b end)")
        self.emit("  for j = 1, n do dst[ks[j]] = src[ks[j]] end")
        self.emit("end")
        for _ in range(self.r.randrange(10, 40)):
            self.stmt()
        for t in self.tables:
            self.emit("show(\"%s\", %s)" % (t, t))
        self.emit("print(\"gc\", gcinfo())")
        return "\n".join(self.lines) + "\n"


def run(runner, path):
    try:
        p = subprocess.run([runner, path], capture_output=True, timeout=60)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


COLLECTOR_LINES = (b"gc\t", b"weak\t")


def collector_only(a, b):
    """Whether two runs' outputs part only on lines of the collector's counts."""
    if a[0] != b[0] or a[2] != b[2]:
        return False
    la, lb = a[1].split(b"\n"), b[1].split(b"\n")
    if len(la) != len(lb):
        return False
    return all(x == y or (x.startswith(COLLECTOR_LINES) and y.startswith(x[:x.index(b"\t") + 1]))
               for x, y in zip(la, lb))


def main(argv):
    if len(argv) >= 3 and argv[1] == "--show":
        sys.stdout.write(Gen(int(argv[2])).program())
        return 0
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    before, after = argv[1], argv[2]
    count = int(argv[3]) if len(argv) > 3 else 1000
    first = int(argv[4]) if len(argv) > 4 else 1
    scratch = tempfile.mkdtemp(prefix="progfuzz")
    # the runner's own path is a string in the state, counted by the
    # collector like any other: both are called by paths of one length
    runners = []
    for name, path in (("a", before), ("b", after)):
        os.mkdir(os.path.join(scratch, name))
        runners.append(os.path.join(scratch, name, "q47lua"))
        os.symlink(os.path.abspath(path), runners[-1])
    before, after = runners

    def one(seed):
        path = os.path.join(scratch, "p%d.lua" % seed)
        with open(path, "w") as f:
            f.write(Gen(seed).program())
        a, b = run(before, path), run(after, path)
        if a != b:
            return seed, collector_only(a, b)
        os.remove(path)
        return None

    with ThreadPoolExecutor(max_workers=4) as pool:
        differing = [d for d in pool.map(one, range(first, first + count)) if d is not None]
    for s, counts in differing:
        print("differs: seed %d (%s/p%d.lua)%s" % (s, scratch, s, " on the collector's lines only" if counts else ""))
    print("%d programs, %d differ (%d on the collector's lines only)" %
          (count, len(differing), sum(1 for _, counts in differing if counts)))
    if not differing:
        for name in ("a", "b"):
            os.remove(os.path.join(scratch, name, "q47lua"))
            os.rmdir(os.path.join(scratch, name))
        os.rmdir(scratch)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
