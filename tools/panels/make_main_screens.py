#!/usr/bin/env python3
"""Writes the main screen and settings popup templates (portrait 720x1280 canvas).

Run from the repository root: python3 tools/panels/make_main_screens.py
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


def ref(path, component):
    return {"ref": path, "component": component}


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


def main_panel():
    card = node(
        "TopCard", rect((0, 1), (1, 1), (-80, 280), (0, -40), pivot=(0.5, 1)),
        image("#000000A0", "panel-bg", raycast=False),  # display only: presses pass to the arena
        children=[
            node("NickName", top_left((600, 64), (28, -20)), text("", 44)),
            node("HightestCount", top_left((600, 48), (28, -92)), text("0", 34, "#FFE082")),
            node("LvName", top_left((600, 44), (28, -146)), text("", 32, "#FFD54F")),
            node("LvPro", top_left((600, 40), (28, -194)), text("", 28)),
            node("LvProgress", top_left((584, 28), (28, -238)), image("#FFFFFF", "progress-bg"),
                 {"type": "ProgressBarNoMask", "changeSprite": ref("TopCard/LvProgress/Fill", "Image"),
                  "changeType": 0, "minX": 16, "maxX": 584},
                 children=[node("Fill", rect((0, 0.5), (0, 0.5), (584, 28), pivot=(0, 0.5)),
                                image("#FFFFFF", "progress-fill", raycast=False))]),
        ])
    # The skin and bonus buttons stand above the start button's corners, clear of it.
    skin_icon = node("Icon", rect((0.5, 1), (0.5, 1), (88, 88), (0, -12), pivot=(0.5, 1)),
                     image("#FFFFFF", "Skin_Raptor", raycast=False))
    buttons = [
        button("StartButton", (0.5, 0), (440, 160), (0, 240), "#FF8F00", children=[label("开始游戏", 56)]),
        button("SettingButton", (1, 1), (120, 120), (-100, -400), "#78909C", "button-round",
               children=[label("设置")]),
        button("SkinButton", (0, 0), (160, 160), (120, 460), "#5C6BC0",
               children=[skin_icon, label("皮肤", 36, box=bottom_band(60))]),
        # A rewarded video adds ten dinosaurs to the herd of the coming match.
        button("AddButton", (1, 0), (160, 160), (-120, 460), "#26A69A",
               children=[label("+10恐龙", 36, box=top_band(80)), label("看视频", 36, "Hint", bottom_band(70))]),
    ]
    panel = {"type": "MainPanel",
             "nickNameTxt": ref("TopCard/NickName", "Text"),
             "hightestCountTxt": ref("TopCard/HightestCount", "Text"),
             "lvNameTxt": ref("TopCard/LvName", "Text"),
             "lvProTxt": ref("TopCard/LvPro", "Text"),
             "lvProgress": ref("TopCard/LvProgress", "ProgressBarNoMask"),
             "addBtnGO": ref("AddButton", "Button"),
             "startBtn": ref("StartButton", "Button"),
             "settingBtn": ref("SettingButton", "Button"),
             "skinBtn": ref("SkinButton", "Button")}
    return node("MainPanel", fill(), panel, children=[card, *buttons])


def slider(name, pos):
    return node(name, rect((0.5, 0.5), (0.5, 0.5), (480, 56), pos), image("#FFFFFF", "slider-bg"),
                {"type": "Slider", "value": 1, "fillRect": ref(f"Card/{name}/Fill", "RectTransform"),
                 "handleRect": ref(f"Card/{name}/Handle", "RectTransform")},
                children=[node("Fill", fill(), image("#FFFFFF", "slider-fill", raycast=False)),
                          node("Handle", rect((1, 0.5), (1, 0.5), (72, 72)),
                               image("#FFFFFF", "slider-handle", raycast=False))])


def caption(name, value, pos):
    return node(name, rect((0.5, 0.5), (0.5, 0.5), (480, 48), pos), text(value, 36, alignment=3))


def setting_panel():
    card = node(
        "Card", rect((0.5, 0.5), (0.5, 0.5), (600, 620)), image("#37474F", "panel-bg"),
        children=[
            node("Title", rect((0.5, 1), (0.5, 1), (360, 72), (0, -36), pivot=(0.5, 1)), text("设置", 48, alignment=4)),
            caption("MusicLabel", "音乐", (0, 124)),
            slider("MusicSlider", (0, 64)),
            caption("SoundLabel", "音效", (0, -36)),
            slider("SoundSlider", (0, -96)),
            node("Version", rect((0.5, 0), (0.5, 0), (520, 48), (0, 50)), text("", 28, "#CFD8DC", alignment=4)),
            button("CloseButton", (1, 1), (120, 120), (-20, -20), "#E57373", "button-round",
                   children=[label("关闭", 36)]),
        ])
    panel = {"type": "SettingPanel",
             "versionTxt": ref("Card/Version", "Text"),
             "musicSlider": ref("Card/MusicSlider", "Slider"),
             "soundSlider": ref("Card/SoundSlider", "Slider"),
             "closeBtn": ref("Card/CloseButton", "Button")}
    # The backdrop takes presses, so nothing beneath the popup reacts while it shows.
    return node("SettingPanel", fill(), image("#000000A0"), panel, children=[card])


for name, tree in (("MainPanel", main_panel()), ("SettingPanel", setting_panel())):
    (OUT / f"{name}.json").write_text(json.dumps(tree, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
