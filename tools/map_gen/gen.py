"""Writes the map templates ("Level/Simple Stairs" + 0..16), the hazard item templates and the
run's effect templates into resources/. Deterministic: the same sources give the same files.

    python3 tools/map_gen/gen.py            # write
    python3 tools/map_gen/gen.py --check    # exit 1 when a written file is out of date
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import items  # noqa: E402
import maps  # noqa: E402
from content_scale import scale_object  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))


def outputs():
    out = {}
    for make in maps.MAPS:
        m = make()
        out["Level/Simple Stairs%d" % m.index] = m.build()
    # items, bullets and effects are described at the base size and written at the content's size
    for path, data in list(items.items().items()) + list(items.effects().items()):
        out[path] = scale_object(data)
    return out


def text(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    check = "--check" in argv
    stale = []
    for path, data in outputs().items():
        file = os.path.join(ROOT, path + ".json")
        body = text(data)
        old = open(file, encoding="utf-8").read() if os.path.exists(file) else None
        if old == body:
            continue
        stale.append(path)
        if not check:
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "w", encoding="utf-8") as f:
                f.write(body)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    print(("%d files out of date" if check else "%d files written") % len(stale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
