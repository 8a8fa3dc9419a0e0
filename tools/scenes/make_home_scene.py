#!/usr/bin/env python3
"""Writes resources/scenes/home.json, the home screen: the title, the coin balance, PLAY, MAPS,
SETTINGS and QUIT, the map shop, the seven-day daily reward with its payout, the settings panel
with the sound and music switches, the quit question, and the decorative crash (a rider pinned
to a light motorcycle that drives off and tears loose).

The UI is laid out on the 1920 x 1080 reference canvas. Run from anywhere; --check only tells whether the file is up to date:
    python3 tools/scenes/make_home_scene.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_file import content_names, content_numbers, write_or_check  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from content_scale import SCALE  # noqa: E402
from make_play_scene import ACCENT, GOLD, GREEN, SHADOW, WHITE, button, call, rect, text  # noqa: E402
from shop_ui import PANEL, check_mark, full, grid_positions  # noqa: E402

HOME = "#Home"
MAPS = content_names("map_counts", "kMapNames")
PRICES = content_numbers("map_counts", "kMapPrices")
DAYS = 7
DECOR_VEHICLE = 16  # the home rider's own pose is "nv_16_anim_0"
DECOR_AT = [-3.0, -3.3, 0]


def anim(kind, **fields):
    """A UIAnimation of `kind` (its field `type`, written "kind" in scene data)."""
    return {"type": "UIAnimation", "kind": kind, **fields}


GROW = anim(10, valueScale=0.85, timeAlive=0.45)   # a panel's content grows in
POP = anim(14, valueScale=0.8, timeAlive=0.3)      # a dialog pops up
STAMP = anim(3, valueScale=0.5)                    # an amount lands


FPS = {"name": "FPS", "components": [{"type": "FPSDisplay"}, {"type": "FPSComponent", "frequency": 0.5}]}


def backdrop():
    # A ground strip the decorative crash lands on, and a low sun.
    return [
        {"name": "Sun", "transform": {"position": [-6.5, 2.2, 0]},
         "components": [{"type": "SpriteRenderer", "shape": "circle", "size": [2.4, 2.4],
                         "color": "#FFD36B", "sorting_layer": "bg"}]},
        {"name": "Ground", "tag": "boxbg", "transform": {"position": [0, -4.6, 0]},
         "components": [{"type": "SpriteRenderer", "shape": "box", "size": [80, 2.6],
                         "color": "#6FA857", "sorting_layer": "bg", "order_in_layer": 1},
                        {"type": "BoxCollider", "size": [80, 2.6]}]},
    ]


def decor_parts():
    """The decorative vehicle's wheels and parts, as its template's controller lists them."""
    from scene_file import ROOT
    with open(os.path.join(ROOT, "resources", "templates", "vehicles", f"vehicle{DECOR_VEHICLE}.json")) as f:
        tpl = json.load(f)
    ctl = next(c for c in tpl["components"] if c["type"] == "car_controll")
    inside = lambda refs: [f"#HomeCar/{r[1:]}" for r in refs]  # noqa: E731
    return inside(ctl["banhxe"]), ["#HomeCar"] + inside(ctl["rigiCar"])


def decorative_crash():
    # The home screen's small world (a view 10 m tall) shows the crash at the content's base
    # size: the run's templates are written larger.
    shrink = round(1 / SCALE, 4)
    car = {"template": f"@templates/vehicles/vehicle{DECOR_VEHICLE}", "name": "HomeCar",
           "transform": {"position": DECOR_AT, "scale": shrink}}
    rider = {"template": "@templates/riders/rider0", "name": "HomeRider", "transform": {"position": DECOR_AT, "scale": shrink}}
    # What it crashes into, in view: a low stack of crates.
    crates = {"name": "Crates", "tag": "boxbg", "transform": {"position": [1.6, -2.95, 0]},
              "components": [{"type": "SpriteRenderer", "shape": "rounded_box", "size": [1.1, 0.7], "corner_radius": 0.08,
                              "color": "#B07A3C", "outline_color": "#5A3A1A", "outline_width": 0.06},
                             {"type": "BoxCollider", "size": [1.1, 0.7]}]}
    return [car, rider, crates]


def coin_box():
    return {"name": "CoinBox", "components": [
        rect([1, 1], [-190, -60], [320, 90]),
        {"type": "Image", "shape": "rounded_rect", "corner_radius": 45, "color": "#00000080", "raycast_target": False}],
        "children": [
            {"name": "Icon", "components": [rect([0, 0.5], [45, 0], [64, 64]),
                                            {"type": "Image", "shape": "circle", "color": GOLD, "raycast_target": False}]},
            text("Coins", [0.5, 0.5], [30, 0], [220, 80], "0", 48, WHITE, "middle_right")]}


def replays():
    # The saved crashes (the best run of each map and the ones saved from the replay view),
    # newest first; a row plays its replay over the home screen.
    rows = [button(f"Row{i}", [0.5, 1], [0, -150 - i * 105], [820, 90], "", [call("#Canvas/Replays", "ReplayControls", "playSaved", i)],
                   "#3A4A66", 34) for i in range(6)]
    listing = {"name": "List", "active": False,
               "components": [rect([0.5, 0.5], [0, 60], [900, 800]),
                              {"type": "Image", "shape": "rounded_rect", "corner_radius": 40, "color": "#1C2433F0"},
                              {"type": "UIBlocker"}],
               "children": [text("Title", [0.5, 1], [0, -70], [800, 80], "REPLAYS", 56, GOLD),
                            text("Empty", [0.5, 0.5], [0, 0], [800, 80], "no replays saved yet", 38, "#C9D3E6", bold=False),
                            *rows,
                            button("Close", [0.5, 0], [0, 70], [300, 90], "CLOSE", [call("#Canvas/Replays", "ReplayControls", "toggleList")],
                                   ACCENT, 38)]}
    return {"name": "Replays", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                              {"type": "ReplayControls"}],
            # Above the bottom row and narrow enough to sit between QUIT and MAPS on a 4:3 screen.
            "children": [button("Open", [0.5, 0], [0, 215], [290, 100], "REPLAYS", [call("#Canvas/Replays", "ReplayControls", "toggleList")],
                                "#7A4FD0", 44),
                         listing]}


def shown(path, on):
    return call(path, "GameObject", "set_active", 1 if on else 0)


def payout_panel(name, amount_path_name="Amount"):
    return {"name": name, "active": False,
            "components": [rect([0.5, 0.5], [0, 0], [520, 200]),
                           {"type": "Image", "shape": "rounded_rect", "corner_radius": 40, "color": "#2D6A3EEE",
                            "raycast_target": False}],
            "children": [{"name": "Icon", "components": [rect([0, 0.5], [90, 0], [100, 100]),
                                                         {"type": "Image", "shape": "circle", "color": GOLD, "raycast_target": False}]},
                         stamped(text(amount_path_name, [0.5, 0.5], [50, 0], [360, 160], "+0", 84, GOLD))]}


def stamped(obj):
    obj["components"].append(dict(STAMP))
    return obj


def map_shop():
    path = "#Canvas/MapShop"
    entries = []
    cell = [290, 200]
    for i, pos in enumerate(grid_positions(len(MAPS), 6, cell, [-725, 300])):
        entries.append({"name": f"Map{i}",
                        "components": [rect([0.5, 0.5], pos, [270, 180]),
                                       {"type": "Image", "shape": "rounded_rect", "corner_radius": 24, "color": "#3A6EA5"},
                                       {"type": "Button", "on_click": [call(path, "controll_shopmap", "buttonclick_Map", i)]}],
                        "children": [text("Name", [0.5, 0.5], [0, 30], [260, 60], MAPS[i], 30, WHITE),
                                     text("Price", [0.5, 0.5], [0, -25], [260, 50], "0", 30, GOLD),
                                     check_mark(),
                                     # The lock lies over the entry: tapping a locked map buys it.
                                     {"name": "Lock", "active": False,
                                      "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                                     {"type": "Image", "shape": "rounded_rect", "corner_radius": 24, "color": "#000000AA"},
                                                     {"type": "Button", "on_click": [call(path, "controll_shopmap", "buttonclick_look", i)]}],
                                      # A map that costs nothing is still taken with a tap on its lock.
                                      "children": [text("Locked", [0.5, 0], [0, 22], [260, 30],
                                                        "TAP TO OPEN" if PRICES[i] == 0 else "LOCKED", 22, "#FFFFFFAA")]}]})
    cant = {"name": "Cant", "active": False,
            "components": [rect([0.5, 0.5], [0, 0], [1100, 460]),
                           {"type": "Image", "shape": "rounded_rect", "corner_radius": 40, "color": "#101826F8"},
                           {"type": "UIBlocker"}, dict(POP)],
            "children": [text("Message", [0.5, 0.5], [0, 110], [1000, 120], "", 50, WHITE),
                         button("Video", [0.5, 0.5], [-220, -100], [400, 110], "VIDEO +COINS",
                                [call(path, "controll_shopmap", "clickXEmvideoCoin")], "#2D6A3E", 40),
                         button("Close", [0.5, 0.5], [220, -100], [300, 110], "CLOSE", [shown(f"{path}/Cant", False)], "#3A4A66", 40)]}
    black = payout_panel("Payout")
    black["components"] += [{"type": "Animator", "controller": "anims/ui/payout", "update_mode": "unscaled"},
                            {"type": "scrpit_eventAnim", "xxMap": path, "boolx": [0, 1]}]
    panel = {"name": "MapShop", "active": False,
             "components": full(PANEL) + [{"type": "UIBlocker"},
                                          {"type": "controll_shopmap",
                                           "ButtChar_look": [f"{path}/List/Map{i}/Lock" for i in range(len(MAPS))],
                                           "objTrue": [f"{path}/List/Map{i}/Check" for i in range(len(MAPS))],
                                           "txtCoinMap": [f"{path}/List/Map{i}/Price" for i in range(len(MAPS))],
                                           "txtNameMap": [f"{path}/List/Map{i}/Name" for i in range(len(MAPS))],
                                           "objCant": f"{path}/Cant", "txtopenCoin": f"{path}/Cant/Message",
                                           "objBlack": f"{path}/Payout", "txtCoin": f"{path}/Payout/Amount",
                                           "ObjPrefabsCoin": "@templates/ui/coin", "EndRun": "#CoinTarget"}],
             # The title sits below the advert banner's strip at the top, the list below it.
             "children": [text("Title", [0.5, 1], [0, -160], [1000, 100], "MAPS", 72, WHITE),
                          # The list slides up from below the screen as the shop opens.
                          {"name": "List", "components": [rect([0.5, 0.5], [0, -100], [1800, 700]),
                                                          anim(11, posTarget=[0, -1100, 0], posStart=[0, -100, 0], speedMove=2500)],
                           "children": entries},
                          button("Random", [0.5, 0], [-230, 80], [420, 110], "RANDOM MAP", [call(path, "controll_shopmap", "maprd")],
                                 "#7A4FD0", 40),
                          button("Back", [0.5, 0], [230, 80], [300, 110], "BACK", [shown(path, False)], "#3A4A66", 44),
                          cant, black]}
    return panel


def daily_panel():
    path = "#Canvas/Daily"
    days = []
    coins = [500, 1000, 3000, 4000, 5000, 6000, 10000]
    for i, pos in enumerate(grid_positions(DAYS, DAYS, [230, 0], [-690, 60])):
        me = f"{path}/Days/Day{i}"
        days.append({"name": f"Day{i}",
                     "components": [rect([0.5, 0.5], pos, [210, 260]),
                                    {"type": "Image", "shape": "rounded_rect", "corner_radius": 26, "color": "#2A3550"},
                                    {"type": "Button", "interactable": False, "on_click": [call(HOME, "controllDaily", "clickDaily", i)]}],
                     "children": [
                         {"name": "Glow", "active": False, "components": [
                             {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [16, 16]},
                             {"type": "Image", "shape": "rounded_rect", "corner_radius": 32, "color": "#FFC83D66", "raycast_target": False},
                             {"type": "UIAnimation", "kind": 9, "valueScale": 0.3, "timeAlive": 1.2, "isLoop": True}]},
                         text("Number", [0.5, 1], [0, -45], [200, 60], f"DAY {i + 1}", 34, WHITE),
                         text("Reward", [0.5, 0.5], [0, -20], [200, 60], f"+{coins[i]}", 34, GOLD),
                         check_mark("Tick", (-20, -20)),
                         {"name": "Passed", "active": False, "components": [
                             {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                             {"type": "Image", "shape": "rounded_rect", "corner_radius": 26, "color": "#00000088", "raycast_target": False}]}]})
    home = {"OBJ_Daily": path,
            "lookMap": [f"{path}/Days/Day{i}/Passed" for i in range(DAYS)],
            "obj_true": [f"{path}/Days/Day{i}/Tick" for i in range(DAYS)],
            "obj_num": [f"{path}/Days/Day{i}/Number" for i in range(DAYS)],
            "objglow": [f"{path}/Days/Day{i}/Glow" for i in range(DAYS)],
            "buttonclick": [f"{path}/Days/Day{i}" for i in range(DAYS)],
            "txtcoin": f"{path}/Today"}
    panel = {"name": "Daily", "active": False,
             "components": full("#000000AA") + [{"type": "UIBlocker"}],
             "children": [{"name": "Card", "components": [rect([0.5, 0.5], [0, 0], [1720, 820]),
                                                          {"type": "Image", "shape": "rounded_rect", "corner_radius": 44, "color": "#1C2433"}]},
                          text("Title", [0.5, 0.5], [0, 330], [1000, 100], "DAILY REWARD", 72, WHITE),
                          {"name": "Days", "components": [rect([0.5, 0.5], [0, 0], [1700, 300]), dict(GROW)], "children": days},
                          stamped(text("Today", [0.5, 0.5], [0, -170], [600, 90], "+0", 72, GOLD)),
                          # The two claims come in side by side, one after the other. The simple
                          # claim closes the panel here; the double claim closes it itself.
                          {"name": "Claims", "components": [rect([0.5, 0.5], [0, -300], [620, 110]),
                                                            anim(24, posStart=[0, -400, 0], speedMove=4000, timeExtra=0.1)],
                           "children": [
                               button("Claim", [0.5, 0.5], [-155, 0], [290, 110], "CLAIM",
                                      [call(HOME, "controllDaily", "clickDailyClaim"), shown(path, False)], GREEN, 52),
                               button("Double", [0.5, 0.5], [155, 0], [290, 110], "x2",
                                      [call(HOME, "controllDaily", "clickDailyClaimx2")], "#2D6A3E", 52)]}]}
    return panel, home


def settings_panel():
    path = "#Canvas/Settings"

    def switch(name, label, handler, y):
        return {"name": name,
                "components": [rect([0.5, 0.5], [-215, y], [400, 110]),
                               {"type": "Image", "shape": "rounded_rect", "corner_radius": 28, "color": "#3A4A66"},
                               {"type": "Button", "on_click": [call(HOME, "Click_main", handler)]}],
                "children": [text("On", [0.5, 0.5], [0, 0], [400, 110], f"{label} ON", 44, WHITE),
                             text("Off", [0.5, 0.5], [0, 0], [400, 110], f"{label} OFF", 44, "#8E96A8", active=False)]}

    def volume(name, title, key, y):
        # Beside its switch: press or drag along it, or focus it and step with left and right.
        me = f"{path}/{name}"
        return {"name": name,
                "components": [rect([0.5, 0.5], [215, y], [380, 110]),
                               {"type": "Image", "color": "#00000000"},  # the whole strip takes the pointer
                               {"type": "Button", "on_click": []},
                               {"type": "Slider", "min_value": 0, "max_value": 100, "step": 10,
                                "fill": f"{me}/Track/Fill", "handle": f"{me}/Track/Handle"},
                               {"type": "VolumeSetting", "key": key, "title": title, "label": f"{me}/Value"}],
                "children": [text("Value", [0.5, 0.5], [0, 26], [380, 50], f"{title} 100", 34, WHITE),
                             {"name": "Track", "components": [rect([0.5, 0.5], [0, -24], [380, 20]),
                                                              {"type": "Image", "shape": "rounded_rect", "corner_radius": 10,
                                                               "color": "#3A4A66", "raycast_target": False}],
                              "children": [{"name": "Fill", "components": [
                                               rect([0, 0], [0, 0], [0, 0], pivot=[0, 0]) | {"anchor_max": [1, 1]},
                                               {"type": "Image", "shape": "rounded_rect", "corner_radius": 10,
                                                "color": ACCENT, "fill_method": "horizontal", "raycast_target": False}]},
                                           {"name": "Handle", "components": [rect([1, 0.5], [0, 0], [44, 44]),
                                                                             {"type": "Image", "shape": "circle", "color": WHITE,
                                                                              "raycast_target": False}]}]}]}
    return {"name": "Settings", "active": False,
            "components": full("#000000AA") + [{"type": "UIBlocker"}, dict(POP)],
            "children": [{"name": "Card", "components": [rect([0.5, 0.5], [0, 0], [900, 760]),
                                                         {"type": "Image", "shape": "rounded_rect", "corner_radius": 44, "color": "#1C2433"}]},
                         text("Title", [0.5, 0.5], [0, 300], [800, 100], "SETTINGS", 72, WHITE),
                         switch("Sound", "SOUND", "clickSound", 150),
                         volume("SoundVolume", "SOUND", "sound_volume", 150),
                         switch("Music", "MUSIC", "clickMusic", 20),
                         volume("MusicVolume", "MUSIC", "music_volume", 20),
                         # Where the cross-promotion banner goes once the promotion service shows one.
                         {"name": "PromoBanner", "components": [rect([0.5, 0.5], [0, -150], [760, 180])]},
                         button("Close", [0.5, 0.5], [0, -300], [300, 100], "BACK",
                                [shown(path, False), call(HOME, "Click_main", "clickmainHome", 2)], "#3A4A66", 44)]}


def quit_prompt():
    path = "#Canvas/QuitPrompt"
    return {"name": "QuitPrompt", "active": False,
            "components": full("#000000AA") + [{"type": "UIBlocker"}, dict(POP)],
            "children": [{"name": "Card", "components": [rect([0.5, 0.5], [0, 0], [900, 420]),
                                                         {"type": "Image", "shape": "rounded_rect", "corner_radius": 44, "color": "#1C2433"}]},
                         text("Question", [0.5, 0.5], [0, 90], [800, 100], "QUIT THE GAME?", 60, WHITE),
                         button("Yes", [0.5, 0.5], [-170, -80], [280, 110], "YES", [call(HOME, "Click_main", "quitGame")], ACCENT, 48),
                         button("No", [0.5, 0.5], [170, -80], [280, 110], "NO", [shown(path, False)], "#3A4A66", 48)]}


def scene():
    daily, daily_fields = daily_panel()
    canvas = {"name": "Canvas", "components": [
        {"type": "Canvas", "reference_resolution": [1920, 1080], "match": 1.0, "expand": True},
        # The home menu for keys and the gamepad: PLAY has the focus first.
        {"type": "FocusScope", "first": "#Canvas/Play"}],
        "children": [
            text("Title", [0.5, 1], [0, -190], [1400, 200], "BONECRASH", 150, WHITE, shadow=SHADOW),
            text("Tagline", [0.5, 1], [0, -310], [1400, 80], "launch it, let go, count the bones", 44, "#FFFFFFCC", bold=False, shadow=SHADOW),
            coin_box(),
            {"name": "Play", "components": [rect([1, 0], [-330, 330], [460, 170]),
                                            {"type": "Image", "shape": "rounded_rect", "corner_radius": 28, "color": ACCENT},
                                            {"type": "Button", "on_click": [call(HOME, "Click_main", "clickmainHome", 0)]},
                                            {"type": "UIAnimation", "kind": 0, "valueScale": 0.06, "timeAlive": 1.0, "speedMove": 20}],
             "children": [text("Label", [0.5, 0.5], [0, 0], [460, 170], "PLAY", 80)]},
            button("Maps", [1, 0], [-330, 170], [460, 120], "MAPS", [shown("#Canvas/MapShop", True)], "#2F7FD0", 56),
            button("SettingsButton", [0, 0], [190, 90], [300, 100], "SETTINGS",
                   [shown("#Canvas/Settings", True), call(HOME, "Click_main", "clickmainHome", 3)], "#3A4A66", 40),
            button("Quit", [0, 0], [520, 90], [300, 100], "QUIT", [shown("#Canvas/QuitPrompt", True)], "#3A4A66", 40),
            # Under every panel: the saved crashes open from here.
            replays(),
            map_shop(),
            daily,
            payout_panel("DailyPayout"),
            settings_panel(),
            quit_prompt(),
        ]}
    home = {"type": "controll_home", "txtCoin": "#Canvas/CoinBox/Coins", "shopmap": "#Canvas/MapShop",
            "clickSoundMusic": ["#Canvas/Settings/Sound", "#Canvas/Settings/Music"],
            "clickSoundobj": ["#Canvas/Settings/Sound/On", "#Canvas/Settings/Sound/Off"],
            "clickMusicobj": ["#Canvas/Settings/Music/On", "#Canvas/Settings/Music/Off"],
            "effall": [f"@templates/effects/effect{i}" for i in range(6)],
            "Stick": "#HomeRider", "carx": "#HomeCar",
            "banhxe": decor_parts()[0],
            # The main body first; the template's parts after it, those from index 3 on fixed.
            "rigiCar": decor_parts()[1],
            "ObjPrefabsCoin": "@templates/ui/coin", "EndRun": "#CoinTarget",
            "objBlackdaily": "#Canvas/DailyPayout", "txtCoinBlackdaily": "#Canvas/DailyPayout/Amount"}
    daily_comp = {"type": "controllDaily", **daily_fields}
    escape = {"type": "menu_escape", "fallback": "#Canvas/QuitPrompt",
              "panels": ["#Canvas/Settings", "#Canvas/MapShop", "#Canvas/MapShop/Cant", "#Canvas/Daily", "#Canvas/QuitPrompt"]}
    return {"objects": [
        {"template": "@templates/system/loading"},
        {"template": "@templates/system/sound"},
        # The facade, for a home scene started on its own; the loading scene's copy wins otherwise.
        {"name": "BridgeController", "components": [{"type": "BridgeController"}]},
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "orthographic_size": 5, "background_color": "#8EC9F0"}]},
        *backdrop(),
        *decorative_crash(),
        {"name": "Pools", "components": [{"type": "PoolsControll", "poolPrefs": ["@templates/ui/coin"]}]},
        # Where the payout coins land: beside the balance at the top right.
        {"name": "CoinTarget", "transform": {"position": [7.2, 4.4, 0]}},
        {"name": "Home", "components": [home, {"type": "Click_main"}, daily_comp, escape]},
        {"name": "Wallet", "components": [{"type": "Scrpit_Coin", "thisText": "#Canvas/CoinBox/Coins"}]},
        FPS,
        canvas,
    ]}


if __name__ == "__main__":
    write_or_check("home", scene())
