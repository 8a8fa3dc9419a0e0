"""Building blocks of the map, item and effect templates: objects, sprites, colliders, and the
map builder that lays out the parts every map shares (launch deck, start markers, item slots
and their holders, camera box, placement spot, boundary walls)."""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from content_scale import SCALE  # noqa: E402

GROUND_TAG = "boxbg"
GROUND_LAYER = "boxTuong"


def _vehicle_count():
    """Vehicles 0 (the rider alone) to the last, from the header tools/poses/gen.py writes."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "vehicle_counts.h")
    with open(path, encoding="utf-8") as f:
        found = re.search(r"kVehicleCount = (\d+);", f.read())
    if not found:
        raise SystemExit("%s: no kVehicleCount; run tools/poses/gen.py first" % path)
    return int(found.group(1))


VEHICLES = _vehicle_count()
ITEMS = 8  # hazard items 1..8; child 0 of a holder is the empty slot


def r3(v):
    return round(float(v), 3)


def pts(points):
    return [[r3(x), r3(y)] for x, y in points]


# --- Objects --------------------------------------------------------------------------------------


def obj(name, x=None, y=None, rot=None, z=None, tag=None, layer=None, active=None, comps=None, kids=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = {}
    if x is not None or y is not None or z is not None:
        t["position"] = [r3(x or 0), r3(y or 0)] + ([r3(z)] if z else [])
    if rot:
        t["rotation"] = r3(rot)
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if kids:
        o["children"] = kids
    return o


def inst(template, name=None, x=0, y=0, rot=None, active=None, sets=None):
    o = {"template": "@" + template}
    if name:
        o["name"] = name
    if active is not None:
        o["active"] = active
    t = {"position": [r3(x), r3(y)]}
    if rot:
        t["rotation"] = r3(rot)
    o["transform"] = t
    if sets:
        o["set"] = sets
    return o


def add(parent, *children):
    parent.setdefault("children", []).extend(children)
    return children[0] if children else None


# --- Sprites --------------------------------------------------------------------------------------


def _sprite(shape, color, layer, order, **extra):
    c = {"type": "SpriteRenderer", "shape": shape, "color": color}
    if layer != "Default":
        c["sorting_layer"] = layer
    if order:
        c["order_in_layer"] = order
    for k, v in extra.items():
        if v is not None:
            c[k] = v
    return c


def box_sprite(w, h, color, layer="Default", order=0, outline=None, outline_w=0.0, pivot=None):
    return _sprite("box", color, layer, order, size=[r3(w), r3(h)], pivot=pivot,
                   outline_color=outline, outline_width=r3(outline_w) if outline else None)


def round_sprite(w, h, radius, color, layer="Default", order=0, outline=None, outline_w=0.0):
    return _sprite("rounded_box", color, layer, order, size=[r3(w), r3(h)], corner_radius=r3(radius),
                   outline_color=outline, outline_width=r3(outline_w) if outline else None)


def circle_sprite(d, color, layer="Default", order=0, outline=None, outline_w=0.0):
    return _sprite("circle", color, layer, order, size=[r3(d), r3(d)],
                   outline_color=outline, outline_width=r3(outline_w) if outline else None)


def poly_sprite(points, color, layer="Default", order=0, outline=None, outline_w=0.0):
    return _sprite("polygon", color, layer, order, points=pts(points),
                   outline_color=outline, outline_width=r3(outline_w) if outline else None)


def line_sprite(points, width, color, layer="Default", order=0):
    return _sprite("line", color, layer, order, points=pts(points), line_width=r3(width))


def capsule_sprite(w, h, color, layer="Default", order=0, outline=None, outline_w=0.0):
    return _sprite("capsule", color, layer, order, size=[r3(w), r3(h)],
                   outline_color=outline, outline_width=r3(outline_w) if outline else None)


# --- Physics --------------------------------------------------------------------------------------


def box_col(w, h, trigger=False, friction=None, bounce=None):
    c = {"type": "BoxCollider", "size": [r3(w), r3(h)]}
    if trigger:
        c["is_trigger"] = True
    return _material(c, friction, bounce)


def circle_col(r, trigger=False, friction=None, bounce=None):
    c = {"type": "SphereCollider", "radius": r3(r)}
    if trigger:
        c["is_trigger"] = True
    return _material(c, friction, bounce)


def poly_col(points, trigger=False, friction=None, bounce=None, enabled=None):
    c = {"type": "PolygonCollider", "points": pts(points)}
    if trigger:
        c["is_trigger"] = True
    if enabled is not None:
        c["enabled"] = enabled
    return _material(c, friction, bounce)


def _material(c, friction, bounce):
    if friction is not None or bounce is not None:
        m = {}
        if friction is not None:
            m["friction"] = r3(friction)
        if bounce is not None:
            m["bounciness"] = r3(bounce)
        c["material"] = m
    return c


def body(mass, kinematic=False, gravity=True, drag=None, angular_drag=None, interpolate=True):
    c = {"type": "Rigidbody", "mass": r3(mass)}
    if kinematic:
        c["is_kinematic"] = True
    if not gravity:
        c["use_gravity"] = False
    if drag is not None:
        c["drag"] = r3(drag)
    if angular_drag is not None:
        c["angular_drag"] = r3(angular_drag)
    if interpolate:
        c["interpolate"] = True
    return c


# --- Geometry helpers ------------------------------------------------------------------------------


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def circle_pts(cx, cy, r, n=16, a0=0.0):
    return [(cx + r * math.cos(a0 + 2 * math.pi * i / n), cy + r * math.sin(a0 + 2 * math.pi * i / n)) for i in range(n)]


def star_pts(cx, cy, r_out, r_in, n, a0=0.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = a0 + math.pi * i / n
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def terrain(points, base):
    """Closes a ground line (left to right) down to the y of base."""
    return simplify(list(points) + [(points[-1][0], base), (points[0][0], base)])


def simplify(points, eps=1e-6):
    """Drops repeated points and the middle points of straight runs of an outline."""
    out = []
    for p in points:
        if out and abs(p[0] - out[-1][0]) < eps and abs(p[1] - out[-1][1]) < eps:
            continue
        out.append(p)
    changed = True
    while changed and len(out) > 3:
        changed = False
        for i in range(len(out)):
            a, b, c = out[i - 1], out[i], out[(i + 1) % len(out)]
            if abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) < eps:
                del out[i]
                changed = True
                break
    return out


def rotate(points, deg, cx=0.0, cy=0.0):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def shade(color, f):
    """Darker (f < 1) or lighter (f > 1) version of "#RRGGBB"."""
    c = color.lstrip("#")
    rgb = [int(c[i:i + 2], 16) for i in (0, 2, 4)]
    if f <= 1:
        rgb = [v * f for v in rgb]
    else:
        rgb = [v + (255 - v) * (f - 1) for v in rgb]
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def alpha(color, a):
    return color + "%02X" % int(round(a * 255))


# --- The map --------------------------------------------------------------------------------------


class Map:
    """One map template. Coordinates are world metres: the template is created at the origin and
    the start markers are direct children of a holder at the origin, so their local positions
    are their world positions (the run places the camera point and the rider anchor by them)."""

    def __init__(self, index, title, box, deck_y, setup, deck_x0=None, deck_x1=6.0, price=None):
        self.index = index
        self.title = title
        self.price = price  # the map shop's price in coins
        self.xmin, self.ymin, self.xmax, self.ymax = box
        self.deck_y = deck_y
        self.deck_x0 = self.xmin if deck_x0 is None else deck_x0
        self.deck_x1 = deck_x1
        self.setup = setup
        self.groups = {g: obj(g) for g in ("background", "ground", "scenery", "features", "bounds", "foreground")}
        self.slots = []
        self.counter = {}

    # names unique within a group, so references and tests can find parts
    def _name(self, base):
        n = self.counter.get(base, 0)
        self.counter[base] = n + 1
        return base if n == 0 else "%s%d" % (base, n)

    def put(self, group, o):
        add(self.groups[group], o)
        return o

    # --- Looks ---
    def sky(self, bands):
        """Horizontal colour bands from top to bottom over the whole camera box."""
        m = 30.0
        x0, x1 = self.xmin - m, self.xmax + m
        y_top, y_bot = self.ymax + m, self.ymin - m
        h = (y_top - y_bot) / len(bands)
        for i, col in enumerate(bands):
            yt = y_top - i * h
            self.put("background", obj(self._name("sky"), (x0 + x1) / 2, yt - h / 2,
                                       comps=[box_sprite(x1 - x0, h + 0.05, col, "bg", 0)]))

    def bg_poly(self, points, color, order=2, name="far"):
        self.put("background", obj(self._name(name), comps=[poly_sprite(points, color, "bg", order)]))

    def bg_circle(self, x, y, d, color, order=1, name="disc"):
        self.put("background", obj(self._name(name), x, y, comps=[circle_sprite(d, color, "bg", order)]))

    def bg_box(self, x, y, w, h, color, order=2, rot=None, name="far"):
        self.put("background", obj(self._name(name), x, y, rot, comps=[box_sprite(w, h, color, "bg", order)]))

    def fg_poly(self, points, color, order=0, name="near"):
        self.put("foreground", obj(self._name(name), comps=[poly_sprite(points, color, "fg", order)]))

    def fg_box(self, x, y, w, h, color, order=0, rot=None, name="near"):
        self.put("foreground", obj(self._name(name), x, y, rot, comps=[box_sprite(w, h, color, "fg", order)]))

    def fg_circle(self, x, y, d, color, order=0, name="near"):
        self.put("foreground", obj(self._name(name), x, y, comps=[circle_sprite(d, color, "fg", order)]))

    def deco_poly(self, points, color, order=-5, name="deco"):
        """Drawn behind the ground, in front of the background; no collider."""
        self.put("scenery", obj(self._name(name), comps=[poly_sprite(points, color, "Default", order)]))

    def deco_box(self, x, y, w, h, color, order=-5, rot=None, name="deco"):
        self.put("scenery", obj(self._name(name), x, y, rot, comps=[box_sprite(w, h, color, "Default", order)]))

    def deco_circle(self, x, y, d, color, order=-5, name="deco"):
        self.put("scenery", obj(self._name(name), x, y, comps=[circle_sprite(d, color, "Default", order)]))

    def deco_line(self, points, width, color, order=-5, name="deco"):
        self.put("scenery", obj(self._name(name), comps=[line_sprite(points, width, color, "Default", order)]))

    # --- Solid scenery (tag boxbg; ground on "boxTuong" so the rider's air probe sees it) ---
    def ground(self, points, fill, edge=None, name="ground", probe=True, friction=None, order=0, extra=None):
        comps = [poly_sprite(points, fill, "Default", order, edge or shade(fill, 0.7), 0.25), poly_col(points, friction=friction)]
        if extra:
            comps += extra
        return self.put("ground", obj(self._name(name), tag=GROUND_TAG, layer=GROUND_LAYER if probe else None,
                                      comps=comps))

    def slab(self, x, y, w, h, fill, rot=None, edge=None, name="slab", probe=True, extra=None, order=0,
             radius=None, friction=None):
        """A solid box centred at (x, y)."""
        sprite = (round_sprite(w, h, radius, fill, "Default", order, edge or shade(fill, 0.7), 0.15) if radius
                  else box_sprite(w, h, fill, "Default", order, edge or shade(fill, 0.7), 0.15))
        comps = [sprite, box_col(w, h, friction=friction)]
        if extra:
            comps += extra
        return self.put("ground", obj(self._name(name), x, y, rot, tag=GROUND_TAG,
                                      layer=GROUND_LAYER if probe else None, comps=comps))

    def ground_line(self, line, base, fill, edge=None, name="ground", chunk=10, probe=True):
        """Ground under a line (left to right) down to base, in pieces of a few points each (small
        outlines split into convex parts cheaply), with the surface drawn as one edge line."""
        i = 0
        while i < len(line) - 1:
            piece = line[i:i + chunk + 1]
            outline = terrain(piece, base)
            comps = [poly_sprite(outline, fill, "Default", 0), poly_col(outline)]
            self.put("ground", obj(self._name(name), tag=GROUND_TAG, layer=GROUND_LAYER if probe else None, comps=comps))
            i += chunk
        self.deco_line(line, 0.3, edge or shade(fill, 0.7), 1, name=name + "_edge")

    def ceiling(self, points, fill, edge=None, name="ceiling"):
        """Solid scenery overhead: not on the probe layer, so flying under it still counts as flight."""
        return self.ground(points, fill, edge, name, probe=False)

    def hard(self, x, y, w, h, fill, rot=None, name="block", radius=None):
        """A hard obstacle: a vehicle part hitting it at 16 or more arms the joints (once per run)."""
        return self.slab(x, y, w, h, fill, rot, name=name, extra=[{"type": "scrpit_box"}], radius=radius)

    # --- Loose bodies ---
    def crate(self, x, y, w, h, fill, mass=8, rot=None, name="crate", weightless=False):
        comps = [box_sprite(w, h, fill, "Default", 1, shade(fill, 0.6), 0.12), box_col(w, h), body(mass)]
        if weightless:
            comps.append({"type": "gravity_Car"})
        return self.put("features", obj(self._name(name), x, y, rot, tag=GROUND_TAG, layer=GROUND_LAYER, comps=comps))

    def ball(self, x, y, r, fill, mass=6, name="ball", weightless=False, bounce=None, kids=None, tag=GROUND_TAG):
        comps = [circle_sprite(2 * r, fill, "Default", 1, shade(fill, 0.6), 0.12), circle_col(r, bounce=bounce),
                 body(mass, angular_drag=0.2)]
        if weightless:
            comps.append({"type": "gravity_Car"})
        return self.put("features", obj(self._name(name), x, y, tag=tag, layer=GROUND_LAYER, comps=comps, kids=kids))

    # --- Hazards ---
    def saw(self, x, y, r, speed=8, group="features", name="saw"):
        o = saw_obj(self._name(name), r, speed, x, y)
        return self.put(group, o)

    def spikes(self, x, y, n, w=0.7, h=1.1, rot=None, color="#C9CED6", name="spikes"):
        """A row of spikes standing on (x, y), hurting on touch."""
        points = [(-n * w / 2, 0)]
        for i in range(n):
            points += [(-n * w / 2 + (i + 0.5) * w, h), (-n * w / 2 + (i + 1) * w, 0)]
        base = [(-n * w / 2, 0), (n * w / 2, 0), (n * w / 2, h * 0.35), (-n * w / 2, h * 0.35)]
        kids = [obj("tip", comps=[poly_sprite(points, color, "Default", 1, shade(color, 0.55), 0.08),
                                  poly_col(rect(-n * w / 2, 0, n * w / 2, h * 0.6))])]
        return self.put("features", obj(self._name(name), x, y, rot, tag="item2", kids=kids,
                                        comps=[poly_sprite(base, shade(color, 0.6), "Default", 2)]))

    def rotor(self, x, y, arms, length, width, speed, right_to_left=False, color="#D23C3C", hub=None,
              name="rotor", tag="item2", post=None, group="features"):
        """A turning trap: blades on a hub that turns speed degrees per frame."""
        blades = []
        for i in range(arms):
            a = 360.0 * i / arms
            blades.append(obj("blade%d" % i, rot=a, tag=tag, comps=[
                poly_sprite([(0, -width / 2), (length, -width * 0.25), (length, width * 0.25), (0, width / 2)],
                            color, "Default", 3, shade(color, 0.55), 0.1),
                poly_col([(0, -width / 2), (length, -width * 0.25), (length, width * 0.25), (0, width / 2)])]))
        hub_d = hub or width * 1.6
        blades.append(obj("hub", comps=[circle_sprite(hub_d, "#3A3A44", "Default", 4, "#1E1E24", 0.1)]))
        kids = []
        if post:
            kids.append(obj("post", 0, -post / 2, comps=[box_sprite(width * 0.5, post, "#54545E", "Default", -1)]))
        kids.append(obj("deadbox", tag=tag, kids=blades))
        o = obj(self._name(name), x, y, comps=[
            {"type": "trapControll", "trapType": 1, "rightToLeft": right_to_left, "speed": r3(speed)}], kids=kids)
        return self.put(group, o) if group else o

    def mover(self, x, y, part, path, speed=0, name="mover"):
        """A travelling trap: part (an object named "deadbox") loops through path (points relative to x, y)."""
        part["name"] = "deadbox"
        way = obj("movingPos", kids=[obj("p%d" % i, px, py) for i, (px, py) in enumerate(path)])
        return self.put("features", obj(self._name(name), x, y, comps=[
            {"type": "trapControll", "trapType": 2, "speed": r3(speed)}], kids=[part, way]))

    def bouncer(self, x, y, w, h, rot=None, color="#37C871", name="bouncer", round_top=True):
        """Blows away whatever touches it."""
        comps = [round_sprite(w, h, min(w, h) * 0.45 if round_top else 0.1, color, "Default", 2, shade(color, 0.6), 0.15),
                 box_col(w, h), {"type": "SCrpit_bongnay"}]
        return self.put("features", obj(self._name(name), x, y, rot, tag=GROUND_TAG, comps=comps))

    def boost(self, x, y, w, h, rot=None, name="boost"):
        """A boost trigger: a vehicle inside is pushed forward and cannot lose its rider."""
        kids = []
        n = max(1, int(w // 1.6))
        for i in range(n):
            cx = -w / 2 + (i + 0.5) * w / n
            kids.append(obj("arrow%d" % i, cx, 0, comps=[poly_sprite(
                [(-0.45, -0.5), (0.05, -0.5), (0.55, 0), (0.05, 0.5), (-0.45, 0.5), (0.05, 0)],
                "#FFE14D", "Default", 2, "#C98A00", 0.08)]))
        comps = [box_sprite(w, h, alpha("#FFD23A", 0.28), "Default", 1), box_col(w, h, trigger=True)]
        return self.put("features", obj(self._name(name), x, y, rot, tag="item1", comps=comps, kids=kids))

    def item(self, k, x, y, rot=None, name=None):
        """A fixed hazard item of the map (same template as the slot variant k)."""
        return self.put("features", inst("templates/items/item%d" % k, name or self._name("item%d_" % k), x, y, rot))

    BYSTANDER_LOOKS = ("bystander_suit", "bystander_worker")

    def bystander(self, x, y, look=0, name="bystander"):
        """A bystander standing with its feet at (x, y); look 0 wears a suit, 1 work clothes."""
        template = "templates/bystanders/" + self.BYSTANDER_LOOKS[look]
        return self.put("features", inst(template, self._name(name), x, y))

    # --- Layout shared by every map ---
    def deck(self, fill, edge=None, top=None, depth=None, x0=None):
        """The launch deck the vehicles start on: flat from deck_x0 to deck_x1 at deck_y."""
        x0 = self.deck_x0 if x0 is None else x0
        self.rock = shade(fill, 0.45)  # the map's edges are drawn in a dark shade of its deck
        base = self.deck_y - (depth if depth else self.deck_y - self.ymin + 2)
        self.ground(rect(x0, base, self.deck_x1, self.deck_y), fill, edge, name="deck")
        if top:
            self.deco_box((x0 + self.deck_x1) / 2, self.deck_y - 0.2, self.deck_x1 - x0, 0.4, top, order=1, name="deck_top")

    def slot(self, x, y, rot=0.0):
        self.slots.append((x, y, rot))

    def _markers(self):
        kids = []
        for v in range(VEHICLES):
            kids.append(obj("car%d" % v, MARKER_X, self.deck_y + marker_lift(v)))
        comp = {"type": "scrpit_position",
                "positionold": ["#position/car%d" % v for v in range(VEHICLES)],
                "objClickItem": ["#slots/slot%d" % i for i in range(len(self.slots))],
                "objItem": ["#items/holder%d" % i for i in range(len(self.slots))]}
        return obj("position", comps=[comp], kids=kids)

    def _slots(self):
        group = obj("slots")
        for i, (x, y, rot) in enumerate(self.slots):
            # the ring frames an item, so it has the items' size
            k = SCALE
            ring = round_sprite(2.6 * k, 2.6 * k, 0.5 * k, alpha("#FFFFFF", 0.35), "fg", 20, "#FFFFFF", 0.14 * k)
            plus = [obj("bar0", comps=[box_sprite(1.3 * k, 0.3 * k, "#FFFFFF", "fg", 21)]),
                    obj("bar1", comps=[box_sprite(0.3 * k, 1.3 * k, "#FFFFFF", "fg", 21)])]
            cx, cy = slot_ring_centre(x, y, rot)
            add(group, obj("slot%d" % i, cx, cy, rot, z=2, active=False,
                           comps=[ring, box_col(2.6 * k, 2.6 * k, trigger=True), {"type": "click_MainItem", "intclick": i},
                                  {"type": "TapLabel", "label": "+"}],
                           kids=plus))
        return group

    def _holders(self):
        group = obj("items")
        for i, (x, y, rot) in enumerate(self.slots):
            kids = [obj("empty", active=False)]
            for k in range(1, ITEMS + 1):
                kids.append(inst("templates/items/item%d" % k, "item%d" % k, active=False))
            add(group, obj("holder%d" % i, x, y, rot, kids=kids))
        return group

    def _bounds(self):
        g = self.groups["bounds"]
        x0, y0, x1, y1 = self.xmin, self.ymin, self.xmax, self.ymax
        t = 4.0
        for name, cx, cy, w, h in (("left", x0 - t / 2, (y0 + y1) / 2, t, y1 - y0 + 2 * t),
                                    ("right", x1 + t / 2, (y0 + y1) / 2, t, y1 - y0 + 2 * t),
                                    ("top", (x0 + x1) / 2, y1 + t / 2, x1 - x0 + 2 * t, t),
                                    ("bottom", (x0 + x1) / 2, y0 - t / 2, x1 - x0 + 2 * t, t)):
            add(g, obj(name, cx, cy, tag=GROUND_TAG, comps=[box_col(w, h)]))
        # The follow camera may look past the walls (its box is wider, so the rider stays framed
        # at an edge): there the map shows solid rock, not bare sky under the ground.
        mx, my = CAMERA_MARGIN
        rock = getattr(self, "rock", "#2A2A30")
        depth_x, depth_y = mx + 2, my + 2
        for name, cx, cy, w, h in (("edge_left", x0 - depth_x / 2, (y0 + y1) / 2 - my / 2, depth_x, y1 - y0 + depth_y + my),
                                    ("edge_right", x1 + depth_x / 2, (y0 + y1) / 2 - my / 2, depth_x, y1 - y0 + depth_y + my),
                                    ("edge_bottom", (x0 + x1) / 2, y0 - depth_y / 2, x1 - x0 + 2 * depth_x, depth_y)):
            add(g, obj(name, cx, cy, comps=[box_sprite(w, h, rock, "fg", 30)]))

    def placement_spot(self):
        """Where the placement view (orthographic size 25, a 16:9 screen) looks: the middle of the
        launch area (the start marker to the deck edge, and what stands on the deck) and every
        item slot's ring, kept where the camera box lets the view go. A map whose slots lie too
        far for one view is refused."""
        half_w, half_h = PLACEMENT_SIZE * 16 / 9 - 0.5, PLACEMENT_SIZE - 0.5
        ring = 1.3 * SCALE
        x0, x1 = MARKER_X - 3, self.deck_x1
        y0, y1 = self.deck_y - 1, self.deck_y + 5
        for x, y, rot in self.slots:
            cx, cy = slot_ring_centre(x, y, rot)
            a = math.radians(rot)
            reach = ring * (abs(math.cos(a)) + abs(math.sin(a)))  # a turned ring reaches out with its corners
            x0, x1 = min(x0, cx - reach), max(x1, cx + reach)
            y0, y1 = min(y0, y - 0.5, cy - reach), max(y1, cy + reach)
        if x1 - x0 > 2 * half_w or y1 - y0 > 2 * half_h:
            raise SystemExit("map %d: the launch area and the item slots span %.0f x %.0f m; the placement view "
                             "shows %.0f x %.0f" % (self.index, x1 - x0, y1 - y0, 2 * half_w, 2 * half_h))
        view_w, view_h = PLACEMENT_SIZE * 16 / 9, PLACEMENT_SIZE
        cx = min(max((x0 + x1) / 2, self.xmin + view_w), self.xmax - view_w)
        cy = min(max((y0 + y1) / 2, self.ymin + view_h), self.ymax - view_h)
        return cx, cy

    def build(self):
        self.setup = self.placement_spot()
        self._bounds()
        mx, my = CAMERA_MARGIN
        box = rect(self.xmin - mx, self.ymin - my, self.xmax + mx, self.ymax + my)
        root = obj("Simple Stairs%d" % self.index, kids=[
            self.groups["background"], self.groups["scenery"], self.groups["ground"], self.groups["features"],
            self.groups["foreground"], self.groups["bounds"],
            obj("box Map", layer="Ignore Raycast", comps=[poly_col(box, enabled=False)]),
            obj("point_setup", self.setup[0], self.setup[1]),
            self._markers(), self._slots(), self._holders()])
        root["comment"] = "Map %d: %s. Generated by tools/map_gen; edit the description there." % (self.index, self.title)
        return root


def slot_ring_centre(x, y, rot):
    """The slot's ring stands over the item's foot at (x, y), square to the ground's slope."""
    lift = 1.4 * SCALE
    return x - lift * math.sin(math.radians(rot)), y + lift * math.cos(math.radians(rot))


def marker_lift(vehicle):
    """Height of a start marker above the deck: the vehicle's origin sits at the marker."""
    return MARKER_LIFT.get(vehicle, 0.0)


# Filled from the vehicle templates (their lowest point below the origin, plus a little air).
MARKER_LIFT = {}

# Where the vehicles start on the deck: far enough back that the longest vehicle at the content's
# size (about 14 m) stands on the deck, whose edge is at x = 6 on most maps.
MARKER_X = -4.0

# How far the camera box ("box Map") reaches past the map's walls, so the follow camera can keep a
# rider at a wall inside the middle 70 % of the launch view (size 14: 15 % of 50 by 28 m, and some).
CAMERA_MARGIN = (9.0, 5.0)

# The placement view's orthographic size (the camera's rule).
PLACEMENT_SIZE = 25


def saw_obj(name, r, speed, x=0.0, y=0.0, tag="item2"):
    teeth = star_pts(0, 0, r, r * 0.84, max(10, int(r * 14)))
    return obj(name, x, y, tag=tag, comps=[
        poly_sprite(teeth, "#D7DCE2", "Default", 3, "#7D848C", 0.06),
        circle_col(r * 0.95),
        {"type": "Scrsaw", "speed": int(speed)}],
        kids=[obj("disc", comps=[circle_sprite(r * 1.2, "#AEB5BD", "Default", 4)]),
              obj("hub", comps=[circle_sprite(r * 0.35, "#4A4F57", "Default", 5)]),
              obj("mark", r * 0.3, 0, comps=[box_sprite(r * 0.35, r * 0.08, "#4A4F57", "Default", 5)])])
