"""Builders for the shop panels shared by the play scene (vehicles, riders, hazard items) and the
home scene (maps): a grid of entries with name, price, check mark and a look (or lock) button laid
over each entry, and a large preview with its name, price tag, BUY and BACK."""
from make_play_scene import GOLD, WHITE, button, call, rect, text

PANEL = "#1C2433F2"
ENTRY = "#FFFFFF"
OWNED_TINT = "#3A4A66"
LOCKED_TINT = "#242C3C"


def full(color=None, raycast=True):
    comps = [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}]
    if color:
        comps.append({"type": "Image", "color": color, "raycast_target": raycast})
    return comps


def check_mark(name="Check", pos=(-20, -20)):
    # A green disc with a tick, top right of the entry.
    return {"name": name, "active": False,
            "components": [rect([1, 1], list(pos), [54, 54]),
                           {"type": "Image", "shape": "circle", "color": "#3CC46B", "raycast_target": False}],
            "children": [text("Tick", [0.5, 0.5], [0, 0], [54, 54], "OK", 22, WHITE)]}


def grid_positions(count, cols, cell, origin):
    """Centres of `count` cells, `cols` a row, left to right then top to bottom."""
    out = []
    for i in range(count):
        r, c = divmod(i, cols)
        out.append([origin[0] + c * cell[0], origin[1] - r * cell[1]])
    return out


def entry(path, i, pos, size, choose, look, with_picture, look_label=""):
    """One list entry: tinted image and choose button, picture, name, price, check mark and the
    look (or lock) button over it. Returns the object and the paths of its parts."""
    name = f"Entry{i}"
    me = f"{path}/{name}"
    children = []
    if with_picture:
        children.append({"name": "Pic", "components": [rect([0.5, 1], [0, -size[1] * 0.3], [size[0] - 20, size[1] * 0.5]),
                                                      {"type": "RendererView", "margin": 0.06}]})
    # One line that shrinks to fit: a long name ("electric motorbike") keeps off the picture.
    name_label = text("Name", [0.5, 0], [0, 50], [size[0] - 14, 30], "", 22, "#1C2433")
    name_label["components"][1].update({"wrap": False, "best_fit": True, "min_size": 12, "max_size": 22})
    children.append(name_label)
    children.append(text("Price", [0.5, 0], [0, 19], [size[0] - 10, 28], "0", 24, "#B06A00"))
    children.append(check_mark())
    look_children = [text("Label", [0.5, 0.5], [0, 0], [size[0], 50], look_label, 30, WHITE)] if look_label else []
    children.append({"name": "Look", "active": False,
                     "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                    {"type": "Image", "shape": "rounded_rect", "corner_radius": 20,
                                     "color": "#00000066" if look_label else "#00000000"},
                                    {"type": "Button", "on_click": look}],
                     "children": look_children})
    obj = {"name": name,
           "components": [rect([0.5, 0.5], pos, size),
                          {"type": "Image", "shape": "rounded_rect", "corner_radius": 20, "color": ENTRY},
                          {"type": "Button", "on_click": choose}],
           "children": children}
    parts = {"entry": me, "look": f"{me}/Look", "check": f"{me}/Check", "name": f"{me}/Name", "price": f"{me}/Price",
             "pic": f"{me}/Pic"}
    return obj, parts


# The list fills the panel right of the preview, below the advert banner's strip at the top.
LIST_LEFT, LIST_RIGHT, LIST_TOP, LIST_BOTTOM = 650, 20, 115, 30


def garage_shop(name, shop_type, count, cols, entry_size, methods, back_calls, with_tint=True,
                preview_first=0, previews=True, extra_children=()):
    """A play-scene shop panel. methods: look, choose, buy names of the shop component.
    Returns (panel object, the shop component's fields, picture lists for shop_previews)."""
    path = f"#Canvas/{name}"
    grid_path = f"{path}/List"
    entries, parts = [], []
    for i in range(count):
        # placed by the list's GridLayout, which fits the columns to the screen's width
        o, p = entry(grid_path, i, [0, 0], entry_size,
                     [call(path, shop_type, methods["choose"], i)], [call(path, shop_type, methods["look"], i)], previews)
        entries.append(o)
        parts.append(p)
    preview_objs = []
    # Entries before preview_first have no preview object of their own; one shared picture
    # (the shop's fallback) shows entry 0 for them, so the preview is never blank.
    fallback = [0] if preview_first > 0 else []
    for i in fallback + list(range(preview_first, count)):
        preview_objs.append({"name": f"Preview{i}", "active": False,
                             "components": [rect([0.5, 0.5], [0, 70], [560, 440]), {"type": "RendererView", "margin": 0.05}]})
    preview = {"name": "Preview", "components": [rect([0, 0.5], [330, 20], [600, 900]),
                                                 {"type": "Image", "shape": "rounded_rect", "corner_radius": 30,
                                                  "color": "#2A3550", "raycast_target": False},
                                                 {"type": "UIAnimation", "kind": 14, "valueScale": 0.8, "timeAlive": 0.3}],
               "children": preview_objs + [
                   text("Name", [0.5, 1], [0, -60], [560, 70], "", 50, WHITE),
                   {"name": "PriceTag", "components": [rect([0.5, 0.5], [0, -220], [300, 70]),
                                                       {"type": "Image", "shape": "rounded_rect", "corner_radius": 35,
                                                        "color": "#00000088", "raycast_target": False}],
                    "children": [text("Price", [0.5, 0.5], [0, 0], [300, 70], "0", 44, GOLD)]},
                   button("Buy", [0.5, 0], [-140, 80], [250, 100], "BUY", [call(path, shop_type, methods["buy"])], "#3CC46B", 48),
                   button("Back", [0.5, 0], [140, 80], [250, 100], "BACK", back_calls, "#3A4A66", 44)]}
    panel = {"name": name, "active": False,
             # Keys and the gamepad: the focus starts on BUY; Escape or B close the panel (menu_escape).
             # On a screen narrower than the preview and a few columns, the whole panel shrinks to fit.
             "components": full(PANEL) + [{"type": "FitInside", "min_size": [LIST_LEFT + LIST_RIGHT + 3 * (entry_size[0] + 16), 1080]},
                                          {"type": "UIBlocker"}, {"type": "FocusScope", "first": f"{path}/Preview/Buy"},
                                          {"type": shop_type}],
             "children": [preview, {"name": "List", "components": [
                 {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1],
                  "position": [(LIST_LEFT - LIST_RIGHT) / 2, (LIST_BOTTOM - LIST_TOP) / 2],
                  "size": [-(LIST_LEFT + LIST_RIGHT), -(LIST_TOP + LIST_BOTTOM)]},
                 {"type": "GridLayout", "cell": entry_size, "spacing": [16, 16], "max_columns": cols},
                 {"type": "UIAnimation", "kind": 10, "valueScale": 0.85, "timeAlive": 0.45}],
                                    "children": entries}] + list(extra_children)}
    shop = panel["components"][-1]
    shop.update({
        "ObjCharOne": [f"{path}/Preview/Preview{i}" for i in range(preview_first, count)],
        "txtCoinOne": f"{path}/Preview/PriceTag/Price",
        "NameOne": f"{path}/Preview/Name",
        "ButtChar_look": [p["look"] for p in parts],
        "objTrue": [p["check"] for p in parts],
        "objchar": [p["entry"] for p in parts],
        "txtCoinchar": [p["price"] for p in parts],
        "txtNameChar": [p["name"] for p in parts],
    })
    if fallback:
        shop["fallback_preview"] = f"{path}/Preview/Preview0"
    if with_tint:
        shop["colorall"] = ["#FFFFFF", "#8E96A8"]
    pictures = {
        "list": [p["pic"] for p in parts] if previews else [],
        "list_index": list(range(count)) if previews else [],
        "preview": [f"{path}/Preview/Preview{i}" for i in fallback + list(range(preview_first, count))],
        "preview_index": fallback + list(range(preview_first, count)),
    }
    return panel, pictures
