#!/usr/bin/env python3
"""Writes fuzz seeds from the real content: scenes and templates as scenes, every component
of them as "TypeName {fields}", the catalogue for the record mapper and the local copy of the
remote configuration for its record.

Usage: fuzz/content_seeds.py RESOURCES_DIR SEEDS_DIR
"""
import hashlib
import json
import os
import sys


def write(folder, data):
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def components(obj, out):
    if isinstance(obj, dict):
        for c in obj.get("components", []) or []:
            if isinstance(c, dict) and isinstance(c.get("type"), str):
                out.setdefault(c["type"], []).append(c)
        for child in obj.get("children", []) or []:
            components(child, out)
    elif isinstance(obj, list):
        for o in obj:
            components(o, out)


def main():
    resources, seeds = sys.argv[1], sys.argv[2]
    scene_dir = os.path.join(seeds, "fuzz_scene")
    by_type = {}
    for root, _, files in os.walk(resources):
        for f in sorted(files):
            if not f.endswith(".json"):
                continue
            path = os.path.join(root, f)
            with open(path, "rb") as fh:
                raw = fh.read()
            try:
                data = json.loads(raw)
            except ValueError:
                continue
            rel = os.path.relpath(path, resources)
            if rel.startswith("scenes" + os.sep) and isinstance(data, dict) and "objects" in data:
                write(scene_dir, raw)
                components(data["objects"], by_type)
            elif rel.startswith("templates" + os.sep) and isinstance(data, dict):
                write(scene_dir, json.dumps({"objects": [data]}).encode())
                write(os.path.join(seeds, "fuzz_json_reader"), raw)
                components(data, by_type)
            elif rel == "dapan.json":
                write(os.path.join(seeds, "fuzz_json_record"), raw)
            elif rel == "jsonData.json":
                write(os.path.join(seeds, "fuzz_remote_config"), raw)
                write(os.path.join(seeds, "fuzz_json_record"), raw)
    # A few of each type, the smallest first: small seeds mutate best.
    for type_name, comps in sorted(by_type.items()):
        for c in sorted(comps, key=lambda c: len(json.dumps(c)))[:3]:
            fields = {k: v for k, v in c.items() if k != "type"}
            write(scene_dir, (type_name + " " + json.dumps(fields)).encode())
    print("fuzz seeds: %d component types from the content" % len(by_type))


if __name__ == "__main__":
    main()
