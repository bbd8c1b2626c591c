#!/usr/bin/env python3
"""Changes a copy of the content for the menu screenshots (scripts/screenshots.d/menus.sh).

  menus-content.py DIR warning     level selection starts first, with its weapon warning up
  menus-content.py DIR reminder    the main menu with a due reminder's toast over it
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


def first(content, scene):
    path = os.path.join(content, "build-list.json")
    build = load(path)
    build["scenes"] = [scene] + [s for s in build["scenes"] if s != scene]
    save(path, build)


def component(scene, kind):
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c.get("type") == kind:
                return c
    raise SystemExit("menus-content.py: no %s in the scene" % kind)


def main():
    content, what = sys.argv[1], sys.argv[2]
    if what == "warning":
        first(content, "LevelSelection")
        path = os.path.join(content, "scenes", "LevelSelection.json")
        scene = load(path)
        screen = component(scene, "LevelSelection")
        scene["objects"].append({"template": "templates/Popup", "overrides": {
            "Panel/HeadingTxt:Text.text": screen["weaponWarningHeading"],
            "Panel/MsgTxt:Text.text": screen["weaponWarningMsg"],
            "Panel/PositiveBtn/Label:Text.text": "WEAPONS",
            "Panel/NegativeBtn/Label:Text.text": "START"}})
        save(path, scene)
    elif what == "reminder":
        path = os.path.join(content, "scenes", "MainMenu.json")
        scene = load(path)
        text = component(scene, "NotificationsManager")["notifications"][0]
        scene["objects"].append({"template": "templates/ReminderToast", "overrides": {
            "Panel/TitleTxt:Text.text": text["title"], "Panel/MsgTxt:Text.text": text["message"],
            "ReminderToast.seconds": 1000}})
        save(path, scene)
    else:
        raise SystemExit("menus-content.py: unknown picture " + what)
    return 0


if __name__ == "__main__":
    sys.exit(main())
