"""The 17 maps, one short description each. Every map starts on a launch deck on the left (the
vehicles' start markers just behind its edge) and puts its crash course to the right; the placement view looks
at point_setup, where the item slots are."""
import math

import decor as d
from kit import Map, add, circle_pts, obj, rect, rotate, saw_obj, shade, terrain, box_sprite, box_col, poly_col, poly_sprite


def surface(line, x):
    """Height and slope angle (degrees) of a ground line at x."""
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        if x0 <= x <= x1 and x1 > x0:
            t = (x - x0) / (x1 - x0)
            return y0 + (y1 - y0) * t, math.degrees(math.atan2(y1 - y0, x1 - x0))
    raise ValueError("x=%g is off the ground line" % x)


def slot_on(m, line, x):
    y, a = surface(line, x)
    m.slot(x, y, a)


# --- 0: Simple Stairs --------------------------------------------------------------------------------


def simple_stairs():
    m = Map(0, "Simple Stairs", (-32, -14, 190, 60), 20, (48, 16), price=0)
    m.sky(["#6CBDEB", "#86C9F0", "#A2D6F4", "#BFE3F8", "#DAF0FB"])
    d.sun(m, 150, 48)
    for x, y, s in ((10, 44, 1.3), (60, 50, 1.0), (100, 40, 1.5), (160, 36, 1.1)):
        d.cloud(m, x, y, s)
    for i, (x, w, h) in enumerate(((40, 10, 18), (55, 8, 26), (68, 12, 14), (84, 9, 30), (100, 14, 20), (118, 8, 24),
                                   (134, 12, 16), (152, 10, 28), (170, 14, 18))):
        d.building(m, x, w, h, ["#9FB3C8", "#A9BCD0", "#93A8BE"][i % 3], windows="#DCE8F2", lit=0.4, seed=i)
    m.deck("#BFC3CC", top="#D9DCE2")
    steps = [(6, 20)]
    y = 20
    x = 6.0
    for _ in range(10):
        y -= 2
        steps += [(x, y), (x + 2.4, y)]
        x += 2.4
    m.ground(terrain(steps, -16), "#BFC3CC", name="stairs")
    rail = [(sx + 0.8, sy + 1.6) for sx, sy in steps[1::2]]
    m.deco_line([(6, 21.6)] + rail, 0.15, "#5C616B", 3, name="handrail")
    for sx, sy in steps[1::2]:
        m.deco_box(sx + 0.8, sy + 0.8, 0.12, 1.6, "#5C616B", 3, name="baluster")
    m.ground(rect(30, -16, 190, 0), "#6DBB4A", "#4C8A33", name="lawn")
    m.deco_box(110, -0.2, 160, 0.4, "#8ED46A", 1, name="lawn_top")
    for x in (40, 74, 96, 128, 150):
        d.tree(m, x, 0, 7 + (x % 3))
    for x in (34, 88, 120):
        d.lamp(m, x, 0)
    m.slab(106, 0.45, 3.2, 0.25, "#8A5A34", name="bench_seat")
    m.deco_box(105, 0.2, 0.2, 0.4, "#3B3F47", 1, name="bench_leg")
    m.deco_box(107, 0.2, 0.2, 0.4, "#3B3F47", 1, name="bench_leg")
    m.hard(140, 0.5, 6, 1.0, "#A9AEB7", name="kerb")
    for i, (x, y) in enumerate(((160, 0.6), (161.3, 0.6), (160.6, 1.8))):
        m.crate(x, y, 1.2, 1.2, "#C9934D", mass=6)
    for x, look in ((52, 0), (71, 1), (104, 0), (126, 1)):
        m.bystander(x, 0, look)
    m.slab(186, 15, 8, 30, "#B86A4B", name="end_wall")
    d.building(m, 186, 8, 30, "#B86A4B", windows="#F2E1B8", order=3, lit=0.7, seed=9)
    for x in (40, 56, 72):
        m.slot(x, 0)
    return m


# --- 1: High Construct -------------------------------------------------------------------------------


def high_construct():
    m = Map(1, "High Construct", (-32, -10, 200, 70), 34, (50, 26), deck_x1=6, price=1000)
    m.sky(["#F08A4B", "#F5A25E", "#F8BA73", "#FAD08E", "#FCE3B0"])
    d.sun(m, 120, 20, 10, "#FFD27A", "#FFE3A8")
    for x, h in ((30, 40), (90, 52), (160, 44)):
        m.bg_box(x, h / 2, 1.2, h, "#8A5A3C", 2, name="crane_mast")
        m.bg_box(x + 8, h, 22, 1.0, "#8A5A3C", 2, name="crane_jib")
        m.bg_box(x + 16, h - 6, 0.15, 12, "#6E4A32", 2, name="crane_cable")
    for x, w, h in ((60, 16, 30), (120, 20, 24), (178, 14, 36)):
        m.bg_box(x, h / 2, w, h, "#C98A5E", 3, name="frame")
        for k in range(1, int(h // 6) + 1):
            m.bg_box(x, k * 6, w, 0.6, "#A66E48", 4, name="floor_beam")
    m.ground(rect(-32, -12, 200, 0), "#B08A5A", "#7E6240", name="dirt")
    m.deck("#E8B02A", edge="#8A6410", depth=1.2)
    for x in (-28, -16, -4, 4):
        m.deco_box(x, 16.4, 0.8, 33, "#C9921E", -3, name="tower_leg")
    for y in range(4, 34, 6):
        m.deco_box(-12, y, 34, 0.5, "#C9921E", -3, name="tower_brace")
    girder = "#E8862A"
    m.slab(21, 27.6, 18, 0.8, girder, name="girder")
    m.slab(45, 20.6, 18, 0.8, girder, name="girder")
    m.slab(70, 12.6, 20, 0.8, girder, name="girder")
    m.slab(95, 6.0, 14, 0.8, girder, rot=-10, name="girder")
    for x, top in ((14, 27.2), (28, 27.2), (38, 20.2), (52, 20.2), (62, 12.2), (78, 12.2)):
        m.deco_box(x, top / 2, 0.6, top, "#B96A22", -2, name="column")
    beam = obj("deadbox", tag="boxbg", comps=[box_sprite(7, 0.8, "#9AA3AD", "Default", 2, "#4E555D", 0.12), box_col(7, 0.8)],
               kids=[obj("cable", 0, 10, comps=[box_sprite(0.12, 19, "#4E555D", "Default", 1)])])
    m.mover(46, 32, beam, [(-10, 0), (10, 0)], speed=5, name="crane_load")
    m.crate(20, 28.5, 4, 0.35, "#D9A05B", mass=5, name="plank")
    m.crate(66, 13.5, 3, 0.35, "#D9A05B", mass=5, name="plank")
    for i, (x, y) in enumerate(((120, 0.75), (121.6, 0.75), (120.8, 2.25))):
        m.hard(x, y, 1.5, 1.5, "#A0A4AA", name="concrete")
    for x in (135, 140, 145):
        d.stripes(m, x, 0.6, 1.6, 0.3, n=4)
        m.slab(x, 0.5, 0.5, 1.0, "#F27A1A", name="cone")
    m.ground([(150, 0), (160, 3.5), (172, 0)], "#D9B77A", name="sand_pile")
    m.slab(196, 6, 2, 12, "#8A8F96", name="fence")
    m.slot(24, 28.0)
    m.slot(46, 21.0)
    m.slot(72, 13.0)
    return m


# --- 2: Slice Down -----------------------------------------------------------------------------------


def slice_down():
    m = Map(2, "Slice Down", (-32, -12, 200, 75), 48, (72, 26), price=3000)
    m.sky(["#E89A8E", "#EEAE9E", "#F3C2AF", "#F7D6C4", "#FBE8DA"])
    d.mountains(m, -40, 210, -12, [(10, 40), (50, 55), (95, 38), (140, 50), (185, 42)], "#C98E86", order=2)
    line = [(6, 48), (40, 36), (46, 36), (80, 22), (88, 22), (110, 10), (116, 10), (130, 2), (136, 0), (200, 0)]
    m.deck("#6B5E62", top="#8A7A7E")
    m.ground_line(line, -14, "#6B5E62", "#44393C", name="slope")
    m.deco_line(line[:-1], 0.3, "#9A8A8E", 2, name="slope_edge")
    m.rotor(26, 45.5, 2, 4.5, 0.9, 3, color="#D23C3C")
    m.rotor(64, 33.5, 3, 4.0, 0.8, 2.5, True, color="#D23C3C")
    m.rotor(102, 19.5, 2, 5.0, 0.9, 3.5, color="#D23C3C")
    for x, r in ((16, 1.6), (56, 2.0), (96, 1.8), (124, 1.6)):
        y, _ = surface(line, x)
        m.saw(x, y + r * 0.2, r, 9)
    m.boost(32, 40.5, 6, 2.2, rot=-19.4)
    m.boost(72, 26.4, 6, 2.2, rot=-22.4)
    for x in (150, 160, 170):
        m.spikes(x, 0, 5)
    m.saw(190, 6, 3, 6)
    m.slab(197, 10, 6, 20, "#54484C", name="end_wall")
    m.slot(43, 36)
    slot_on(m, line, 58)
    slot_on(m, line, 73)
    return m


# --- 3: Obstacles ------------------------------------------------------------------------------------


def obstacles():
    m = Map(3, "Obstacles", (-32, -10, 200, 55), 8, (77, 18), price=5000)
    m.sky(["#5CB6E8", "#7CC4EC", "#9CD2F1", "#BCE0F5"])
    for x, y, s in ((20, 34, 1.2), (90, 40, 1.4), (150, 32, 1.0)):
        d.cloud(m, x, y, s)
    d.mountains(m, -40, 210, -2, [(20, 14), (70, 20), (120, 12), (170, 18)], "#8FC47A", order=2)
    m.deck("#8A8F96", top="#F2C230")
    m.ground([(6, 8), (16, 0), (200, 0), (200, -12), (6, -12)], "#6FB84C", "#4C8A33", name="field")
    m.deco_box(108, -0.2, 184, 0.4, "#94D46E", 1, name="field_top")
    for x in (30, 92, 100):
        m.hard(x, 1.0 if x == 30 else 0.6, 1.0, 2.0 if x == 30 else 1.2, "#E8E2D0", name="barrier")
        d.stripes(m, x, 1.0 if x == 30 else 0.6, 1.0, 0.5, n=4)
    for i, (x, y) in enumerate(((44, 0.6), (45.3, 0.6), (46.6, 0.6), (44.65, 1.8), (45.95, 1.8), (45.3, 3.0))):
        m.crate(x, y, 1.2, 1.2, "#C9934D", mass=6)
    m.bouncer(58, 0.3, 3.0, 0.6)
    m.ground([(66, 0), (78, 0), (78, 3.2)], "#9AA0A8", name="kicker")
    m.boost(71, 1.2, 6, 2.4, rot=15)
    for x in (108, 110.2, 112.4):
        m.ball(x, 0.9, 0.9, "#3F7FBF", mass=10, name="barrel")
    m.item(3, 126, 0)
    m.item(1, 136, 0)
    m.item(5, 150, 0)
    m.item(7, 170, 0)
    m.bouncer(184, 0.4, 3.0, 0.8)
    for x, look in ((52, 1), (104, 1), (142, 0)):
        m.bystander(x, 0, look)
    m.slab(197, 8, 6, 16, "#8A8F96", name="end_wall")
    for x in (38, 62):
        m.slot(x, 0)
    m.slot(74, 3.2 * 8 / 12, math.degrees(math.atan2(3.2, 12)))  # on the kicker
    return m


# --- 4: Mountain Area --------------------------------------------------------------------------------


def mountain_area():
    m = Map(4, "Mountain Area", (-32, -12, 200, 75), 36, (80, 24), price=30000)
    m.sky(["#3F8EDB", "#5DA2E2", "#7CB6E9", "#9CCAF0", "#BCDDF6"])
    d.mountains(m, -40, 210, -12, [(0, 52), (45, 66), (95, 58), (150, 70), (195, 56)], "#9DAFC2", snow="#F2F6FA", order=2)
    d.mountains(m, -40, 210, -12, [(25, 36), (75, 44), (125, 34), (175, 42)], "#7D92A6", snow="#E6EEF5", order=3)
    line = [(6, 36), (14, 34), (30, 18), (40, 8), (50, 6), (56, 6), (68, 14), (78, 22), (80, 22), (84, 16),
            (96, 4), (104, 2), (116, 2), (128, 10), (140, 24), (150, 30), (156, 28), (170, 10), (180, 4), (200, 4)]
    m.deck("#7A8794", top="#F2F6FA")
    m.ground_line(line, -14, "#7A8794", "#4E5A66", name="mountain")
    m.deco_line(line, 0.6, "#F2F6FA", 2, name="snow")
    for x in (20, 36, 60, 90, 110, 134, 164, 186):
        y, _ = surface(line, x)
        d.pine(m, x, y - 0.2, 5 + (x % 4), snow="#F2F6FA")
    m.boost(72, 18.6, 6, 2.4, rot=38)
    for x in (45, 100, 176):
        y, _ = surface(line, x)
        m.ball(x, y + 1.3, 1.2, "#8C8C94", mass=40, name="boulder")
    d.rock(m, 60, 6.8, 2.0, "#6A7682")
    m.slab(197, 14, 6, 28, "#6A7682", name="end_cliff")
    for x in (53, 62, 75):
        slot_on(m, line, x)
    return m


# --- 5: Cliff ----------------------------------------------------------------------------------------


def cliff():
    m = Map(5, "Cliff", (-32, -12, 190, 70), 42, (80, 20), deck_x1=24, price=10000)
    m.sky(["#F4D7A0", "#F6DFB2", "#F8E6C3", "#F9EDD4", "#FBF3E4"])
    d.sun(m, 130, 52, 9, "#FFF0B8", "#FFF6D6")
    d.mountains(m, -40, 200, -12, [(10, 30), (60, 46), (110, 34), (160, 50)], "#E7B98A", order=2)
    m.deck("#C8643C", edge="#7A3A20", top="#E3B072")
    for y in (12, 22, 32):
        m.deco_box(-4, y, 56, 0.3, "#A8502E", 1, name="strata")
    m.ground([(24, 42), (24, 30), (26, 28), (24, 20), (25, 10), (24, 0), (24, -14), (-4, -14), (-4, 42)], "#C8643C",
             "#7A3A20", name="cliff_face")
    m.slab(28, 28.6, 6, 1.0, "#A8502E", name="ledge")
    m.slab(27, 14.5, 4, 1.0, "#A8502E", name="ledge")
    floor = [(24, 0), (60, 0), (70, 0.6), (90, 0), (120, 0), (150, 0)]
    m.ground_line(floor, -14, "#E3B072", "#B07A3E", name="canyon_floor")
    m.deco_box(100, -0.1, 12, 0.3, "#5AA9D6", 2, name="creek")
    for x, r in ((40, 2.2), (76, 1.6), (104, 2.6), (134, 1.8)):
        d.rock(m, x, 0, r, "#A8502E", seed=int(x))
    for x in (48, 84, 112, 142):
        m.spikes(x, 0, 3, color="#D6C2A0")
    for x in (54, 96, 128):
        m.deco_box(x, 2.0, 0.7, 4.0, "#5E9E4A", -2, name="cactus")
        m.deco_box(x + 0.6, 2.6, 0.5, 1.8, "#5E9E4A", -2, name="cactus_arm")
    m.ground([(150, 0), (150, 40), (190, 40), (190, -14), (150, -14)], "#C8643C", "#7A3A20", name="far_wall")
    for x in (34, 58, 72):
        m.slot(x, surface(floor, x)[0])
    return m


# --- 6: The Wall -------------------------------------------------------------------------------------


def the_wall():
    m = Map(6, "The Wall", (-32, -10, 200, 55), 6, (70, 16), price=20000)
    m.sky(["#0E1530", "#162042", "#1E2B54", "#283866"])
    d.moon(m, 40, 40, 6, sky="#162042")
    d.stars(m, -30, 200, 26, 52, 50)
    for i, (x, w, h) in enumerate(((-20, 10, 22), (-6, 8, 30), (10, 12, 18), (30, 9, 34), (50, 14, 24), (74, 10, 28),
                                   (96, 12, 20), (130, 9, 32), (150, 14, 22), (176, 10, 30))):
        d.building(m, x, w, h, ["#2A3558", "#313D64", "#263050"][i % 3], windows="#FFD86A", lit=0.35, seed=i)
    m.deck("#4A4E58", top="#6A6E78")
    m.ground([(6, 6), (14, 0), (200, 0), (200, -12), (6, -12)], "#3C4048", "#25282E", name="road")
    for x in range(20, 196, 8):
        m.deco_box(x, -0.1, 3.5, 0.2, "#E8E2C0", 1, name="lane")
    m.boost(25, 1.2, 8, 2.4)
    m.boost(45, 1.2, 8, 2.4)
    for c in range(4):
        for r in range(6):
            m.crate(70 + c * 1.02 + (0.5 if r % 2 else 0), 0.26 + r * 0.52, 1.0, 0.5, "#B5553A" if (c + r) % 2 else "#A24A33",
                    mass=4, name="brick")
    wall = m.hard(112, 8, 4, 16, "#B5553A", name="THE WALL")
    for r in range(16):
        for c in range(3):
            m.fg_box(110.7 + c * 1.3 + (0.65 if r % 2 else 0) - 0.3, 0.5 + r, 1.2, 0.9, "#A24A33" if (r + c) % 3 else "#C0603F",
                     1, name="wall_brick")
    del wall
    for x, look in ((64, 1), (100, 0), (130, 0), (160, 1)):
        m.bystander(x, 0, look)
    m.hard(150, 3, 3, 6, "#8A8F96", name="low_wall")
    d.stripes(m, 150, 5.5, 3, 0.6, n=6)
    m.slab(197, 10, 6, 20, "#2A2E36", name="end_wall")
    for x in (36, 56, 77):
        m.slot(x, 0)
    return m


# --- 7: High Tree ------------------------------------------------------------------------------------


def high_tree():
    m = Map(7, "High Tree", (-32, -10, 190, 80), 44, (72, 28), price=60000)
    m.sky(["#A9D98B", "#BCE29F", "#CDEAB4", "#DDF1C9", "#EDF8DF"])
    for x in range(-30, 195, 12):
        d.tree(m, x, -2, 18 + (x % 7), crown="#7FB86A", trunk="#8C6A4A", order=-8)
    m.ground(rect(-32, -12, 190, 0), "#6E8B3D", "#4A5E28", name="forest_floor")
    m.deck("#9A6A3C", edge="#5E3E20", depth=1.0, x0=-26)
    m.deco_box(-14, 22, 5, 44, "#6E4A2C", -3, name="house_trunk")
    m.deco_poly([(-26, 44), (6, 44), (-10, 52)], "#B5553A", -2, name="house_roof")
    m.deco_box(-10, 47, 18, 6, "#C8965A", -3, name="house_wall")
    trunk = "#6E4A2C"
    m.deco_box(60, 30, 8, 60, trunk, -3, name="giant_trunk")
    for x, y, dd in ((60, 62, 34), (44, 56, 22), (78, 56, 24), (60, 50, 20)):
        m.fg_circle(x, y, dd, "#3F8A3A", -1, name="canopy")
    bark = "#8C6A4A"
    m.slab(45, 33.5, 18, 1.0, bark, name="branch")
    m.slab(76, 25.5, 20, 1.0, bark, name="branch")
    m.slab(48, 13.5, 16, 1.0, bark, name="branch")
    m.slab(80, 40, 14, 1.0, bark, rot=12, name="branch")
    m.slab(28, 24, 10, 0.8, bark, rot=-14, name="branch")
    for x, y in ((40, 35.5), (84, 27.5), (44, 15.5)):
        m.fg_circle(x, y, 3.0, "#4E9F3D", 1, name="leaves")
    m.deco_box(140, 20, 6, 40, trunk, -3, name="second_trunk")
    m.fg_circle(140, 42, 22, "#3F8A3A", -1, name="canopy")
    m.slab(128, 18, 14, 1.0, bark, rot=-8, name="branch")
    m.slab(152, 28, 12, 1.0, bark, rot=10, name="branch")
    m.crate(110, 1.0, 6, 2.0, "#7A5533", mass=30, name="log")
    for x in (100, 120, 165):
        d.bush(m, x, 0, 1.4)
    for x in (96, 170):
        m.deco_box(x, 0.5, 0.3, 1.0, "#F2E6C8", -2, name="mushroom_stem")
        m.deco_circle(x, 1.1, 1.2, "#D23C3C", -2, name="mushroom_cap")
    m.slab(187, 14, 6, 28, "#6E4A2C", name="end_trunk")
    m.slot(45, 34)
    m.slot(76, 26)
    m.slot(48, 14)
    return m


# --- 8: Cave -----------------------------------------------------------------------------------------


def cave():
    m = Map(8, "Cave", (-32, -12, 200, 45), 10, (74, 14), price=50000)
    m.sky(["#120C1A", "#1B1424", "#231A2E"])
    rock = "#4A3B4F"
    line = [(6, 10), (14, 6), (30, 2), (44, 2), (50, 5), (56, 1), (62, 0.5), (74, 0.5), (80, 0), (100, 3), (106, 1.5),
            (114, 1.5), (120, 0), (200, 0)]
    m.deck(rock, top="#5E4C63")
    m.ground_line(line, -14, rock, "#2E2432", name="cave_floor")
    top = [(-32, 30), (-10, 28), (6, 26), (20, 24), (36, 25), (50, 22), (66, 24), (82, 21), (98, 23), (116, 20),
           (126, 12), (136, 11), (146, 18), (170, 22), (200, 24)]
    m.ceiling(top + [(200, 48), (-32, 48)], rock, "#2E2432", name="cave_roof")
    for x in (24, 42, 60, 76, 92, 110, 158, 178):
        y, _ = surface(top, x)
        m.spikes(x, y + 0.3, 2, w=0.9, h=2.4, rot=180, color="#7A6A80", name="stalactite")
    for x in (36, 88, 150):
        y, _ = surface(line, x)
        m.spikes(x, y - 0.1, 1, w=1.2, h=2.2, color="#6A5A70", name="stalagmite")
    for x, h, c in ((20, 2.2, "#5CE1E6"), (48, 1.6, "#E65CD8"), (96, 2.4, "#5CE1E6"), (132, 1.8, "#9B6CFF"), (170, 2.0, "#E65CD8")):
        y, _ = surface(line, x)
        d.crystal(m, x, y - 0.2, h, c, rot=-12)
        d.crystal(m, x + 0.8, y - 0.2, h * 0.7, shade(c, 1.3), rot=18)
    for x in (60, 120):
        m.deco_circle(x, 19, 0.8, "#0A0710", -2, name="bat")
    m.ground(rect(130, 0, 134, 3), "#3C3040", name="boulder")
    m.slab(197, 12, 6, 24, rock, name="end_rock")
    for x in (38, 58, 74):
        slot_on(m, line, x)
    return m


# --- 9: Rolling --------------------------------------------------------------------------------------


def rolling():
    m = Map(9, "Rolling", (-32, -10, 200, 65), 26, (70, 20), price=15000)
    m.sky(["#55B4E6", "#74C2EB", "#94D0F0", "#B4DEF5"])
    for x, y, s in ((0, 48, 1.2), (70, 54, 1.0), (130, 46, 1.4), (180, 52, 1.1)):
        d.cloud(m, x, y, s)
    d.mountains(m, -40, 210, -10, [(20, 30), (60, 24), (100, 34), (150, 26), (190, 32)], "#A6D38E", order=2)
    line = []
    for i in range(0, 97):
        x = 6 + i * 2.0
        y = max(0.0, 26 - 0.16 * (x - 6)) + 3.2 * (1 - math.cos((x - 6) / 26 * 2 * math.pi)) * (1 if x < 150 else 0)
        line.append((x, round(y, 2)))
    m.deck("#5FA84A", top="#8ED46A")
    m.ground_line(line, -12, "#5FA84A", "#3E7A30", name="hills")
    m.deco_line(line, 0.35, "#8ED46A", 2, name="grass")
    for x in (33, 85, 137):
        y, _ = surface(line, x)
        m.rotor(x, y + 4.2, 8, 1.6, 0.6, 3, x == 85, color="#8C6A4A", hub=2.2, tag="boxbg", post=4.2)
    for x in (20, 56, 106, 160):
        y, _ = surface(line, x)
        m.ball(x, y + 1.25, 1.2, "#8C6A4A", mass=30, name="log")
    for x in (70, 124):
        y, a = surface(line, x)
        m.ball(x, y + 0.95, 0.9, "#C8322D", mass=12, name="barrel")
    y, a = surface(line, 46)
    m.boost(46, y + 1.2, 6, 2.4, rot=a)
    m.slab(197, 8, 6, 16, "#3E7A30", name="end_hill")
    for x in (44, 60, 72):
        slot_on(m, line, x)
    return m


# --- 10: Balloon -------------------------------------------------------------------------------------


def balloon():
    m = Map(10, "Balloon", (-32, -10, 200, 70), 22, (76, 18), price=25000)
    m.sky(["#9FC8F2", "#B4D2F2", "#C9DCF2", "#E2D6EE", "#F2D3E4"])
    for x, y, s in ((-10, 40, 1.6), (40, 52, 1.2), (100, 46, 1.8), (160, 56, 1.3), (185, 30, 1.0)):
        d.cloud(m, x, y, s)
    m.ground(rect(-32, -12, 200, 0), "#8FD46A", "#5EA042", name="meadow")
    for x in range(-28, 200, 9):
        d.flower(m, x, 0, ["#FF6FA8", "#FFD23A", "#7A8CFF"][x % 3])
    # the deck is a cloud bank
    m.deck("#FFFFFF", edge="#D6E2F0", depth=4)
    for x in (-28, -20, -12, -4, 3):
        m.fg_circle(x, 18.5, 5, "#FFFFFF", 0, name="cloud_puff")
    cloud_fill, cloud_edge = "#FFFFFF", "#C9D8EA"
    m.slab(47, 13.5, 14, 1.0, cloud_fill, edge=cloud_edge, radius=0.5, name="cloud_platform")
    m.slab(84, 7.5, 16, 1.0, cloud_fill, edge=cloud_edge, radius=0.5, name="cloud_platform")
    m.slab(140, 16, 18, 1.0, cloud_fill, edge=cloud_edge, radius=0.5, name="cloud_platform")
    colors = ["#FF4D6D", "#FFB23A", "#FFE14D", "#4DD97A", "#4DB8FF", "#9B6CFF", "#FF7AD9"]
    spots = [(18, 26, 1.5), (26, 19, 1.3), (34, 28, 1.8), (58, 22, 1.4), (64, 31, 1.6), (96, 20, 1.5), (104, 28, 1.3),
             (116, 14, 1.7), (124, 24, 1.4), (160, 26, 1.6), (172, 18, 1.5)]
    for i, (x, y, r) in enumerate(spots):
        string = obj("string", comps=[box_sprite(0.06, 3.0, "#6A6A7A", "Default", 0)])
        string["transform"] = {"position": [0, -r - 1.5]}
        knot = obj("knot", comps=[poly_sprite([(-0.2, -r - 0.05), (0.2, -r - 0.05), (0, -r + 0.25)], shade(colors[i % 7], 0.7),
                                              "Default", 2)])
        m.ball(x, y, r, colors[i % 7], mass=0.8, weightless=True, name="balloon", kids=[string, knot], tag="boxbg")
    for x, y, r in ((44, 4.5, 2.2), (130, 6, 2.6)):
        m.put("features", obj(m._name("bouncy_balloon"), x, y, tag="boxbg", comps=[
            {"type": "SpriteRenderer", "shape": "circle", "color": "#FF4D6D", "size": [2 * r, 2 * r],
             "outline_color": "#B02A45", "outline_width": 0.15, "order_in_layer": 2},
            {"type": "SphereCollider", "radius": r}, {"type": "SCrpit_bongnay"}],
            kids=[obj("rope", 0, -r - y / 2 + 0.6, comps=[box_sprite(0.08, y - 1.2, "#6A6A7A", "Default", 1)])]))
    for x, y in ((78, 14), (150, 22)):
        m.crate(x, y, 1.6, 1.6, "#C9934D", mass=3, weightless=True, name="floating_crate")
    m.slab(197, 10, 6, 20, "#FFFFFF", edge=cloud_edge, radius=1.0, name="end_cloud")
    m.slot(46, 14)
    m.slot(62, 0)
    m.slot(77, 8)
    return m


# --- 11: Saws Wall -----------------------------------------------------------------------------------


def saws_wall():
    m = Map(11, "Saws Wall", (-32, -10, 200, 55), 12, (60, 16), price=40000)
    m.sky(["#2B3340", "#343D4C", "#3E4858", "#485364"])
    for x in range(-30, 200, 14):
        m.bg_box(x, 20, 1.0, 60, "#3A4454", 2, name="pillar")
    for y in (12, 28, 44):
        m.bg_box(85, y, 240, 0.8, "#3A4454", 2, name="pipe")
    m.deck("#6A7280", top="#F2C230")
    m.ground([(6, 12), (18, 2), (22, 0), (200, 0), (200, -12), (6, -12)], "#5A626E", "#3A4048", name="factory_floor")
    steel = "#7A828E"
    m.hard(60, 8, 3, 16, steel, name="saw_wall")
    d.stripes(m, 60, 15.5, 3, 1.0, n=6)
    for y in (2.5, 6.5, 10.5, 14.5):
        m.saw(58.2, y, 1.6, 10)
    m.slab(40, 21, 22, 1.0, steel, name="ceiling_beam", probe=False)
    for x in (32, 40, 48):
        m.saw(x, 19.6, 1.5, -9)
    for x in (30, 46, 76, 122):
        m.saw(x, 0.2, 1.4, 12)
    for x, y0, y1 in ((90, 2, 12), (110, 12, 2)):
        part = saw_obj("deadbox", 1.8, 8)
        m.mover(x, 0, part, [(0, y0), (0, y1)], speed=6, name="saw_lift")
        m.deco_box(x, 7, 0.3, 14, "#3A4048", -2, name="saw_rail")
    m.hard(150, 15, 3, 30, steel, name="saw_wall")
    for y in (2.5, 7, 11.5, 16, 20.5, 25):
        m.saw(148.2, y, 1.7, -10)
    m.slab(197, 10, 6, 20, steel, name="end_wall")
    for x in (36, 44, 68):
        m.slot(x, 0)
    return m


# --- 12: Death X -------------------------------------------------------------------------------------


def death_x():
    m = Map(12, "Death X", (-32, -12, 200, 65), 18, (80, 22), price=100000)
    m.sky(["#1A0608", "#2A0A0E", "#3A1014", "#4E161A"])
    d.mountains(m, -40, 210, -12, [(10, 26), (60, 34), (110, 22), (160, 30)], "#2A1012", order=2)
    m.bg_circle(120, 46, 12, "#8A1E1E", 1, name="blood_moon")
    stone = "#3A3034"
    m.deck(stone, top="#5A4A50")
    line = [(6, 18), (16, 2), (200, 2)]
    m.ground_line(line, -14, stone, "#1E181A", name="floor")
    for x in (28, 64, 100, 136):
        m.deco_box(x, 1.9, 8, 0.3, "#FF5A1F", 2, name="lava_crack")
    m.rotor(36, 14, 4, 6, 1.2, 2, color="#B81E2A", hub=2.4)
    m.rotor(72, 20, 4, 8, 1.4, 1.5, True, color="#B81E2A", hub=3.0)
    m.rotor(108, 12, 4, 5, 1.1, 3, color="#B81E2A", hub=2.0)
    inner = m.rotor(0, 0, 4, 4.5, 1.0, 2.5, True, color="#B81E2A", hub=2.0, name="x_spinner", group=None)
    x_part = obj("deadbox", kids=[inner])
    m.mover(144, 0, x_part, [(0, 6), (0, 16)], speed=4, name="x_lift")
    for x in (50, 86, 122, 160, 176):
        m.spikes(x, 2, 4, color="#8A8A90")
    m.slab(197, 12, 6, 24, stone, name="end_wall")
    for x in (24, 46, 62):
        m.slot(x, 2)
    return m


# --- 13: Bridge Down ---------------------------------------------------------------------------------


def bridge_down():
    m = Map(13, "Bridge Down", (-32, -14, 200, 60), 20, (60, 10), deck_x1=10, price=70000)
    m.sky(["#6FB8E0", "#88C6E6", "#A2D4EC", "#BCE2F2"])
    d.mountains(m, -40, 210, -14, [(0, 34), (50, 44), (100, 36), (150, 46), (195, 38)], "#7FAF8A", order=2)
    for x, y, s in ((30, 46, 1.2), (120, 50, 1.4)):
        d.cloud(m, x, y, s)
    cliff_c = "#7D7A72"
    m.deck(cliff_c, top="#5FA84A")
    m.ground([(10, 20), (12, 10), (10, 0), (14, -8), (10, -16), (-32, -16), (-32, 20)], cliff_c, name="near_cliff")
    m.ground([(90, 18), (200, 18), (200, -16), (92, -16), (88, -8), (92, 4)], cliff_c, name="far_cliff")
    m.deco_box(145, 17.8, 110, 0.4, "#5FA84A", 1, name="far_grass")
    m.ground([(10, -8), (30, -9), (50, -8.5), (70, -9), (90, -8), (90, -16), (10, -16)], "#6A665E", name="gorge_floor")
    m.deco_box(50, -7.2, 78, 1.4, "#3F8FD0", 3, name="river")
    for x in (26, 44, 62, 78):
        d.rock(m, x, -8.6, 1.6, "#5E5A52", seed=x)
    # the bridge: planks hinged to each other and to both cliffs; the hinges give way under a hard landing
    n, x0, x1, y = 20, 10.0, 90.0, 19.6
    w = (x1 - x0) / n
    bridge = obj("bridge", kids=[])
    for i in range(n):
        joints = []
        if i == 0:
            joints.append({"type": "HingeJoint", "anchor": [-w / 2, 0], "break_force": 12000})
        else:
            joints.append({"type": "HingeJoint", "connected_body": "#features/bridge/plank%d" % (i - 1), "anchor": [-w / 2, 0],
                           "break_force": 6000, "use_limits": True, "limits": {"min": -30, "max": 30}})
        if i == n - 1:
            joints.append({"type": "HingeJoint", "anchor": [w / 2, 0], "break_force": 12000})
        plank = obj("plank%d" % i, x0 + (i + 0.5) * w, y, tag="boxbg", layer="boxTuong", comps=[
            box_sprite(w - 0.1, 0.5, "#A8743E" if i % 2 else "#9A6A38", "Default", 2, "#5E3C1C", 0.08),
            box_col(w - 0.1, 0.5), {"type": "Rigidbody", "mass": 6, "interpolate": True, "angular_drag": 0.5}] + joints)
        add(bridge, plank)
    m.put("features", bridge)
    for x in (10, 90):
        m.deco_box(x, y + 2, 0.5, 4, "#6E4A2C", 3, name="bridge_post")
    m.deco_line([(10, 24), (30, 21.5), (50, 21), (70, 21.5), (90, 24)], 0.12, "#5E3C1C", 3, name="rope")
    for x in (110, 140, 170):
        d.pine(m, x, 18, 7)
    m.hard(186, 20, 4, 4, "#8A8F96", name="barrier")
    for x, look in ((118, 0), (150, 1)):
        m.bystander(x, 18, look)  # hikers on the far side
    m.slab(197, 28, 6, 20, cliff_c, name="end_cliff")
    m.slot(36, -8.6)
    m.slot(54, -8.6)
    m.slot(72, -8.9)
    return m


# --- 14: Propellers ----------------------------------------------------------------------------------


def propellers():
    m = Map(14, "Propellers", (-32, -10, 200, 60), 14, (72, 18), price=80000)
    m.sky(["#3FA9B5", "#5BB8C2", "#78C7CF", "#96D6DC"])
    for x, y, s in ((10, 44, 1.2), (90, 50, 1.5), (170, 42, 1.1)):
        d.cloud(m, x, y, s)
    for x in (20, 70, 130, 180):
        m.bg_box(x, 14, 1.2, 28, "#5E8C94", 2, name="windmill")
        m.bg_poly([(x, 28), (x - 1, 40), (x + 1, 40)], "#E6F2F4", 2, name="windmill_blade")
        m.bg_poly([(x, 28), (x + 10, 24), (x + 10, 26)], "#E6F2F4", 2, name="windmill_blade")
    m.deck("#8A9399", top="#D23C3C")
    for x in (-28, -4, 4):
        m.deco_box(x, 7, 0.8, 14, "#6A7278", -3, name="tower_leg")
    m.ground(rect(-32, -12, 200, 0), "#9AA3A8", "#6A7278", name="airfield")
    for x in range(20, 196, 10):
        m.deco_box(x, -0.1, 4, 0.2, "#F2F2F2", 1, name="runway_mark")
    blade = "#F2F4F6"
    for x, top, arms, length, speed, rtl in ((32, 12, 3, 5, 6, False), (58, 20, 2, 7, 5, True),
                                             (84, 10, 4, 4, 8, False), (112, 18, 3, 6, 4, True), (140, 13, 3, 5, 7, False)):
        m.slab(x, top / 2 - 0.5, 0.8, top - 1, "#5A6268", name="post")
        m.rotor(x, top, arms, length, 1.0, speed, rtl, color=blade, hub=1.6)
    for y in (3, 8, 13, 18):
        m.rotor(176, y, 4, 1.8, 0.5, 10, y % 2 == 0, color="#D23C3C", hub=0.8, name="fan")
    m.slab(182, 10, 2, 20, "#5A6268", name="fan_frame")
    m.slab(197, 10, 6, 20, "#5A6268", name="end_wall")
    for x in (22, 46, 70):
        m.slot(x, 0)
    return m


# --- 15: Hole Slice ----------------------------------------------------------------------------------


def hole_slice():
    m = Map(15, "Hole Slice", (-32, -16, 200, 50), 6, (70, 10), price=120000)
    m.sky(["#141C2C", "#1C2638", "#243044", "#2C3A50"])
    for x in range(-30, 200, 16):
        m.bg_box(x, 12, 10, 30, "#1E2838", 2, name="bay")
    m.deck("#2E3A52", top="#F2C230")
    holes = [24, 40, 56, 72, 88, 104, 120, 136]
    hw = 4.0
    edges = [6] + [h for x in holes for h in (x - hw / 2, x + hw / 2)] + [200]
    for a, b in zip(edges[0::2], edges[1::2]):
        m.slab((a + b) / 2, -1, b - a, 2, "#2E3A52", edge="#1A2232", name="floor")
        m.deco_box((a + b) / 2, -0.1, b - a, 0.2, "#F2C230", 1, name="floor_edge")
    for i, x in enumerate(holes):
        m.ground(rect(x - hw / 2, -16, x + hw / 2, -10), "#1A2232", name="pit")
        m.deco_box(x, -6, hw, 8, "#0C1018", -4, name="pit_dark")
        if i % 2 == 0:
            m.saw(x, -8.0, 1.8, 10)
        else:
            blade = obj("deadbox", tag="item2", comps=[
                poly_sprite([(-1.6, -0.2), (1.6, -0.2), (1.6, 0.2), (0, 0.9), (-1.6, 0.2)], "#C9CED6", "Default", -1,
                            "#5C636C", 0.06),
                poly_col([(-1.6, -0.2), (1.6, -0.2), (1.6, 0.2), (0, 0.9), (-1.6, 0.2)])])
            m.mover(x, 0, blade, [(0, -7), (0, 1.6)], speed=6 + i % 3, name="slicer")
    m.slab(197, 10, 6, 20, "#2E3A52", name="end_wall")
    for x in (32, 48, 64):
        m.slot(x, 0)
    return m


# --- 16: Map 16 --------------------------------------------------------------------------------------


def playground():
    m = Map(16, "Map 16", (-32, -10, 200, 60), 10, (70, 16), price=0)
    m.sky(["#FFC4D6", "#FFD3DE", "#FFE2E6", "#FFF0EE"])
    d.sun(m, 160, 44, 8, "#FFE066", "#FFF2B3")
    for x, y, s in ((20, 40, 1.0), (80, 46, 1.3), (130, 38, 1.1)):
        d.cloud(m, x, y, s)
    m.deck("#7A8CFF", edge="#4A5ACC", top="#FFE14D")
    m.ground([(6, 10), (16, 0), (200, 0), (200, -12), (6, -12)], "#7ED957", "#4FA83A", name="yard")
    m.bouncer(30, 0.4, 3, 0.8, color="#FF7AD9")
    m.ground([(44, 0), (54, 0), (54, 3)], "#FFB23A", name="ramp")
    m.boost(49, 1.2, 6, 2.4, rot=17)
    m.item(1, 60, 0)
    m.saw(82, 1.0, 1.6, 8)
    m.item(8, 92, 0)
    m.rotor(116, 8, 2, 4, 0.8, 3, color="#FF4D6D")
    m.slab(116, 3.5, 0.6, 7, "#5A6268", name="post")
    m.item(5, 130, 0)
    m.item(7, 150, 0)
    m.item(3, 160, 0)
    for x in (170, 172, 174):
        m.crate(x, 0.6, 1.2, 1.2, "#7A8CFF", mass=5)
    for x, look in ((66, 0), (98, 1), (140, 0)):
        m.bystander(x, 0, look)
    m.slab(197, 10, 6, 20, "#7A8CFF", name="end_wall")
    for x in (22, 38, 74):
        m.slot(x, 0)
    return m


MAPS = [simple_stairs, high_construct, slice_down, obstacles, mountain_area, cliff, the_wall, high_tree, cave, rolling,
        balloon, saws_wall, death_x, bridge_down, propellers, hole_slice, playground]
