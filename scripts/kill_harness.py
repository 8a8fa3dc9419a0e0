#!/usr/bin/env python3
"""Kills headless runs at random moments and checks that no coin a run earned is lost.

Usage: scripts/kill_harness.py BINARY [KILLS] [SEED]

Each round starts a driven run (a fixed seed, so every run earns the same coins) on one data
folder and SIGKILLs it: at a random time, or at a random moment after "run: ended" (the
payout window). After each kill the store must hold, as balance plus coins still owed, exactly
what it held before, plus the run's coins when the run had ended. The run's coins go on disk as
owed just before its end line, so a kill between the two (while that write is synced) may also
leave them, owed. The next start pays what is owed; the last one must leave nothing owed.
"""
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

RUN = ["--headless", "--seed", "7", "--scene", "SampleScene", "--pref", "Save_CarPlay=5", "--pref", "Save_MapPlay=3",
       "--place", "0=3", "--launch", "1", "--until-end"]


def stored(data):
    db = os.path.join(data, "prefs.sqlite")
    if not os.path.exists(db):
        return 0, 0
    con = sqlite3.connect("file:" + db + "?mode=ro", uri=True)
    rows = dict(con.execute("SELECT key, value FROM prefs WHERE key IN ('CoinGame', 'CoinPending')").fetchall())
    con.close()
    return int(rows.get("CoinGame", 0)), int(rows.get("CoinPending", 0))


def one_run(binary, data, kill_after=None, kill_after_end=None):
    """Runs once; kills after kill_after seconds, or kill_after_end seconds after the end line."""
    p = subprocess.Popen([binary, *RUN, "--data-dir", data], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    lines = []
    if kill_after is not None:
        time.sleep(kill_after)
        p.send_signal(signal.SIGKILL)
        out = p.communicate()[1]
        return out, p.returncode
    for line in p.stderr:
        lines.append(line)
        if line.startswith("run: ended"):
            time.sleep(kill_after_end)
            p.send_signal(signal.SIGKILL)
            break
    out = "".join(lines) + p.communicate()[1]
    return out, p.returncode


def main():
    binary = sys.argv[1]
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    data = tempfile.mkdtemp(prefix="bc-kill-")

    # One whole run: what a run pays and how long it takes.
    start = time.monotonic()
    p = subprocess.run([binary, *RUN, "--data-dir", data], capture_output=True, text=True)
    whole = time.monotonic() - start
    if p.returncode != 0:
        sys.exit("kill harness: the whole run failed:\n" + p.stderr)
    coins = sum(stored(data))
    if coins <= 0:
        sys.exit("kill harness: the whole run paid nothing")
    # The window between the end line and the payout, as seen on this machine.
    start = time.monotonic()
    p = subprocess.Popen([binary, *RUN, "--data-dir", data], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    t_end = t_paid = None
    for line in p.stderr:
        if line.startswith("run: ended"):
            t_end = time.monotonic()
        if line.startswith("wallet: +") and t_end is not None and t_paid is None:
            t_paid = time.monotonic()
    p.wait()
    window = max((t_paid or t_end) - t_end, 0.001)
    expected = sum(stored(data))

    counts = {"before the end": 0, "at the end, before its line": 0, "in the payout window": 0, "after the payout": 0}
    lost = 0
    for i in range(kills):
        before = sum(stored(data))
        if i % 2 == 0:
            out, _ = one_run(binary, data, kill_after=rng.uniform(0, whole * 1.2))
        else:
            out, _ = one_run(binary, data, kill_after_end=rng.uniform(0, window * 1.5))
        ended = "run: ended" in out
        paid_now = any(l.startswith("wallet: +%d coins" % coins) for l in out.splitlines())
        after = sum(stored(data))
        want = before + (coins if ended else 0)
        owed_at_end = not ended and after == before + coins and stored(data)[1] >= coins
        if owed_at_end:
            want = after
            counts["at the end, before its line"] += 1
        elif not ended:
            counts["before the end"] += 1
        elif paid_now:
            counts["after the payout"] += 1
        else:
            counts["in the payout window"] += 1
        if after != want:
            lost += 1
            print("kill %d: the store holds %d coins (balance + owed), expected %d; the run %s" %
                  (i, after, want, "had ended" if ended else "had not ended"))
        expected = want
    # A last start pays whatever is still owed.
    subprocess.run([binary, "--headless", "--frames", "1", "--data-dir", data], capture_output=True)
    balance, owed = stored(data)
    if owed != 0 or balance != expected:
        lost += 1
        print("after the last start: balance %d, owed %d; expected balance %d, owed 0" % (balance, owed, expected))
    print("kill harness: %d kills (%s); a run pays %d coins; whole run %.2f s, payout window %.3f s; %d faults" %
          (kills, ", ".join("%d %s" % (n, k) for k, n in counts.items()), coins, whole, window, lost))
    subprocess.run(["rm", "-rf", data])
    sys.exit(1 if lost else 0)


if __name__ == "__main__":
    main()
