#pragma once
#include <string>
#include <string_view>

namespace engine {
class Text;
}

/// How wide text will be drawn, in units of its font size, by the widest advances the game's CJK font
/// gives each kind of character; never less than the drawn width, so what fits here fits on screen.
float EmWidth(std::string_view text);

/// text without control characters when it fits on one line of width canvas units at fontSize, else
/// its longest head (whole characters only) followed by "…" that does; the empty text when not even "…" fits.
std::string FitOneLine(std::string_view text, int fontSize, float width);

/// FitOneLine applied to each line of text, the lines kept apart by their line breaks.
std::string FitEachLine(std::string_view text, int fontSize, float width);

/// Gives label text shortened, as FitOneLine does, to one line of the label's own width.
void SetOneLineText(engine::Text& label, std::string_view text);
