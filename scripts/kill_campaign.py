#!/usr/bin/env python3
"""Kill campaign: the game is killed with SIGKILL at random moments of a monkey run and
started again on the same saved-progress file, over and over. After every kill:

- the store must open cleanly (`busparking --print-progress` logs no error: nothing moved
  aside, nothing unreadable);
- no commit the game promised is lost. The store's writer thread promises that a frame's
  writes are committed within 100 ms. The monkey's journal (--journal) holds each commit's
  values, written before the commit, and "returned NS" (the monotonic clock) once the commit
  returned. The file after a kill must equal the state after some complete batch (a commit
  happens whole or not at all), starting from the previous printout, and at least as new as
  the last commit that returned before the promise window (the 100 ms before the kill) began.
  The report says how many kills fell in a window with commits in it, where an older state
  than the newest journaled one was allowed.

Usage: kill_campaign.py [--kills N] [--seed S] [--exe PATH] [--assets DIR] [--min-ms A] [--max-ms B]
Prints one line per failure and a summary; exit status 0 when every kill was survived.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def print_progress(exe, save):
    """The store's keys as {key: "int V" | "float V"}, and the error lines it logged."""
    r = subprocess.run([exe, "--print-progress", "--save", save], capture_output=True, text=True,
                       timeout=60)
    state = {}
    for line in r.stdout.splitlines():
        parts = line.split(" ")
        if len(parts) == 3 and parts[1] in ("int", "float"):
            state[parts[0]] = parts[1] + " " + parts[2]
    errors = [l for l in r.stderr.splitlines() if "[error]" in l or "moved" in l]
    if r.returncode != 0:
        errors.append("--print-progress exited with status %d" % r.returncode)
    return state, errors


PROMISE_NS = 100 * 1000 * 1000


def journal_states(start, path):
    """The states after each complete batch of the journal, the first being `start`, and for
    each the monotonic nanoseconds when its commit returned (None: not known to have
    returned; "failed": it did not commit, and the writer retries it within the next one)."""
    states = [dict(start)]
    returned = [0]
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return states, returned
    batch = None
    for line in text.split("\n"):
        if line == "commit":
            batch = {}
        elif line == "end" and batch is not None:
            s = dict(states[-1])
            s.update(batch)
            states.append(s)
            returned.append(None)
            batch = None
        elif line.startswith("returned ") and batch is None and returned[-1] is None:
            returned[-1] = int(line.split(" ")[1])
        elif line == "failed" and batch is None and returned[-1] is None:
            returned[-1] = "failed"
        elif batch is not None and line:
            parts = line.split(" ")
            if len(parts) == 3:
                batch[parts[0]] = parts[1] + " " + parts[2]
            else:
                batch = None  # a torn line: the batch is incomplete
    return states, returned


def allowed_states(states, returned, kill_ns):
    """The states the file may hold after a kill at kill_ns: from the last commit that returned
    before the promise window began to the newest batch the writer started."""
    window = kill_ns - PROMISE_NS
    lower = 0
    for k, r in enumerate(returned):
        if isinstance(r, int) and r <= window:
            lower = k
    return [s for k, s in enumerate(states) if k >= lower and returned[k] != "failed"], lower


def describe_difference(got, want):
    keys = sorted(set(got) | set(want))
    diffs = ["%s: %s (expected %s)" % (k, got.get(k, "absent"), want.get(k, "absent"))
             for k in keys if got.get(k) != want.get(k)]
    return "; ".join(diffs[:4]) + (" ..." if len(diffs) > 4 else "")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--exe", default=os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "busparking"))
    ap.add_argument("--assets", help="the game's assets/ folder (default: the executable's)")
    ap.add_argument("--min-ms", type=float, default=30, help="shortest run before a kill")
    ap.add_argument("--max-ms", type=float, default=1500, help="longest run before a kill")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="bp-kill-")
    save = os.path.join(work, "progress.db")
    journal = os.path.join(work, "journal.txt")
    failures = 0
    lost = 0
    corrupt = 0
    survived = 0
    in_window = 0  # kills with commits in the 100 ms before them (or one in flight)
    older = 0      # of those, kills after which the file held an older state than the newest
    commits = 0
    finished = 0  # runs that ended before their kill
    state, errors = print_progress(args.exe, save)
    if errors:
        print("FAIL before the first run: " + "; ".join(errors))
        return 1
    t0 = time.time()
    for kill in range(1, args.kills + 1):
        if os.path.exists(journal):
            os.remove(journal)
        # A new monkey seed each run, so the runs wander through different screens.
        cmd = [args.exe, "--headless", "--monkey", str(rng.randrange(1, 1 << 30)),
               "--frames", "100000000", "--save", save, "--journal", journal,
               # Frame times are the soak's business; here the machine runs two processes
               # at once around every kill.
               "--frame-limit", "5000"]
        if args.assets:
            cmd += ["--assets", args.assets]
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        kill_ns = None
        try:
            time.sleep(rng.uniform(args.min_ms, args.max_ms) / 1000.0)
        finally:
            if p.poll() is None:
                kill_ns = time.monotonic_ns()
                p.send_signal(signal.SIGKILL)
            else:
                finished += 1
        _, err = p.communicate()
        if p.returncode not in (-signal.SIGKILL, 0):
            failures += 1
            print("FAIL kill %d: the monkey stopped by itself with status %d: %s" %
                  (kill, p.returncode, err.decode(errors="replace").strip().splitlines()[-1:]))
        states, returned = journal_states(state, journal)
        commits += len(states) - 1
        after, errors = print_progress(args.exe, save)
        if errors:
            failures += 1
            corrupt += 1
            print("FAIL kill %d: the store did not open cleanly: %s" % (kill, "; ".join(errors)))
        if kill_ns is None:  # the run ended by itself: everything must be there
            allowed, lower = [states[-1]], len(states) - 1
        else:
            allowed, lower = allowed_states(states, returned, kill_ns)
        if lower < len(states) - 1:
            in_window += 1
        if after not in allowed:
            failures += 1
            lost += 1
            print("FAIL kill %d: the store holds neither a promised state nor a newer one: %s" %
                  (kill, describe_difference(after, allowed[0] if allowed else states[-1])))
        else:
            survived += 1
            older += after != states[-1]
        state = after
        if kill % 100 == 0:
            print("kill campaign: %d kills, %d survived, %.0f s" % (kill, survived, time.time() - t0))
            sys.stdout.flush()
    print("kill campaign: %d kills survived of %d: %d lost, %d corrupt; %d kills fell in the "
          "writer's 100 ms promise window (%d of them found an older state than the newest "
          "journaled); %d commits journaled, %d runs ended before their kill, %d keys at the end, "
          "%.0f s" % (survived, args.kills, lost, corrupt, in_window, older, commits, finished,
                      len(state), time.time() - t0))
    if args.keep or failures:
        print("work folder kept: " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
