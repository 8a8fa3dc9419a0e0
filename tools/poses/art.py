"""Object builders for templates: shapes drawn from sprites, bodies, colliders and joints, in the
scene-file format of the engine (objects with name, tag, transform, components, children)."""
import math


def r4(v):
    return round(float(v), 4)


def pt(p):
    return [r4(p[0]), r4(p[1])]


def obj(name, pos=(0, 0), rot=0, comps=None, children=None, tag=None, active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    tr = {}
    if pos != (0, 0) and list(pos) != [0, 0]:
        tr["position"] = pt(pos)
    if rot:
        tr["rotation"] = r4(rot)
    if tr:
        o["transform"] = tr
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def sprite(shape, color, order, **kw):
    c = {"type": "SpriteRenderer", "shape": shape, "color": color, "order_in_layer": order}
    for k, v in kw.items():
        if v is None:
            continue
        if k in ("size", "pivot"):
            v = pt(v)
        elif k == "points":
            v = [pt(p) for p in v]
        elif isinstance(v, float):
            v = r4(v)
        c[k] = v
    return c


def outline(c, color="#1E1E24", width=0.04):
    c["outline_color"] = color
    c["outline_width"] = width
    return c


# --- Shapes as child objects (positions in the parent's local space) ---------------------------

def poly(points, color, order, line=None, name="art"):
    s = sprite("polygon", color, order, points=points)
    if line:
        outline(s, *line) if isinstance(line, tuple) else outline(s, line)
    return obj(name, comps=[s])


def rbox(cx, cy, w, h, color, order, radius=0.08, rot=0, line=None, name="art"):
    s = sprite("rounded_box", color, order, size=(w, h), corner_radius=radius)
    if line:
        outline(s, line)
    return obj(name, (cx, cy), rot, [s])


def box(cx, cy, w, h, color, order, rot=0, line=None, name="art"):
    s = sprite("box", color, order, size=(w, h))
    if line:
        outline(s, line)
    return obj(name, (cx, cy), rot, [s])


def circle(cx, cy, d, color, order, line=None, name="art"):
    s = sprite("circle", color, order, size=(d, d))
    if line:
        outline(s, line)
    return obj(name, (cx, cy), 0, [s])


def capsule(cx, cy, w, h, color, order, rot=0, line=None, name="art"):
    s = sprite("capsule", color, order, size=(w, h))
    if line:
        outline(s, line)
    return obj(name, (cx, cy), rot, [s])


def line(points, width, color, order, name="art"):
    return obj(name, comps=[sprite("line", color, order, points=points, line_width=width)])


def ellipse_points(cx, cy, rx, ry, n=20, a0=0, a1=360):
    out = []
    for i in range(n + 1 if a1 - a0 < 360 else n):
        a = math.radians(a0 + (a1 - a0) * i / (n if a1 - a0 < 360 else n))
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


# --- Physics ------------------------------------------------------------------------------------

def body(mass, kinematic=True, drag=0.0, angular_drag=0.05):
    c = {"type": "Rigidbody", "mass": r4(mass), "is_kinematic": kinematic}
    if drag:
        c["drag"] = r4(drag)
    if angular_drag != 0.05:
        c["angular_drag"] = r4(angular_drag)
    return c


def box_collider(w, h, cx=0, cy=0, friction=None):
    c = {"type": "BoxCollider", "size": [r4(w), r4(h)]}
    if cx or cy:
        c["center"] = [r4(cx), r4(cy), 0]
    return c


def poly_collider(points):
    return {"type": "PolygonCollider", "points": [pt(p) for p in points]}


def circle_collider(r, cx=0, cy=0):
    c = {"type": "SphereCollider", "radius": r4(r)}
    if cx or cy:
        c["center"] = [r4(cx), r4(cy), 0]
    return c


def capsule_collider(r, h, direction=1, cx=0, cy=0):
    c = {"type": "CapsuleCollider", "radius": r4(r), "height": r4(max(h, 2 * r)), "direction": direction}
    if cx or cy:
        c["center"] = [r4(cx), r4(cy), 0]
    return c


def hinge(connected, motor=None, limits=None):
    c = {"type": "HingeJoint", "connected_body": connected}
    if motor:
        c["use_motor"] = True
        c["motor"] = {"target_velocity": r4(motor[0]), "force": r4(motor[1]), "free_spin": True}
    if limits:
        c["use_limits"] = True
        c["limits"] = {"min": r4(limits[0]), "max": r4(limits[1])}
    return c


def fixed(connected):
    return {"type": "FixedJoint", "connected_body": connected}
