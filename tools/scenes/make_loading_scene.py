#!/usr/bin/env python3
"""Writes resources/scenes/loading.json, the scene the game opens with (build index 0): the
process-wide objects (catalogue holder, sound controller, the service facade), and the hand-over
to the home scene with a progress bar.

Run from anywhere; --check only tells whether the file is up to date:
    python3 tools/scenes/make_loading_scene.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_file import write_or_check  # noqa: E402
from make_play_scene import GOLD, SHADOW, WHITE, rect, text  # noqa: E402


def scene():
    bar = {"name": "Bar", "components": [rect([0.5, 0], [0, 200], [900, 46]),
                                         {"type": "Image", "shape": "rounded_rect", "corner_radius": 23, "color": "#00000088",
                                          "raycast_target": False}],
           "children": [{"name": "Fill", "components": [
               {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [-12, -12]},
               {"type": "Image", "shape": "rounded_rect", "corner_radius": 17, "color": GOLD,
                "fill_method": "horizontal", "fill_amount": 0, "raycast_target": False}]}]}
    canvas = {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1920, 1080], "match": 1.0}],
              "children": [text("Title", [0.5, 0.5], [0, 80], [1400, 200], "BONECRASH", 150, WHITE, shadow=SHADOW),
                           bar,
                           text("Progress", [0.5, 0], [0, 280], [600, 60], "LOADING 0 %", 36, "#FFFFFFCC", bold=False)]}
    return {"objects": [
        {"template": "@templates/system/loading"},
        {"template": "@templates/system/sound"},
        # The process-wide service objects live here, the first of each class wins: the facade
        # the screens ask for adverts and links (the service hub joins it here).
        {"name": "BridgeController", "components": [{"type": "BridgeController"}]},
        {"name": "Main Camera", "tag": "MainCamera",
         "components": [{"type": "Camera", "orthographic_size": 5, "background_color": "#1B2230"}]},
        {"name": "LoadingRun", "components": [{"type": "LoadingRun"},
                                              {"type": "loading_progress", "loader": "#LoadingRun",
                                               "bar": "#Canvas/Bar/Fill", "label": "#Canvas/Progress"}]},
        {"name": "FPS", "components": [{"type": "FPSDisplay"}, {"type": "FPSComponent", "frequency": 0.5}]},
        canvas,
    ]}


if __name__ == "__main__":
    write_or_check("loading", scene())
