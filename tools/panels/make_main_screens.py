#!/usr/bin/env python3
"""Writes the main screen and settings popup templates (portrait 720x1280 canvas).

Run from the repository root: python3 tools/panels/make_main_screens.py
"""
from panelkit import bottom_band, button, fill, image, label, node, rect, ref, text, top_band, top_left, write


def try_badge():
    """The mark of a model lent for one match, over a picture's top-right corner."""
    badge = node("TryBadge", rect((1, 1), (1, 1), (76, 36), (6, 6), pivot=(1, 1)), image("#E53935", "button"),
                 children=[label("试用", 24)])
    badge["active"] = False
    return badge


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
               children=[skin_icon, label("皮肤", 36, box=bottom_band(60)), try_badge()]),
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
             "skinBtn": ref("SkinButton", "Button"),
             "skinIconImg": ref("SkinButton/Icon", "Image"),
             "tryBadgeGO": ref("SkinButton/TryBadge")}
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
    write(name, tree)
