"""Building blocks of the panel templates: rect transforms, images, labels and buttons as JSON nodes.

Shared by the generators in this folder; canvas units of the portrait 720x1280 canvas throughout.
"""
import json
import pathlib

OUT = pathlib.Path("assets/Resources/UI/Panel")


def rect(anchor_min, anchor_max, size, pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def node(name, *components, children=()):
    out = {"name": name, "layer": "UI", "components": list(components)}
    if children:
        out["children"] = list(children)
    return out


def image(color="#FFFFFF", sprite=None, raycast=True):
    out = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        out["sprite"] = sprite
        out["atlas"] = "Atlas/UIAtlas"
    return out


def text(value, size, color="#FFFFFF", alignment=3):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment}


def label(value, size=40, name="Label", box=None):
    """A button's words: white, centred, and never the target of a press."""
    out = text(value, size, alignment=4)
    out["raycastTarget"] = False
    return node(name, box or fill(), out)


def ref(path, component=None):
    """A reference field: the object at path, or its component of that type."""
    return {"ref": path, "component": component} if component else {"ref": path}


def fill():
    return rect((0, 0), (1, 1), (0, 0))


def button(name, anchor, size, pos, color, sprite="button", children=()):
    return node(name, rect(anchor, anchor, size, pos), image(color, sprite), {"type": "Button"}, children=children)


def top_band(height):
    return rect((0, 1), (1, 1), (0, height), pivot=(0.5, 1))


def bottom_band(height):
    return rect((0, 0), (1, 0), (0, height), pivot=(0.5, 0))


def top_left(size, pos):
    return rect((0, 1), (0, 1), size, pos, pivot=(0, 1))


def write(name, tree, folder=OUT):
    (folder / f"{name}.json").write_text(json.dumps(tree, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
