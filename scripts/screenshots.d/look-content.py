#!/usr/bin/env python3
"""Changes a copy of the content for the look screenshots (scripts/screenshots.d/look.sh).

  look-content.py DIR                  the levels without their briefing
  look-content.py DIR --closeup        the same, level 1 with the player close in front of its first
                                       soldier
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
    # Level 1 with the player 2.2 m in front of the first soldier, facing him.
    path = os.path.join(content, "scenes", levels[0] + ".json")
    scene = load(path)
    soldier = next(o for o in scene["objects"] if o.get("template") == "templates/SoldierEnemy")
    x, _, z = soldier["position"]
    for o in scene["objects"]:
        if o.get("template") == "templates/Player":
            o["position"] = [x, 0, z - 2.2]
        if o.get("name") == "PlayerWaypoints":
            o["children"] = o["children"][:1]
            o["children"][0]["position"] = [x, 1, z - 2.2]
    save(path, scene)
    return 0


if __name__ == "__main__":
    sys.exit(main())
