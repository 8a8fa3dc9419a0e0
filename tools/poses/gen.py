#!/usr/bin/env python3
"""Writes the rider, bystander and vehicle templates, the rider's pose clips and animator
controller, and the mount-point catalogue "dapan", from the descriptions in this folder.

    python3 tools/poses/gen.py            # writes under resources/
    python3 tools/poses/gen.py --check    # fails when a written file differs from what it would write
"""
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
RES = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))

import figure  # noqa: E402
import poses  # noqa: E402
import riders  # noqa: E402
import vehicles  # noqa: E402
from content_scale import SCALE, scale_clip, scale_object  # noqa: E402

# The game's code reads the content counts from this header, written from the descriptions.
COUNTS_HEADER = os.path.normpath(os.path.join(HERE, "..", "..", "content", "vehicle_counts.h"))


def dump(obj):
    return json.dumps(obj, indent=1, separators=(",", ": ")) + "\n"


def dump_scaled(template):
    """A template written at the content's size (the descriptions here are at the base size)."""
    return dump(scale_object(copy.deepcopy(template)))


def dump_clip(pose):
    return dump(scale_clip(clip(pose)))


def clip(pose):
    """One pose held still; the arrow over the head bobs, and the clip tells the figure that it
    carries the arrow so the launch hides it."""
    curves = []
    for name, *_ in figure.PARTS:
        x, y, rz = pose[name]
        for prop, v in (("position.x", x), ("position.y", y), ("rotation.z", rz)):
            curves.append({"path": name, "property": prop, "interpolation": "constant",
                           "keys": [{"time": 0, "value": v}]})
    curves.append({"path": "head/arrow", "property": "position.y",
                   "keys": [{"time": 0, "value": 1.1}, {"time": 0.5, "value": 1.3}, {"time": 1.0, "value": 1.1}]})
    return {"length": 1.0, "curves": curves, "events": [{"time": 0, "method": "checkArrowScrpit"}]}


def segments(pose):
    """(start, end, radius) of every part in the rider's frame, for the overlap check."""
    out = []
    for name, _p, length, r, rest, _m, _o in figure.PARTS:
        x, y, rz = pose[name]
        d = figure.unit(rest + rz)
        if name == "head":
            c = figure.add((x, y), d, figure.HEAD_C)
            out.append((name, c, c, figure.HEAD_R))
        else:
            out.append((name, (x, y), figure.add((x, y), d, length), r))
    return out


def hull_polygons(v):
    polys = []
    for c in v["hull"]:
        if c["type"] == "PolygonCollider":
            polys.append([tuple(p) for p in c["points"]])
        elif c["type"] == "BoxCollider":
            w, h = c["size"]
            cx, cy = (c.get("center") or [0, 0])[:2]
            polys.append([(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h / 2), (cx - w / 2, cy + h / 2)])
    return polys


def inside(poly, p, margin):
    """Point within the convex hull of poly shrunk by nothing and grown by margin (approximate)."""
    import math
    n = len(poly)
    area = sum(poly[i][0] * poly[(i + 1) % n][1] - poly[(i + 1) % n][0] * poly[i][1] for i in range(n))
    sign = 1 if area > 0 else -1
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        ex, ey = b[0] - a[0], b[1] - a[1]
        length = math.hypot(ex, ey) or 1
        cross = (ex * (p[1] - a[1]) - ey * (p[0] - a[0])) * sign / length
        if cross < -margin:
            return False
    return True


def overlaps(v, pose):
    hits = []
    for name, a, b, r in segments(pose):
        for k in range(9):
            t = k / 8
            p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            if any(inside(poly, p, r * 0.6) for poly in hull_polygons(v)):
                hits.append(name)
                break
    return hits


def write(path, text, check, stale):
    full = os.path.join(RES, path)
    if check:
        try:
            with open(full) as f:
                if f.read() != text:
                    stale.append(path)
        except FileNotFoundError:
            stale.append(path)
        return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def counts_header(vehicle_list, rider_shop):
    """Vehicle numbers run 0 (the rider alone) to the last vehicle with no gap; the mount table
    holds the highest mount position of each."""
    ids = [v["id"] for v in vehicle_list]
    if ids != list(range(1, len(ids) + 1)):
        raise SystemExit("vehicle ids must run 1 to %d in order, got %s" % (len(ids), ids))
    highest = [len(poses.ALONE) - 1] + [len(v["mounts"]) - 1 for v in vehicle_list]
    names = ["rider alone"] + [v["name"] for v in vehicle_list]
    prices = [0] + [v["price"] for v in vehicle_list]
    if len(rider_shop) != len(riders.LOOKS):
        raise SystemExit("riders.SHOP has %d entries for %d looks" % (len(rider_shop), len(riders.LOOKS)))
    rider_count = len(rider_shop)
    return "\n".join([
        "#pragma once",
        "// Written by tools/poses/gen.py from its vehicle and rider descriptions; edit those, then run it.",
        "#include <array>",
        "#include <string_view>",
        "",
        "inline constexpr int kVehicleCount = %d;  // vehicle 0 is the rider alone" % len(highest),
        "inline constexpr int kRiderCount = %d;" % rider_count,
        "/// Highest mount position of each vehicle number: vehicle c has positions 0..kHighestMount[c].",
        "inline constexpr std::array<int, kVehicleCount> kHighestMount = {%s};" % ", ".join(map(str, highest)),
        "inline constexpr std::array<std::string_view, kVehicleCount> kVehicleNames = {",
    ] + ['    "%s",' % n for n in names] + [
        "};",
        "/// The vehicle shop's price in coins of each vehicle number.",
        "inline constexpr std::array<int, kVehicleCount> kVehiclePrices = {%s};" % ", ".join(map(str, prices)),
        "inline constexpr std::array<std::string_view, kRiderCount> kRiderNames = {",
    ] + ['    "%s",' % n for n, _ in rider_shop] + [
        "};",
        "/// The rider shop's price in coins of each rider number.",
        "inline constexpr std::array<int, kRiderCount> kRiderPrices = {%s};" % ", ".join(str(c) for _, c in rider_shop),
        ""])


def write_counts(text, check, stale):
    old = open(COUNTS_HEADER).read() if os.path.exists(COUNTS_HEADER) else None
    if old == text:
        return
    if check:
        stale.append(os.path.relpath(COUNTS_HEADER, os.path.dirname(RES)))
        return
    os.makedirs(os.path.dirname(COUNTS_HEADER), exist_ok=True)
    with open(COUNTS_HEADER, "w") as f:
        f.write(text)


def main():
    check = "--check" in sys.argv
    stale = []
    states = []
    records = []
    seats = []
    warnings = []

    # The rider alone.
    for pos, (pose_spec, cat) in enumerate(poses.ALONE):
        spec = pose_spec[0] if isinstance(pose_spec, tuple) else pose_spec
        pose = figure.solve(spec)
        name = "nv_0_anim_%d" % pos
        write("anims/rider/%s.json" % name, dump_clip(pose), check, stale)
        states.append({"name": name, "clip": "anims/rider/" + name, "loop": True})
        records.append({"IDCar": 0, "SLPoint": cat[2], "int_Point": cat[0], "int_PointCar": cat[1]})

    vehicle_list = vehicles.build()
    write_counts(counts_header(vehicle_list, riders.SHOP), check, stale)
    for v in vehicle_list:
        vid = v["id"]
        write("templates/vehicles/vehicle%d.json" % vid, dump_scaled(v["template"]), check, stale)
        for pos, (spec, kind) in enumerate(v["mounts"]):
            pose = figure.solve(spec)
            name = "nv_%d_anim_%d" % (vid, pos)
            write("anims/rider/%s.json" % name, dump_clip(pose), check, stale)
            states.append({"name": name, "clip": "anims/rider/" + name, "loop": True})
            push, seat, springs = poses.CATALOGUE[kind]
            records.append({"IDCar": vid, "SLPoint": springs, "int_Point": push, "int_PointCar": seat})
            hip = pose["spine1"]
            seats.append((vid, v["name"], pos, kind, hip[0] * SCALE, hip[1] * SCALE))
            hits = overlaps(v, pose)
            if hits:
                warnings.append("vehicle %d position %d (%s): %s inside the body" % (vid, pos, kind, " ".join(hits)))

    stand = figure.solve(riders.STAND)
    write("anims/rider/stand.json", dump_clip(stand), check, stale)
    states.insert(0, {"name": "stand", "clip": "anims/rider/stand", "loop": True})
    write("anims/rider/controller.json", dump({"default_state": "stand", "states": states}), check, stale)
    write("dapan.json", dump({"listDapAn": records}), check, stale)

    for name, t in riders.rider_templates():
        write("templates/riders/%s.json" % name, dump_scaled(t), check, stale)
    for name, t in riders.bystander_templates():
        write("templates/bystanders/%s.json" % name, dump_scaled(t), check, stale)

    lines = ["# Where the rider sits: spine1 (the hip) in mount position p, relative to the vehicle's",
             "# root (its origin is on the ground under the vehicle's middle). Written by tools/poses/gen.py.",
             "vehicle\tname\tposition\tkind\thip_x\thip_y"]
    lines += ["%d\t%s\t%d\t%s\t%.2f\t%.2f" % s for s in seats]
    write("templates/vehicles/seats.tsv", "\n".join(lines) + "\n", check, stale)

    for w in warnings:
        print("note:", w)
    if check and stale:
        print("stale generated files:", *stale, sep="\n  ")
        return 1
    print("%d pose states, %d catalogue records" % (len(states), len(records)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
