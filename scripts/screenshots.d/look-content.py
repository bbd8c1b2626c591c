#!/usr/bin/env python3
"""Changes a copy of the content for the look screenshots (scripts/screenshots.d/look.sh).

  look-content.py DIR                  the levels without their briefing
  look-content.py DIR --closeup        the same, level 1 with its first guard close in front of the
                                       player
  look-content.py DIR --first SCENE    SCENE is the scene the game starts in
"""
import json
import os
import sys


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def save(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)


def main():
    content = sys.argv[1]
    build_path = os.path.join(content, "build-list.json")
    build = load(build_path)
    if len(sys.argv) > 3 and sys.argv[2] == "--first":
        first = sys.argv[3]
        build["scenes"] = [first] + [s for s in build["scenes"] if s != first]
        save(build_path, build)
        return 0
    levels = [s for s in build["scenes"] if s.startswith("Level") and s[5:].isdigit()]
    for name in levels:
        path = os.path.join(content, "scenes", name + ".json")
        scene = load(path)
        for o in scene["objects"]:
            for c in o.get("components", []):
                if c.get("type") == "LevelManager":
                    c.pop("popupTemplate", None)
        save(path, scene)
    if "--closeup" not in sys.argv:
        return 0
    # Level 1 with its first guard 5 m in front of the player's start, facing him, and the first
    # firing position a step ahead, so the wave comes at once and the player stops there.
    path = os.path.join(content, "scenes", levels[0] + ".json")
    scene = load(path)
    soldier = next(o for o in scene["objects"] if o.get("template") == "templates/SoldierEnemy"
                   and o.get("overrides", {}).get("AI.standWatch"))
    # Level 1's first guard is its marksman, whose one heavy shot would end the fight in the
    # pictures: close up he fights as the level's riflemen do.
    rifleman = next(o for o in scene["objects"] if o.get("template") == "templates/SoldierEnemy"
                    and o.get("overrides", {}).get("NpcGun.burstShots") is None)
    for key in ("NpcGun.damage", "NpcGun.burstShots", "NpcGun.spread", "AI.shotDuration"):
        soldier["overrides"].pop(key, None)
    for key in ("NpcHealth.hitPoints", "NpcGun.damage"):
        if key in rifleman["overrides"]:
            soldier["overrides"][key] = rifleman["overrides"][key]
    soldier["position"] = [0.4, 0, 5.5]
    soldier["rotation"] = [0, 200, 0]
    for o in scene["objects"]:
        if o.get("name") == "PlayerWaypoints":
            o["children"] = o["children"][:1]
            o["children"][0]["position"] = [0, 1, 0.5]
    save(path, scene)
    return 0


if __name__ == "__main__":
    sys.exit(main())
