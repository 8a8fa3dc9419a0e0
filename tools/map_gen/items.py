"""The hazard items the player places in a map's item slots (variants 1..8 of every slot holder),
their bullets, and the run's pooled effects (the run controller's effect list, entries 0..5).

Every item stands with its origin on the ground and faces the incoming vehicle (-x)."""
from kit import (alpha, body, box_col, box_sprite, capsule_sprite, circle_col, circle_sprite, line_sprite, obj,
                 poly_col, poly_sprite, rotate, shade, star_pts)

DEFAULT_LAYER_MASK = 1  # rider and vehicle parts live on "Default"


def bomb_item():
    """BOOM: a round bomb with a lit fuse; a contact at 3 m/s or more sets it off."""
    r = 0.7
    bomb = obj("bomb", 0, r, tag="boxbg", comps=[
        circle_sprite(2 * r, "#26262E", "Default", 3, "#0E0E12", 0.1),
        circle_col(r),
        {"type": "Bomb", "_triggerForce": 3, "_blowForce": 3500, "_blowRadius": 5, "xx": DEFAULT_LAYER_MASK}],
        kids=[obj("shine", -0.25, 0.25, comps=[circle_sprite(0.3, "#6E6E7E", "Default", 4)]),
              obj("cap", 0.32, 0.58, 35, comps=[box_sprite(0.36, 0.24, "#6B6B74", "Default", 4)]),
              obj("fuse", comps=[line_sprite([(0.4, 0.68), (0.6, 0.95), (0.85, 1.0)], 0.07, "#8A6A3A", "Default", 4)]),
              obj("spark", 0.88, 1.02, comps=[poly_sprite(star_pts(0, 0, 0.22, 0.09, 6), "#FFD23A", "Default", 5)])])
    return obj("BOOM", kids=[bomb])


def pale_item():
    """PALE: a fence of sharpened wooden stakes leaning toward the incoming rider."""
    kids = []
    for i, (x, h) in enumerate(((-0.9, 2.4), (0.0, 2.8), (0.9, 2.2))):
        w = 0.34
        outline = [(-w / 2, 0), (w / 2, 0), (w / 2, h - 0.5), (0, h), (-w / 2, h - 0.5)]
        kids.append(obj("stake%d" % i, x, 0, 18, tag="item2", comps=[
            poly_sprite(outline, "#A8743E", "Default", 3, "#5E3C1C", 0.07), poly_col(outline)]))
    kids.append(obj("rail", 0.2, 1.1, 18, comps=[box_sprite(2.6, 0.16, "#7A5228", "Default", 4)]))
    return obj("PALE", kids=kids)


def tnt_item():
    """TNT: a crate of dynamite; needs a harder knock than BOOM but blows much wider."""
    w, h = 1.6, 1.4
    crate = obj("crate", 0, h / 2, tag="boxbg", comps=[
        box_sprite(w, h, "#C8322D", "Default", 3, "#6E1412", 0.12),
        box_col(w, h),
        {"type": "Bomb", "_triggerForce": 6, "_blowForce": 9000, "_blowRadius": 9, "xx": DEFAULT_LAYER_MASK}],
        kids=[obj("band", 0, 0, comps=[box_sprite(w, 0.46, "#F2E6C8", "Default", 4)]),
              obj("T1", -0.45, 0, comps=[box_sprite(0.3, 0.08, "#C8322D", "Default", 5)]),
              obj("T2", -0.45, -0.04, comps=[box_sprite(0.08, 0.3, "#C8322D", "Default", 5)]),
              obj("N1", -0.1, -0.02, comps=[box_sprite(0.07, 0.32, "#C8322D", "Default", 5)]),
              obj("N2", 0.1, -0.02, comps=[box_sprite(0.07, 0.32, "#C8322D", "Default", 5)]),
              obj("N3", 0.0, -0.02, -50, comps=[box_sprite(0.07, 0.36, "#C8322D", "Default", 5)]),
              obj("T3", 0.42, 0, comps=[box_sprite(0.3, 0.08, "#C8322D", "Default", 5)]),
              obj("T4", 0.42, -0.04, comps=[box_sprite(0.08, 0.3, "#C8322D", "Default", 5)]),
              obj("fuse", comps=[line_sprite([(0.5, 0.7), (0.7, 1.0), (0.95, 1.05)], 0.07, "#8A6A3A", "Default", 4)])])
    return obj("TNT", kids=[crate])


def skew_item():
    """SKEW: a steel skewer that thrusts up out of its socket, leaning toward the incoming rider."""
    lean = 20.0
    shaft = [(-0.16, -3.2), (0.16, -3.2), (0.16, -0.5), (0, 0.4), (-0.16, -0.5)]
    (ux, uy), (dx, dy) = rotate([(0, 0.5), (0, -3.0)], lean)
    spear = obj("deadbox", dx, dy, lean, tag="item2", comps=[
        poly_sprite(shaft, "#C9CED6", "Default", -1, "#5C636C", 0.06), poly_col(shaft)])
    path = obj("movingPos", kids=[obj("p0", ux, uy), obj("p1", dx, dy)])
    socket = obj("socket", 0, 0.1, lean, comps=[box_sprite(0.9, 0.3, "#4A4F57", "Default", 2, "#23262B", 0.06)])
    return obj("SKEW", comps=[{"type": "trapControll", "trapType": 2, "speed": 7}], kids=[spear, path, socket])


def gun_item(big):
    """GUN / BIG GUN: a turret firing a bullet every second along its barrel, up toward the launch."""
    s = 1.5 if big else 1.0
    angle = 32 if big else 40
    stand_w, stand_h = 1.3 * s, 0.8 * s
    barrel_len, barrel_w = 1.7 * s, 0.34 * s
    color = "#7A3B2E" if big else "#3E5A74"
    stand = obj("stand", 0, stand_h / 2, tag="boxbg", comps=[
        box_sprite(stand_w, stand_h, shade(color, 0.7), "Default", 2, shade(color, 0.4), 0.1), box_col(stand_w, stand_h)])
    pivot_y = stand_h + 0.35 * s
    gun = obj("gun", 0, pivot_y, angle, kids=[
        obj("barrel", 0, barrel_len / 2, comps=[box_sprite(barrel_w, barrel_len, "#2F3238", "Default", 3, "#15171A", 0.06)]),
        obj("ring", 0, barrel_len * 0.8, comps=[box_sprite(barrel_w * 1.3, 0.14 * s, "#15171A", "Default", 4)]),
        obj("duoisung", 0, 0),
        obj("pointShot", 0, barrel_len + 0.3 * s)])
    turret = obj("turret", 0, pivot_y, comps=[circle_sprite(0.95 * s, color, "Default", 4, shade(color, 0.5), 0.08)])
    comps = [{"type": "ScrGun", "danPow1": "@templates/items/bullet_big" if big else "@templates/items/bullet",
              "pointShot": "#gun/pointShot", "duoisung": "#gun/duoisung", "closest": None}]
    return obj("BIG GUN" if big else "GUN", comps=comps, kids=[stand, gun, turret])


def wall_item():
    """WALL: a solid brick wall; a vehicle hitting it hard arms the joints."""
    w, h = 1.4, 5.0
    bricks = []
    rows = 10
    bh = h / rows
    for r in range(rows):
        off = 0 if r % 2 == 0 else 0.35
        x = -w / 2 + off - 0.35
        i = 0
        while x < w / 2:
            x0, x1 = max(x, -w / 2), min(x + 0.7, w / 2)
            if x1 - x0 > 0.05:
                bricks.append(obj("brick%d_%d" % (r, i), (x0 + x1) / 2, -h / 2 + (r + 0.5) * bh,
                                  comps=[box_sprite(x1 - x0 - 0.06, bh - 0.06, "#B5553A" if (r + i) % 3 else "#A24A33", "Default", 3)]))
            x += 0.7
            i += 1
    wall = obj("wall", 0, h / 2, tag="boxbg", layer="boxTuong", comps=[
        box_sprite(w, h, "#D8CBB8", "Default", 2, "#6E5A4A", 0.06), box_col(w, h), {"type": "scrpit_box"}], kids=bricks)
    return obj("WALL", kids=[wall])


def volcano_item():
    """VOLCANO: a smoking cone whose crater throws riders, bystanders and wheels straight up."""
    cone = [(-3.5, 0), (3.5, 0), (0.9, 3.0), (0.35, 2.7), (-0.35, 2.7), (-0.9, 3.0)]
    lava = [(-0.75, 2.95), (-0.35, 2.7), (0.35, 2.7), (0.75, 2.95), (0.4, 2.2), (0.9, 1.4), (0.2, 0.9), (-0.5, 1.7)]
    mound = obj("cone", tag="boxbg", layer="boxTuong", comps=[
        poly_sprite(cone, "#5B4036", "Default", 2, "#2F211B", 0.12), poly_col(cone)],
        kids=[obj("lava", comps=[poly_sprite(lava, "#FF6A1F", "Default", 3), {"type": "layer_no_particle"}])])
    crater = obj("crater", 0, 4.0, comps=[box_col(1.6, 2.6, trigger=True), {"type": "NuiLua"}])
    smoke = obj("smoke", 0, 3.0, comps=[{
        "type": "ParticleSystem", "sorting_layer": "fg", "order_in_layer": 2, "duration": 1, "looping": True,
        "start_lifetime": [0.6, 1.2], "start_speed": [2.5, 5], "start_size": [0.25, 0.55],
        "start_color": ["#FF8A2A", "#FFD04A"], "gravity_modifier": 0.4, "simulation_space": "world",
        "rate_over_time": 18, "shape": "cone", "angle": 12, "direction": 90, "radius": 0.3,
        "color_over_lifetime": ["#FFFFFFFF", "#55555500"], "size_over_lifetime": [1, 1.8]}])
    return obj("VOLCANO", kids=[mound, crater, smoke])


def bullet(big):
    r = 0.32 if big else 0.16
    color = "#FF6A2A" if big else "#FFD23A"
    return obj("bullet_big" if big else "bullet", layer="Ignore Raycast", comps=[
        capsule_sprite(2 * r, 3 * r, color, "fg", 3, shade(color, 0.55), 0.05),
        circle_col(r, trigger=True),
        body(0.05, gravity=False),
        {"type": "danPlay", "idDan": 2 if big else 1}])


def items():
    """Resource path (without .json) -> template."""
    out = {
        "templates/items/item1": bomb_item(),
        "templates/items/item2": pale_item(),
        "templates/items/item3": tnt_item(),
        "templates/items/item4": skew_item(),
        "templates/items/item5": gun_item(False),
        "templates/items/item6": gun_item(True),
        "templates/items/item7": wall_item(),
        "templates/items/item8": volcano_item(),
        "templates/items/bullet": bullet(False),
        "templates/items/bullet_big": bullet(True),
    }
    for k in range(1, 9):
        out["templates/items/item%d" % k]["comment"] = ITEM_NAMES[k] + " (hazard item %d). Generated by tools/map_gen." % k
    return out


ITEM_NAMES = [" ", "BOOM", "PALE", "TNT", "SKEW", "GUN", "BIG GUN", "WALL", "VOLCANO"]
# The item shop's price in coins of each item, in the order of ITEM_NAMES (the game's balance).
ITEM_PRICES = [0, 3000, 250, 5000, 500, 30000, 50000, 1000, 10000]


# --- Effects -------------------------------------------------------------------------------------


def effect(name, count, lifetime, speed, size, colors, gravity, fade_to="#FFFFFF00", shape="point",
           particle="circle", angle=None, direction=None, shrink=0.2):
    ps = {"type": "ParticleSystem", "sorting_layer": "fg", "order_in_layer": 10, "duration": 0.1, "looping": False,
          "play_on_awake": True, "start_lifetime": lifetime, "start_speed": speed, "start_size": size,
          "start_color": colors, "gravity_modifier": gravity, "simulation_space": "world", "rate_over_time": 0,
          "bursts": [{"time": 0, "count": count}], "shape": shape,
          "color_over_lifetime": ["#FFFFFFFF", fade_to], "size_over_lifetime": [1, shrink], "particle_shape": particle}
    if angle is not None:
        ps["angle"] = angle
    if direction is not None:
        ps["direction"] = direction
    return obj(name, comps=[ps, {"type": "scrpit_patical"}])


def effects():
    return {
        # 0: a saw biting a rider part: hot sparks
        "templates/effects/effect0": effect("effect0", [18, 26], [0.2, 0.5], [6, 13], [0.07, 0.16],
                                            ["#FFF2A8", "#FF9A2E"], 1.2, particle="box"),
        # 1: bullet and bomb burst: fire then smoke
        "templates/effects/effect1": effect("effect1", [26, 34], [0.35, 0.8], [2, 9], [0.35, 0.9],
                                            ["#FFB23A", "#FF4E1F"], -0.15, fade_to="#3A3A3A00", shrink=1.6),
        # 2: a vehicle part breaking off: chips and bolts
        "templates/effects/effect2": effect("effect2", [12, 16], [0.5, 1.0], [3, 7], [0.12, 0.3],
                                            ["#6E6E78", "#B08A5A"], 1.5, particle="box", shrink=0.8),
        # 3: a light knock: a small white puff
        "templates/effects/effect3": effect("effect3", [6, 9], [0.2, 0.35], [1, 3], [0.15, 0.3],
                                            ["#FFFFFF", "#E6ECF2"], 0, shrink=1.5),
        # 4: wheel dust after the launch: a low tan cloud thrown back
        "templates/effects/effect4": effect("effect4", [14, 20], [0.4, 0.9], [1.5, 4], [0.3, 0.7],
                                            ["#D8C39A", "#B89E74"], -0.05, fade_to="#C8B48A00", shape="cone",
                                            angle=30, direction=150, shrink=2.0),
        # 5: an impact: a red and white hit star
        "templates/effects/effect5": effect("effect5", [12, 16], [0.15, 0.35], [4, 9], [0.12, 0.26],
                                            ["#FFFFFF", "#FF3B3B"], 0.3, shrink=0.3),
    }
