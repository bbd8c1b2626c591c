#!/usr/bin/env python3
"""Changes a copy of the content for the combat-feel screenshots (scripts/screenshots.d/feel.sh).
Run look-content.py DIR --closeup on it first (level 1, a guard close in front of the player).

  feel-content.py DIR hit         an autopilot fires at the guard, whose head is no head zone
  feel-content.py DIR headshot    the same with the guard's head zone kept
  feel-content.py DIR lowhealth   the same with the player at 18 hit points, the guards' shots weak
  feel-content.py DIR reload      the same with a two-round pistol magazine and a slow reload
  feel-content.py DIR banner      the same, shot while the first wave's banner is up
  feel-content.py DIR use         no autopilot; a friendly sergeant a step in front of the player,
                                  so the view's centre is on him and the USE button shows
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


def walk(node, fn):
    """Calls fn on every component dict below node."""
    if isinstance(node, dict):
        for c in node.get("components", []):
            fn(c)
        for child in node.get("children", []):
            walk(child, fn)
        if "object" in node:
            walk(node["object"], fn)


def main():
    content, kind = sys.argv[1], sys.argv[2]
    level = os.path.join(content, "scenes", "Level1.json")
    scene = load(level)
    if kind == "use":
        scene["objects"].append({
            "template": "templates/SoldierAlly", "name": "Ally Sergeant", "position": [0, 0, 2.2],
            "rotation": [0, 180, 0],
            "overrides": {"NpcHealth.hitPoints": 400, "AI.standWatch": True, "AI.followOnUse": True}})
    else:
        scene["objects"].append({"name": "Autopilot", "components": [{"type": "Autopilot"}]})
    save(level, scene)

    path = os.path.join(content, "templates", "SoldierEnemy.json")
    soldier = load(path)

    def enemy(c):
        if kind == "hit" and c.get("type") == "HitZone":
            c.pop("headshotSound", None)
        if kind == "lowhealth" and "damage" in c:
            c["damage"] = 0.5  # the player is hit (flash, arrows) and lives on for the picture
    walk(soldier, enemy)
    save(path, soldier)
    player_path = os.path.join(content, "templates", "Player.json")
    player = load(player_path)

    def tweak(c):
        if kind == "lowhealth" and c.get("type") == "PlayerCharacter":
            c["hitPoints"] = 18
        if kind == "reload" and c.get("type") == "GunComponent" and c.get("bulletsPerClip") == 12:
            c["reloadTime"] = 4.0
    walk(player, tweak)
    save(player_path, player)
    if kind == "reload":
        # The shop's record sets the magazine when the mission draws the gun.
        path = os.path.join(content, "Data", "Weapons", "Pistol.json")
        pistol = load(path)
        pistol["magazineSize"] = 2
        save(path, pistol)
    return 0


if __name__ == "__main__":
    sys.exit(main())
