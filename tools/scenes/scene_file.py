"""Writes a generated scene file, or with --check only tells whether the file is up to date."""
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def content_count(header, name):
    """A count the content generators wrote into content/HEADER.h ("kVehicleCount")."""
    import re
    path = os.path.join(ROOT, "content", header + ".h")
    with open(path, encoding="utf-8") as f:
        found = re.search(r"\b%s = (\d+);" % name, f.read())
    if not found:
        raise SystemExit("%s: no %s; run the content generators first" % (path, name))
    return int(found.group(1))


def _content_list(header, name):
    """The text between the braces of a list the content generators wrote into content/HEADER.h."""
    import re
    path = os.path.join(ROOT, "content", header + ".h")
    with open(path, encoding="utf-8") as f:
        found = re.search(r"\b%s = \{(.*?)\};" % name, f.read(), re.S)
    if not found:
        raise SystemExit("%s: no %s; run the content generators first" % (path, name))
    return found.group(1)


def content_names(header, name):
    """A list of names the content generators wrote into content/HEADER.h ("kMapNames")."""
    import re
    return re.findall(r'"([^"]*)"', _content_list(header, name))


def content_numbers(header, name):
    """A list of whole numbers the content generators wrote into content/HEADER.h ("kMapPrices")."""
    import re
    return [int(n) for n in re.findall(r"-?\d+", _content_list(header, name))]


def write_or_check(name, scene):
    out = os.path.join(ROOT, "resources", "scenes", name + ".json")
    text = json.dumps(scene, indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        try:
            with open(out) as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print(f"{out} is out of date: run python3 tools/scenes/make_{'play' if name == 'SampleScene' else name}_scene.py")
            sys.exit(1)
        print(out, "is up to date")
        return
    with open(out, "w") as f:
        f.write(text)
    print("wrote", out)
