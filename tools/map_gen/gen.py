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
import kit  # noqa: E402
import maps  # noqa: E402
from content_scale import scale_object  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))


COUNTS_HEADER = os.path.normpath(os.path.join(ROOT, "..", "content", "map_counts.h"))


def counts_header():
    """The map and hazard item counts and the map titles, for the game's code."""
    made = [make() for make in maps.MAPS]
    if len(items.ITEM_NAMES) != kit.ITEMS + 1:
        raise SystemExit("items.ITEM_NAMES names %d items, kit.ITEMS says %d" % (len(items.ITEM_NAMES) - 1, kit.ITEMS))
    if [m.index for m in made] != list(range(len(made))):
        raise SystemExit("map indices must run 0 to %d in order" % (len(made) - 1))
    for m in made:
        if not isinstance(m.price, int) or m.price < 0:
            raise SystemExit("map %d (%s) needs a price in coins, got %r" % (m.index, m.title, m.price))
    if len(items.ITEM_PRICES) != len(items.ITEM_NAMES):
        raise SystemExit("items.ITEM_PRICES has %d prices for %d items" % (len(items.ITEM_PRICES), len(items.ITEM_NAMES)))
    return "\n".join([
        "#pragma once",
        "// Written by tools/map_gen/gen.py from its map and item descriptions; edit those, then run it.",
        "#include <array>",
        "#include <string_view>",
        "",
        "inline constexpr int kMapCount = %d;" % len(made),
        "inline constexpr int kItemCount = %d;  // item 0 is none" % (kit.ITEMS + 1),
        "inline constexpr std::array<std::string_view, kMapCount> kMapNames = {",
    ] + ['    "%s",' % m.title for m in made] + [
        "};",
        "/// The map shop's price in coins of each map.",
        "inline constexpr std::array<int, kMapCount> kMapPrices = {%s};" % ", ".join(str(m.price) for m in made),
        "inline constexpr std::array<std::string_view, kItemCount> kItemNames = {%s};"
        % ", ".join('"%s"' % n for n in items.ITEM_NAMES),
        "/// The item shop's price in coins of each hazard item.",
        "inline constexpr std::array<int, kItemCount> kItemPrices = {%s};" % ", ".join(map(str, items.ITEM_PRICES)),
        ""])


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
    header = counts_header()
    old = open(COUNTS_HEADER, encoding="utf-8").read() if os.path.exists(COUNTS_HEADER) else None
    if old != header:
        stale.append(os.path.relpath(COUNTS_HEADER, os.path.dirname(ROOT)))
        if not check:
            os.makedirs(os.path.dirname(COUNTS_HEADER), exist_ok=True)
            with open(COUNTS_HEADER, "w", encoding="utf-8") as f:
                f.write(header)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    print(("%d files out of date" if check else "%d files written") % len(stale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
