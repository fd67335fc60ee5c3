#!/usr/bin/env python3
"""Runs the scene generator (scene.q47script beside this file) through a
q47host and writes or compares tables of the rules its scenes break.

  generator.py run Q47HOST FIRST COUNT [--rates 30,60,100,1000] [-j N]
               [--fixed] [--repeat K] [--timeout S] [-o TABLE]
      runs seeds FIRST .. FIRST+COUNT-1 (and, with --fixed, the fixed fault
      scenes) at every rate and prints the table: per rule, how many seeds
      broke it, then one line per (seed, rate, rule, figure, what). Every
      K-th seed (10; 0 for none) runs twice, and a second run that answers
      other numbers is a break of the rule "determinism".
  generator.py compare OLD NEW
      lists every (seed, rule) that NEW breaks and OLD does not; exits 1 if
      there is any.
  generator.py check Q47HOST RUNS KNOWN [--part I/N]
      the suite's form: runs the (seed or fixed scene, rate) runs that the
      list file RUNS names (its I-th of N parts), and fails on any break
      that the list file KNOWN does not list, and on any break it lists
      that no longer happens. Under Q47_CHECKED_TREE it runs every sixteenth
      run and fails only on one that does not end well (crash, timeout).
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scene.q47script")
RATES = [30, 60, 100, 1000]


def fixed_scenes():
    """The fixed scenes as (name, their own rates or None)."""
    names = []
    path = os.path.join(HERE, "fixed.txt")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    parts = line.split()
                    rates = [int(r) for r in parts[1].split(",")] if len(parts) > 1 else None
                    names.append((parts[0], rates))
    return names


def run_one(host, what, rate, timeout):
    """One run: (breaks {rule: (figure, what)}, digest, scene, processor seconds)."""
    with tempfile.TemporaryDirectory(prefix="q47gen") as work:
        env = dict(os.environ)
        env["TMPDIR"] = work
        with open(os.path.join(work, "out"), "w+b") as out_file, open(os.path.join(work, "err"), "w+b") as err_file:
            p = subprocess.Popen([host, SCENE, "%s %d" % (what, rate)], cwd=work, env=env,
                                 stdout=out_file, stderr=err_file)
            timer = threading.Timer(timeout, p.kill)
            timer.start()
            _, status, usage = os.wait4(p.pid, 0)
            timer.cancel()
            p.returncode = os.waitstatus_to_exitcode(status)
            seconds = usage.ru_utime + usage.ru_stime
            if not timer.is_alive() and p.returncode == -9:
                return {"timeout": (float(timeout), "ran past %d s" % timeout)}, "", "", seconds
            out_file.seek(0)
            err_file.seek(0)
            p.stdout, p.stderr = out_file.read(), err_file.read()
    out = p.stdout.decode("utf-8", "replace")
    breaks, digest, scene, figures = {}, "", "", []
    for line in out.splitlines():
        parts = line.split("\t")
        if parts[0] == "break" and len(parts) >= 4:
            breaks[parts[1]] = (float(parts[2]), parts[3])
        elif parts[0] == "digest":
            digest = line
        elif parts[0] == "scene":
            scene = parts[1] if len(parts) > 1 else ""
        elif parts[0] == "figure":
            figures.append("\t".join(parts[1:]))
    if p.returncode != 0 or not digest:
        err = p.stderr.decode("utf-8", "replace").strip().splitlines()
        err = [l for l in err if not l.startswith("-")]
        breaks["crash"] = (float(p.returncode), "exit %d: %s" % (p.returncode, err[-1] if err else out[-200:]))
    if figures:
        scene = scene + " | " + " ; ".join(figures)
    return breaks, digest, scene, seconds


def job(host, what, rate, timeout, twice):
    breaks, digest, scene, seconds = run_one(host, what, rate, timeout)
    if twice and "crash" not in breaks and "timeout" not in breaks:
        breaks2, digest2, _, more = run_one(host, what, rate, timeout)
        seconds += more
        if digest2 != digest or sorted(breaks2) != sorted(breaks):
            breaks["determinism"] = (1.0, "a second run answered other numbers")
    return what, rate, breaks, scene, seconds


def run_all(host, items, rates, jobs, timeout, repeat, deadline=None, progress=None):
    """The runs' results; past the deadline (a time.time()) no run starts,
    and those that ran are all there is. Each result also goes to the
    progress file as it comes."""
    host = os.path.abspath(host)
    results = []
    lock = threading.Lock()

    def guarded(what, rate, twice):
        if deadline is not None and time.time() > deadline:
            return None
        r = job(host, what, rate, timeout, twice)
        if progress:
            with lock, open(progress, "a") as f:
                for rule, (figure, text) in sorted(r[2].items()):
                    f.write("%s\t%d\t%s\t%.6g\t%s\n" % (what, rate, rule, figure, text))
                f.write("cost\t%s\t%d\t%.2f\n" % (what, rate, r[4]))
        return r

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = []
        for item in items:
            what, own = item if isinstance(item, tuple) else (item, None)
            twice = repeat > 0 and isinstance(what, int) and what % repeat == 0
            for rate in own or rates:
                futures.append(pool.submit(guarded, what, rate, twice))
        for f in futures:
            r = f.result()
            if r is not None:
                results.append(r)
    return results


def key(what):
    return (0, what, "") if isinstance(what, int) else (1, 0, what)


def table(host, first, count, rates, results, fixed):
    lines = ["# q47host %s" % host,
             "# seeds %d..%d rates %s%s" % (first, first + count - 1, ",".join(map(str, rates)),
                                           " and the fixed scenes" if fixed else "")]
    seeds_by_rule = {}
    rows = []
    scenes = {}
    costs = []
    for what, rate, breaks, scene, seconds in sorted(results, key=lambda r: (key(r[0]), r[1])):
        scenes[what] = scene
        costs.append("cost\t%s\t%d\t%.2f" % (what, rate, seconds))
        for rule, (figure, text) in sorted(breaks.items()):
            seeds_by_rule.setdefault(rule, set()).add(what)
            rows.append("%s\t%d\t%s\t%.6g\t%s" % (what, rate, rule, figure, text))
    lines.append("# rule\tseeds broken (of %d runs)" % len(results))
    for rule in sorted(seeds_by_rule):
        lines.append("total\t%s\t%d" % (rule, len(seeds_by_rule[rule])))
    lines.append("# seed\trate\trule\tfigure\twhat")
    lines.extend(rows)
    lines.append("# scenes")
    for what in sorted(scenes, key=key):
        lines.append("scene\t%s\t%s" % (what, scenes[what]))
    lines.append("# processor seconds per run (%.0f in all)" % sum(r[4] for r in results))
    lines.extend(costs)
    return "\n".join(lines) + "\n"


def read_table(path):
    """The table's breaks {(seed, rule): [lines]} and the (seed, rate) runs it made."""
    broken, ran = {}, set()
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "cost" and len(parts) >= 3:
                ran.add((parts[1], parts[2]))
            if line.startswith("#") or parts[0] in ("total", "scene", "cost"):
                continue
            if len(parts) >= 5:
                broken.setdefault((parts[0], parts[2]), []).append((parts[1], line.rstrip("\n")))
    return broken, ran


def cmd_run(a):
    rates = [int(r) for r in a.rates.split(",")]
    items = list(range(a.first, a.first + a.count))
    if a.fixed:
        items += fixed_scenes()
    deadline = None
    if a.until:
        hours, minutes = (int(x) for x in a.until.split(":"))
        now = time.gmtime()
        deadline = time.time() + ((hours - now.tm_hour) * 60 + minutes - now.tm_min) * 60 - now.tm_sec
    results = run_all(a.host, items, rates, a.jobs, a.timeout, a.repeat, deadline,
                      a.output + ".partial" if a.output else None)
    text = table(a.host, a.first, a.count, rates, results, a.fixed)
    if a.output:
        with open(a.output, "w") as f:
            f.write(text)
        for line in text.splitlines():
            if line.startswith("total\t") or line.startswith("# rule"):
                print(line)
    else:
        sys.stdout.write(text)
    return 0


def cmd_compare(a):
    (old, old_ran), (new, new_ran) = read_table(a.old), read_table(a.new)
    # Only the runs both tables made count.
    both = old_ran & new_ran

    def keep(table):
        kept = {}
        for (what, rule), lines in table.items():
            lines = [l for rate, l in lines if (what, rate) in both or not (old_ran and new_ran)]
            if lines:
                kept[(what, rule)] = lines
        return kept

    old, new = keep(old), keep(new)
    if old_ran and new_ran:
        print("# %d runs in both tables" % len(both))
    worse = sorted(k for k in new if k not in old)
    for k in worse:
        for line in new[k]:
            print("new\t" + line)
    better = sorted(k for k in old if k not in new)
    print("# %d (seed, rule) broken in %s and not in %s; %d the other way" % (len(worse), a.new, a.old, len(better)))
    return 1 if worse else 0


def read_runs(path):
    """The (name or seed, rate) runs a list file names, one "NAME RATE" a line."""
    runs = []
    with open(os.path.join(HERE, path)) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) >= 2:
                what = int(line[0]) if line[0].isdigit() else line[0]
                runs.extend((what, int(r)) for r in line[1].split(","))
    return runs


def cmd_check(a):
    runs = read_runs(a.runs)
    index, parts = (int(x) for x in a.part.split("/"))
    runs = runs[index - 1::parts]
    # The checked trees' builds reach other numbers (their floating point is
    # compiled otherwise): there the runs only have to end, every sixteenth of
    # those below 1,000 steps a second, whose ten times the steps the
    # optimised tree runs in full.
    checked = bool(os.environ.get("Q47_CHECKED_TREE"))
    if checked:
        runs = [run for run in runs if run[1] < 1000][::16]
    known = set()
    with open(os.path.join(HERE, a.known)) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if len(line) >= 3:
                known.add((line[0], int(line[1]), line[2]))
    host = os.path.abspath(a.host)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = [pool.submit(job, host, what, rate, a.timeout, False) for what, rate in runs]
        results = [f.result() for f in futures]
    status = 0
    seen = set()
    for what, rate, breaks, scene, _ in results:
        for rule, (figure, text) in sorted(breaks.items()):
            k = (str(what), rate, rule)
            seen.add(k)
            if checked and rule not in ("crash", "timeout"):
                continue
            if k not in known:
                print("breaks\t%s\t%d\t%s\t%.6g\t%s\t(%s)" % (what, rate, rule, figure, text, scene))
                status = 1
    ran = set((str(w), r) for w, r, _, _, _ in results)
    for k in sorted(known):
        if not checked and (k[0], k[1]) in ran and k not in seen:
            print("holds now, take it off %s:\t%s\t%d\t%s" % (a.known, k[0], k[1], k[2]))
            status = 1
    print("%d runs, %.1f s of processor time, %s" % (len(results), sum(r[4] for r in results),
                                                     "as listed" if status == 0 else "not as listed"))
    return status


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("host")
    r.add_argument("first", type=int)
    r.add_argument("count", type=int)
    r.add_argument("--rates", default=",".join(map(str, RATES)))
    r.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    r.add_argument("--fixed", action="store_true")
    r.add_argument("--repeat", type=int, default=10)
    r.add_argument("--timeout", type=int, default=600)
    r.add_argument("-o", "--output")
    r.add_argument("--until", help="HH:MM (UTC): start no run after it; the table holds the runs made")
    c = sub.add_parser("compare")
    c.add_argument("old")
    c.add_argument("new")
    k = sub.add_parser("check")
    k.add_argument("host")
    k.add_argument("runs", help="a list file beside this one: NAME-OR-SEED RATE[,RATE...] a line")
    k.add_argument("known", help="the list file of known breaks: NAME RATE RULE a line")
    k.add_argument("--part", default="1/1", help="I/N: every N-th run from the I-th")
    k.add_argument("-j", "--jobs", type=int, default=1)
    k.add_argument("--timeout", type=int, default=110)
    a = p.parse_args()
    return {"run": cmd_run, "compare": cmd_compare, "check": cmd_check}[a.command](a)


if __name__ == "__main__":
    sys.exit(main())
