#!/usr/bin/env python3
"""The performance table: runs the benchmarks of a Release build (and with --peer the peer
engine's projects under bench/peer/), prints one table and, with --write, puts it with the
machine it ran on into docs/performance.md between its markers. Started by scripts/bench."""
import argparse
import datetime
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
CELLBLOCK = os.path.join(BUILD, "src", "cellblock")
DOC = os.path.join(ROOT, "docs", "performance.md")
BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"
PEER = "godot3-server"


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def run(cmd, cores, **kw):
    out = subprocess.run(["taskset", "-c", cores] + cmd, capture_output=True, text=True, **kw)
    if out.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({out.returncode}): {out.stderr.strip()[-400:]}")
    return out.stdout


def timed(cmd, cores, env=None):
    """Wall seconds and peak memory (MiB) of one process, with its standard output. Waited for by
    its own id, so the memory is that process's alone (taskset becomes the command)."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        start = time.perf_counter()
        p = subprocess.Popen(["taskset", "-c", cores] + cmd, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if p.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed ({p.returncode}): {err.read().strip()[-400:]}")
        return wall, usage.ru_maxrss / 1024.0, out.read()


def stats(values):
    return (min(values), statistics.median(values), max(values)) if values else None


# ---- Our benchmarks ----

def gbench(name, filt, runs, cores):
    """Each repetition of each case: {case name: [ {real_time, counters...}, ... ]}."""
    exe = os.path.join(BUILD, "bench", name)
    # Through a file: what the game prints goes to standard output too.
    with tempfile.NamedTemporaryFile("r", suffix=".json") as out:
        run([exe, f"--benchmark_filter={filt}", f"--benchmark_repetitions={runs}", f"--benchmark_out={out.name}",
             "--benchmark_out_format=json"], cores)
        text = out.read()
    if not text.strip():
        raise RuntimeError(f"{name}: no case matches {filt}")
    cases = {}
    for b in json.loads(text)["benchmarks"]:
        if b.get("run_type") == "iteration":
            cases.setdefault(b["run_name"], []).append(b)
    if not cases:
        raise RuntimeError(f"{name}: no case matches {filt}")
    return cases


def one_case(cases):
    (rows,) = cases.values()
    return rows


def field(rows, key):
    return [float(r[key]) for r in rows]


def headless_start(runs, cores):
    walls, rss = [], []
    with tempfile.TemporaryDirectory() as data:  # a used data folder after the first run
        for k in range(runs + 1):
            wall, mem, _ = timed([CELLBLOCK, "--headless", "--frames", "1", "--data-dir", data], cores)
            if k:
                walls.append(wall * 1000.0)
                rss.append(mem)
    return walls, rss


def autoplay(runs, cores):
    """Times faster than real time (frames at 1/60 s over the process's wall) and peak memory."""
    speed, rss = [], []
    with tempfile.TemporaryDirectory() as tmp:
        times = os.path.join(tmp, "times")
        for _ in range(runs):
            wall, mem, out = timed([CELLBLOCK, "--headless", "--autoplay", "--frame-times", times], cores)
            if "10 of 10 levels won" not in out:
                raise RuntimeError("the autoplay did not win every level: " + out.strip().splitlines()[-1])
            with open(times) as f:
                frames = sum(1 for _ in f)
            speed.append(frames / 60.0 / wall)
            rss.append(mem)
    return speed, rss


def window(what, runs, cores, frames, times_file=None):
    """Mean and p99 frame times (ms) and peak memory (MiB) of `runs` windowed runs."""
    means, p99s, rss = [], [], []
    env = dict(os.environ, CELLBLOCK_BENCH_CORES=cores)
    with tempfile.TemporaryDirectory() as tmp:
        env["CELLBLOCK_BENCH_RSS"] = os.path.join(tmp, "rss")
        for k in range(runs):
            extra = ["--frame-times", times_file] if times_file and k == 0 else []
            out = subprocess.run([os.path.join(ROOT, "scripts", "bench-window"), what, str(frames)] + extra,
                                 capture_output=True, text=True, env=env)
            m = re.search(r"window: \d+ frames, mean ([\d.]+) ms, p99 ([\d.]+) ms", out.stdout)
            if out.returncode != 0 or not m:
                raise RuntimeError(f"bench-window {what} failed: {out.stderr.strip()[-400:]}")
            means.append(float(m.group(1)))
            p99s.append(float(m.group(2)))
            with open(env["CELLBLOCK_BENCH_RSS"]) as f:
                rss.append(int(f.read().split()[-1]) / 1024.0)
    return means, p99s, rss


# ---- The peer ----

def peer_run(project, runs, cores, fps, key):
    """The figure the project's script prints (`peer KEY VALUE ...`), wall seconds, peak MiB."""
    values, walls, rss = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        # A copy, so whatever the peer writes next to its project stays out of the work tree.
        path = os.path.join(tmp, project)
        shutil.copytree(os.path.join(ROOT, "bench", "peer", project), path)
        env = dict(os.environ, HOME=tmp, XDG_DATA_HOME=tmp, XDG_CONFIG_HOME=tmp, XDG_CACHE_HOME=tmp)
        for _ in range(runs):
            wall, mem, out = timed([shutil.which(PEER), "-l", "en", "--path", path, "--fixed-fps", str(fps)], cores,
                                   env=env)
            m = re.search(rf"^peer {key} ([\d.]+)", out, re.M)
            if not m:
                raise RuntimeError(f"peer project {project} printed no {key}: {out.strip()[-300:]}")
            values.append(float(m.group(1)))
            walls.append(wall * 1000.0)
            rss.append(mem)
    return values, walls, rss


def peer_version():
    out = subprocess.run([PEER, "--version"], capture_output=True, text=True)
    return out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "unknown"


# ---- The table ----

class Row:
    def __init__(self, name, unit, ours, peer, ratio, goal, met):
        self.name, self.unit, self.ours, self.peer, self.ratio = name, unit, ours, peer, ratio
        self.goal, self.met = goal, met


def fmt_num(x):
    if x == 0:
        return "0"
    a = abs(x)
    if a < 0.001:  # an allocation every few thousand frames must not read as none
        return f"{x:.1e}"
    return f"{x:.0f}" if a >= 100 else f"{x:.1f}" if a >= 10 else f"{x:.2f}" if a >= 0.1 else f"{x:.3f}"


def fmt_stats(s, unit=""):
    if s is None:
        return "—"
    lo, med, hi = s
    return f"{fmt_num(lo)} / **{fmt_num(med)}** / {fmt_num(hi)}" + (f" {unit}" if unit else "")


def fmt_ratio(r):
    if r is None:
        return "—"
    if isinstance(r, tuple):
        return f"{fmt_num(r[0])} / **{fmt_num(r[1])}** / {fmt_num(r[2])}"
    return fmt_num(r)


def judge(value, goal):
    """A goal is "<= x", ">= x" or "= x"; judged on the median."""
    if goal is None or value is None:
        return None
    op, x = goal.split()
    x = float(x)
    return value <= x if op == "<=" else value >= x if op == ">=" else value == x


def add(rows, name, unit, ours, peer=None, ratio=None, goal=None, ratio_goal=True):
    o = stats(ours) if isinstance(ours, list) else ours
    p = stats(peer) if isinstance(peer, list) else peer
    r = stats(ratio) if isinstance(ratio, list) else ratio
    judged = (r[1] if isinstance(r, tuple) else r) if ratio_goal else (o[1] if o else None)
    rows.append(Row(name, unit, o, p, r, goal, judge(judged, goal)))


def table(rows):
    lines = ["| Figure | Ours (min / **median** / max) | Peer (min / **median** / max) | Ratio | Goal | |",
             "|---|---|---|---|---|---|"]
    for r in rows:
        met = "—" if r.met is None else "met" if r.met else "**missed**"
        goal = r.goal.replace("<=", "≤").replace(">=", "≥") if r.goal else "—"
        lines.append(f"| {r.name} | {fmt_stats(r.ours, r.unit)} | {fmt_stats(r.peer, r.unit)} | {fmt_ratio(r.ratio)} "
                     f"| {goal} | {met} |")
    return "\n".join(lines)


def tree_state():
    """The commit measured, and whether the work tree differed from it when the run began."""
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"], capture_output=True,
                           text=True).stdout.strip()
    return commit + (" (with changes not committed)" if dirty else "")


def machine(runs, cores, with_peer, tree):
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem = int(f.readline().split()[1]) / 1024 / 1024
    load = open("/proc/loadavg").read().split()[:3]
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    peer = f"; peer: {peer_version()}" if with_peer else "; peer not run"
    return (f"Measured {date} at commit {tree} on "
            f"{cpu}, {os.cpu_count()} cores, {mem:.0f} GiB memory, load average {' '.join(load)}; "
            f"benchmarks pinned to cores {cores}, {runs} runs each{peer}.")


# ---- Pictures ----

def plot(times_file, png, title, budget=None):
    with open(times_file) as f:
        ms = sorted(float(x) for x in f if x.strip())
    p99 = ms[max(0, min(len(ms), -(-99 * len(ms) // 100)) - 1)]  # nearest rank, as the game's own p99
    # A start-up frame or a scene switch would flatten the rest: the axis stops at 3 times the
    # 99th percentile and the title counts what is above it.
    top = 3.0 * p99
    above = sum(1 for x in ms if x > top)
    if above:
        title += f" ({above} frame{'s' if above > 1 else ''} above the top, the highest {ms[-1]:.1f} ms)"
    script = f"""
set terminal pngcairo size 1000,420 font ",10" noenhanced
set output '{png}'
set title '{title}'
set xlabel 'frame'
set ylabel 'frame time (ms)'
set grid ytics
set key top right
set yrange [0:{top}]
set xrange [0:{len(ms) - 1}]
plot '{times_file}' using 0:1 with lines lw 1 lc rgb '#3060a0' title 'frame time', \\
     {p99} with lines dt 2 lw 2 lc rgb '#c03020' title sprintf('99th percentile %.3g ms', {p99})
"""
    if budget:
        script = script.rstrip() + f", \\\n     {budget} with lines dt 3 lw 2 lc rgb '#208040' title 'budget {budget} ms'\n"
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    return p99


# ---- Main ----

def main():
    ap = argparse.ArgumentParser(prog="scripts/bench")
    ap.add_argument("--peer", action="store_true", help="also run the peer engine's projects")
    ap.add_argument("--write", action="store_true", help="write the table and pictures into docs/")
    ap.add_argument("--runs", type=int, default=5, help="runs of each figure (at least 5 for --write)")
    ap.add_argument("--no-window", action="store_true", help="leave out the windowed figures")
    a = ap.parse_args()
    if a.runs < 1 or (a.write and a.runs < 5):
        ap.error("--runs is at least 1, and at least 5 with --write")
    tree = tree_state()  # before the run writes its pictures into docs/
    cores = os.environ.get("CELLBLOCK_BENCH_CORES", "0,1")
    one = cores.split(",")[0].split("-")[0]  # single-thread figures on the first of them
    n = a.runs
    rows = []

    log("engine frame over 1,000 components")
    frame = gbench("engine_frame_bench", "Trivial|OverThousand", n, one)
    trivial = frame["BM_FrameTrivialThousandComponents"]
    mixed = frame["BM_FrameOverThousandComponents"]
    peer_frame = peer_run("frames", n, one, 60, "frame_us")[0] if a.peer else None
    ours_t = field(trivial, "real_time")
    add(rows, "Frame, 1,000 trivial components: time (ratio: the peer's over ours)", "µs", ours_t, peer_frame,
        statistics.median(peer_frame) / statistics.median(ours_t) if peer_frame else None, ">= 20")
    add(rows, "Frame, 1,000 trivial components: allocations", "/frame", field(trivial, "allocs_per_frame"),
        goal="= 0", ratio_goal=False)
    add(rows, "Frame, 1,000 mixed components (hooks, calls, routines): time", "µs", field(mixed, "real_time"))

    log("every level driven by the bot: frame against its physics step")
    gp = gbench("gameplay_bench", "BM_GamePlayDrivenFrameAgainstPhysicsStep", n, one)
    levels = sorted(gp.items(), key=lambda kv: int(kv[0].split("level:")[1].split("/")[0]))
    for name, runs in levels:
        level = name.split("level:")[1].split("/")[0]
        add(rows, f"GamePlay frame, level {level} driven, over its physics step", "µs", field(runs, "frame_us"),
            ratio=field(runs, "ratio"), goal="<= 1.10")
    # Each run's worst level, so one level allocating shows.
    worst = [max(field(runs, "allocs_per_frame")[k] for _, runs in levels) for k in range(n)]
    add(rows, "GamePlay, every level driven: allocations after the first second (the worst level)", "/frame", worst,
        goal="= 0", ratio_goal=False)

    log("car among 50 boxes and 20 triggers")
    car = one_case(gbench("car_world_bench", "BM_CarWorldAgainstRawBullet", n, one))
    peer_car = peer_run("vehicle", n, one, 50, "step_us")[0] if a.peer else None
    add(rows, "Car world: our physics step over raw Bullet's (peer column: raw Bullet, same run)", "µs",
        field(car, "step_us"), stats(field(car, "raw_us")), field(car, "ratio"), "<= 1.15")
    ours_car = field(car, "frame_us")
    add(rows, "Car world: a frame with one physics step, over the peer's", "µs", ours_car, peer_car,
        statistics.median(ours_car) / statistics.median(peer_car) if peer_car else None, "<= 0.8")

    log("helicopter")
    heli = gbench("helicopter_bench", "", n, one)
    ctl, hframe = heli["BM_HelicopterControllerStep"], heli["BM_HelicopterFrameOneStep"]
    add(rows, "Helicopter fixed step (controller)", "ns", field(ctl, "real_time"))
    add(rows, "Helicopter fixed step (controller): allocations", "/step", field(ctl, "allocs_per_step"), goal="= 0",
        ratio_goal=False)
    add(rows, "Helicopter frame with one step: allocations", "/step", field(hframe, "allocs_per_step"), goal="= 0",
        ratio_goal=False)

    log("scene build and start")
    build = one_case(gbench("scene_build_bench", "BM_BuildGamePlayScene", n, one))
    add(rows, "Building the GamePlay scene (level 1)", "ms", field(build, "real_time"))
    start = gbench("gameplay_bench", "BM_HeadlessStartToFirstFrame/used:1", n, one)
    add(rows, "Headless start to the first frame, in process (used data folder)", "ms", field(one_case(start), "real_time"))
    start_wall, start_rss = headless_start(n, one)
    peer_start = peer_run("empty", n, one, 60, "first_frame_us") if a.peer else None
    add(rows, "Headless start to the first frame, whole process, over the peer's empty project", "ms", start_wall,
        peer_start[1] if peer_start else None,
        statistics.median(start_wall) / statistics.median(peer_start[1]) if peer_start else None)

    log("autoplay")
    speed, auto_rss = autoplay(n, cores)
    add(rows, "10-level autoplay: played game time over wall time", "×", speed, goal=">= 300", ratio_goal=False)
    add(rows, "Peak memory headless (10-level autoplay), over the peer's empty project", "MiB", auto_rss,
        peer_start[2] if peer_start else None,
        statistics.median(auto_rss) / statistics.median(peer_start[2]) if peer_start else None)
    add(rows, "Peak memory headless (start to the first frame), over the peer's empty project", "MiB", start_rss,
        peer_start[2] if peer_start else None,
        statistics.median(start_rss) / statistics.median(peer_start[2]) if peer_start else None)

    pictures = {}
    out_dir = os.path.join(ROOT, "docs") if a.write else os.path.join(BUILD, "bench-out")
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        log("frame times over autoplay level 1")
        auto_times = os.path.join(tmp, "autoplay.txt")
        run([CELLBLOCK, "--headless", "--autoplay", "--level", "1", "--frame-times", auto_times], one)
        pictures["autoplay"] = plot(auto_times, os.path.join(out_dir, "perf-autoplay-level1.png"),
                                    "Frame times, headless autoplay of level 1 (one core)")
        if not a.no_window:
            log("window, level 1 and the menu")
            win_times = os.path.join(tmp, "window.txt")
            means, p99s, win_rss = window("1", n, cores, 600, win_times)
            pictures["window"] = plot(win_times, os.path.join(out_dir, "perf-window-level1.png"),
                                      "Frame times, level 1 in the window, 1280x720, software GL on 2 cores", 16.7)
            add(rows, "Window 1280x720, 2 cores software GL, level 1: mean frame", "ms", means, goal="<= 16.7",
                ratio_goal=False)
            add(rows, "Window, level 1: 99th percentile frame", "ms", p99s)
            mmeans, mp99s, _ = window("menu", n, cores, 600)
            add(rows, "Window, menu: mean frame", "ms", mmeans, goal="<= 16.7", ratio_goal=False)
            add(rows, "Window, menu: 99th percentile frame", "ms", mp99s)
            add(rows, "Peak memory windowed (level 1), over the peer's empty project", "MiB", win_rss,
                peer_start[2] if peer_start else None,
                statistics.median(win_rss) / statistics.median(peer_start[2]) if peer_start else None)

    text = table(rows)
    about = machine(n, cores, a.peer, tree)
    print(about + "\n\n" + text)
    if a.write:
        with open(DOC) as f:
            doc = f.read()
        if BEGIN not in doc or END not in doc:
            sys.exit(f"scripts/bench: {DOC} has lost its markers {BEGIN} and {END}")
        head, rest = doc.split(BEGIN, 1)
        _, tail = rest.split(END, 1)
        with open(DOC, "w") as f:
            f.write(f"{head}{BEGIN}\n{about}\n\n{text}\n{END}{tail}")
        log(f"wrote {os.path.relpath(DOC, ROOT)} and its pictures")


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as e:
        sys.exit(f"scripts/bench: {e}")
