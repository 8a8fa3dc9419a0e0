#!/usr/bin/env python3
"""Plays every vehicle on every map headless (at most 5 games at once) and prints, per vehicle, the
median score, and across the sweep the rider's size in the view and how well the camera framed the
rider's root (from the report's run section).

    python3 scripts/sweep.py [--seeds 7,11] [--vehicles 0-21] [--maps 0-16] [--jobs 5] [--json out.json]
"""
import argparse
import concurrent.futures as cf
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def span(text):
    out = []
    for piece in text.split(","):
        a, _, b = piece.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def play(binary, seed, vehicle, game_map, rider=0):
    with tempfile.TemporaryDirectory(prefix="bonecrash-sweep-") as data:
        report = os.path.join(data, "report.json")
        cmd = [binary, "--headless", "--seed", str(seed), "--data-dir", data, "--scene", "SampleScene",
               "--pref", "Save_CarPlay=%d" % vehicle, "--pref", "Save_MapPlay=%d" % game_map, "--pref", "Save_ChaPlay=%d" % rider,
               "--launch", "1", "--until-end", "--report", report]
        code = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        try:
            with open(report) as f:
                r = json.load(f)
        except (OSError, ValueError):
            r = {}
    run = r.get("run") or {}
    counters = run.get("counters") or {}
    return {"seed": seed, "vehicle": vehicle, "map": game_map, "rider": rider, "exit": code, "errors": r.get("errors", ["no report"]),
            "score": counters.get("scoreInGame"), "ended": run.get("ended"),
            "rider_height": run.get("rider_height"), "view_size": run.get("view_size"),
            "live": run.get("live_frames"), "on": run.get("root_on_screen_frames"),
            "centre": run.get("root_in_centre_frames")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "bonecrash"))
    ap.add_argument("--seeds", default="7")
    ap.add_argument("--vehicles", default="0-21")
    ap.add_argument("--maps", default="0-16")
    ap.add_argument("--jobs", type=int, default=5)
    ap.add_argument("--mix-riders", action="store_true", help="rider (vehicle + map) %% 10 instead of rider 0")
    ap.add_argument("--json")
    a = ap.parse_args()
    jobs = [(s, v, m, (v + m) % 10 if a.mix_riders else 0) for s in span(a.seeds) for v in span(a.vehicles)
            for m in span(a.maps)]
    with cf.ThreadPoolExecutor(max_workers=min(a.jobs, 5)) as pool:
        rows = list(pool.map(lambda j: play(a.binary, *j), jobs))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)

    bad = [r for r in rows if r["exit"] != 0 or r["errors"] or not r["ended"]]
    for r in bad:
        print("FAILED seed %(seed)d vehicle %(vehicle)d map %(map)d: exit %(exit)d" % r, r["errors"][:2])
    print("vehicle  median score  (runs)")
    for v in span(a.vehicles):
        scores = [r["score"] for r in rows if r["vehicle"] == v and r["score"] is not None]
        if scores:
            print("%7d  %12d  (%d)" % (v, statistics.median(scores), len(scores)))

    framed = [r for r in rows if r["live"]]
    if framed:
        ratios = sorted(((r["rider_height"] / (2 * r["view_size"]), r) for r in framed if r["rider_height"]),
                        key=lambda x: x[0])
        if ratios:
            print("rider_height / (2 x view_size): %.3f to %.3f" % (ratios[0][0], ratios[-1][0]))
            print("  lowest five:", ", ".join("v%d m%d r%d %.3f" % (r["vehicle"], r["map"], r["rider"], q) for q, r in ratios[:5]))
        on = sum(r["on"] for r in framed) / sum(r["live"] for r in framed)
        centre = sum(r["centre"] for r in framed) / sum(r["live"] for r in framed)
        print("root on screen %.2f%%, in the central 70%% %.2f%% of %d live frames" %
              (100 * on, 100 * centre, sum(r["live"] for r in framed)))
        per = sorted(framed, key=lambda r: (r["on"] / r["live"], r["centre"] / r["live"]))
        print("worst five set-ups (on screen, in centre):")
        for r in per[:5]:
            print("  seed %d vehicle %d map %d: %.1f%%, %.1f%% of %d frames" % (
                r["seed"], r["vehicle"], r["map"], 100 * r["on"] / r["live"], 100 * r["centre"] / r["live"], r["live"]))
        below = [r for r in framed if r["on"] < 0.99 * r["live"] or r["centre"] < 0.9 * r["live"]]
        print("%d of %d set-ups below 99%% on screen or 90%% in centre" % (len(below), len(framed)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
