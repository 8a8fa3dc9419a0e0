"""The one size figure of the game's content. Riders, bystanders, vehicles, hazard items, bullets
and effects are authored at a base size (a standing rider 1.8 m tall) and written at SCALE times
it, so the rider reads at about a sixth of the launch view's height. The maps keep their layout
(heights and distances set the speeds the rules' thresholds meet, and the placement view must
show the launch deck and every item slot) and size by SCALE the parts that meet the actors: the
launch deck's room, the start markers and the item slots.

Masses stay as authored: the rules push with fixed forces, so equal masses keep the speeds.
Motor wheels keep their ground speed: turning rate down by SCALE, torque up by SCALE."""

SCALE = 2.6

_LENGTHS = {
    "SpriteRenderer": ("size", "points", "line_width", "outline_width", "corner_radius"),
    "BoxCollider": ("size", "center"),
    "SphereCollider": ("radius", "center"),
    "CapsuleCollider": ("radius", "height", "center"),
    "PolygonCollider": ("points",),
    "HingeJoint": ("anchor",),
    "FixedJoint": ("anchor",),
    "ParticleSystem": ("radius", "start_size", "start_speed", "gravity_modifier"),
    "car_controll": ("abc", "abcLao"),
}


def _times(v, k, keep_z=True):
    """v scaled by k: a number, a range [a, b], a point [x, y(, z)] or a list of points."""
    if isinstance(v, bool) or v is None:
        return v
    if isinstance(v, (int, float)):
        return round(v * k, 4)
    if isinstance(v, list):
        if v and isinstance(v[0], list):
            return [_times(p, k, keep_z) for p in v]
        out = [round(x * k, 4) if i < 2 or not keep_z else x for i, x in enumerate(v)]
        return out
    return v


def scale_component(c, k=SCALE):
    for field in _LENGTHS.get(c.get("type"), ()):
        if field in c:
            # a box's depth and a collider centre's z are not seen: only x and y grow
            c[field] = _times(c[field], k)
    if c.get("type") == "HingeJoint" and "motor" in c:
        m = c["motor"]
        m["target_velocity"] = round(m["target_velocity"] / k, 4)
        m["force"] = round(m["force"] * k, 4)
    return c


def scale_object(o, k=SCALE):
    """Scales an object tree in the scene-file format in place: positions, shapes, colliders,
    joint anchors and particle sizes. Instances of other templates move; their own files carry
    their size. Returns o."""
    t = o.get("transform")
    if t and "position" in t:
        t["position"] = _times(t["position"], k)
    for c in o.get("components") or []:
        scale_component(c, k)
    for ch in o.get("children") or []:
        scale_object(ch, k)
    return o


def scale_clip(clip, k=SCALE):
    """Scales the position curves of an animation clip in place."""
    for curve in clip.get("curves", []):
        if curve.get("property", "").startswith("position."):
            for key in curve["keys"]:
                key["value"] = round(key["value"] * k, 4)
    return clip
