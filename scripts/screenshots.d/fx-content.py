#!/usr/bin/env python3
"""Changes a copy of the content for the weapon effect screenshots (scripts/screenshots.d/fx.sh).
Run look-content.py DIR --closeup and feel-content.py DIR hit on it first (level 1, a guard close in
front of the player, an autopilot firing at him).

  fx-content.py DIR impacts    the pistol throws its shots wide: puffs on and round the guard
  fx-content.py DIR fall       the guards die of the first hit: caught as one falls
"""
import importlib.util
import os
import sys

# The reading and writing of content files, shared with the look screenshots' script.
_spec = importlib.util.spec_from_file_location(
    "look_content", os.path.join(os.path.dirname(os.path.abspath(__file__)), "look-content.py"))
_look = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_look)
load, save = _look.load, _look.save


def main():
    content, kind = sys.argv[1], sys.argv[2]
    if kind == "impacts":
        # The shop's record sets the spread when the mission draws the gun.
        path = os.path.join(content, "Data", "Weapons", "Pistol.json")
        pistol = load(path)
        pistol["inaccuracy"] = 9.0
        save(path, pistol)
    if kind == "fall":
        # The level gives each soldier his hit points.
        path = os.path.join(content, "scenes", "Level1.json")
        scene = load(path)
        for o in scene["objects"]:
            if "NpcHealth.hitPoints" in o.get("overrides", {}):
                o["overrides"]["NpcHealth.hitPoints"] = 10
        save(path, scene)
    return 0


if __name__ == "__main__":
    sys.exit(main())
