/*
 * Builds a chart as one SVG string. The setters fix the axes first, because Y and X turn values
 * into pixels from the range and ticks they store; a caller then computes its marks with these and
 * adds them. Render puts title, axes, marks and legend together in that order, which is also the
 * order of painting, so marks lie over the grid lines.
 */
#include "dinoherd-lab/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dinolab {
namespace {
constexpr double kLeft = 58, kRight = 16, kTop = 52, kBottom = 46;
constexpr double kPlotWidth = SvgChart::kWidth - kLeft - kRight;
constexpr double kPlotHeight = SvgChart::kHeight - kTop - kBottom;

// A round step (1, 2 or 5 times a power of ten) that cuts the span into about five parts.
double RoundStep(double span) {
  // A logarithm needs a positive number, so an empty span gets a step of 1.
  if (span <= 0) return 1;
  const double rough = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

std::string Number(double value) { return Short(value); }
}  // namespace

// Goes through the input one character at a time, so the ampersands it writes itself are not
// escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Short(double value) {
  if (std::abs(value) < 5e-4) value = 0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  // The decimal point stops the trimming: "12.500" becomes "12.5", and "100.000" becomes "100."
  // and then loses the point, keeping the zeros of the whole part.
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

SvgChart::SvgChart(std::string id, std::string kind, std::string title)
    : id_(std::move(id)), kind_(std::move(kind)), title_(std::move(title)) {}

// Call this before using Y for marks, since marks already added don't move with a new range. The
// ends go outward to whole steps: 0 to 90 becomes 0 to 100 with step 20.
void SvgChart::SetValues(double low, double high, std::string label) {
  step_ = RoundStep(high - low);
  low_ = std::floor(low / step_) * step_;
  // At least one step high, so that Y never divides by zero when low and high are equal.
  high_ = std::max(low_ + step_, std::ceil(high / step_) * step_);
  valueLabel_ = std::move(label);
}

void SvgChart::SetCategories(std::vector<std::string> names, std::string label) {
  categories_ = std::move(names);
  bottomLabel_ = std::move(label);
}

void SvgChart::SetNumberLine(std::vector<double> ticks, std::string label) {
  // X takes the first and last tick as the ends of the range, so they must be in order.
  std::sort(ticks.begin(), ticks.end());
  numberTicks_ = std::move(ticks);
  bottomLabel_ = std::move(label);
}

void SvgChart::AddLegend(const std::string& name, const std::string& colour) { legend_.emplace_back(name, colour); }

// SVG rows count downward, hence the 1 minus: low_ lands on the bottom edge at 254, high_ on the
// top edge at 52.
double SvgChart::Y(double value) const { return kTop + kPlotHeight * (1 - (value - low_) / (high_ - low_)); }

// With ticks 10 and 20 on a plot 566 wide, 10 lands at 58 + 56.6 = 114.6 and 20 at 567.4. Without
// ticks there is no scale, and every value lands on the left edge.
double SvgChart::X(double value) const {
  if (numberTicks_.empty()) return kLeft;
  const double first = numberTicks_.front(), last = numberTicks_.back();
  // A margin of a tenth on either side keeps the end points off the axes.
  if (last == first) return kLeft + kPlotWidth / 2;
  return kLeft + kPlotWidth * (0.1 + 0.8 * (value - first) / (last - first));
}

double SvgChart::CategoryWidth() const {
  // Counting at least one category avoids a division by zero before any are set.
  return kPlotWidth / static_cast<double>(std::max<size_t>(1, categories_.size()));
}

double SvgChart::CategoryMiddle(size_t i) const { return kLeft + CategoryWidth() * (static_cast<double>(i) + 0.5); }

std::string SvgChart::Axes() const {
  std::string out;
  const double bottom = kTop + kPlotHeight, right = kLeft + kPlotWidth;
  // The half step of slack keeps the top line when repeated adding of a fraction such as 0.2 ends
  // slightly above high_.
  for (double v = low_; v <= high_ + step_ / 2; v += step_) {
    out += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(right) + "\" y1=\"" + Number(Y(v)) +
           "\" y2=\"" + Number(Y(v)) + "\"/>";
    out += "<text class=\"tick\" x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(Y(v) + 4) + "\" text-anchor=\"end\">" +
           Short(v) + "</text>";
  }
  out += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(right) + "\" y1=\"" + Number(bottom) +
         "\" y2=\"" + Number(bottom) + "\"/>";
  for (size_t i = 0; i < categories_.size(); ++i) {
    out += "<text class=\"tick\" x=\"" + Number(CategoryMiddle(i)) + "\" y=\"" + Number(bottom + 16) +
           "\" text-anchor=\"middle\">" + Escaped(categories_[i]) + "</text>";
  }
  for (double tick : numberTicks_) {
    out += "<line class=\"axis\" x1=\"" + Number(X(tick)) + "\" x2=\"" + Number(X(tick)) + "\" y1=\"" + Number(bottom) +
           "\" y2=\"" + Number(bottom + 5) + "\"/>";
    out += "<text class=\"tick\" x=\"" + Number(X(tick)) + "\" y=\"" + Number(bottom + 17) +
           "\" text-anchor=\"middle\">" + Short(tick) + "</text>";
  }
  out += "<text class=\"label\" x=\"" + Number(kLeft + kPlotWidth / 2) + "\" y=\"" + Number(kHeight - 8) +
         "\" text-anchor=\"middle\">" + Escaped(bottomLabel_) + "</text>";
  // The text is moved to its place and then turned about that point, so it reads upward, centred
  // on the plot's height.
  out += "<text class=\"label\" transform=\"translate(14 " + Number(kTop + kPlotHeight / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escaped(valueLabel_) + "</text>";
  return out;
}

std::string SvgChart::Render() const {
  std::string out = "<svg class=\"chart\" id=\"" + Escaped(id_) + "\" data-kind=\"" + Escaped(kind_) +
                    "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(kHeight) + "\" width=\"" + Number(kWidth) +
                    "\" height=\"" + Number(kHeight) + "\" role=\"img\" aria-label=\"" + Escaped(title_) + "\">";
  out += "<title>" + Escaped(title_) + "</title>";
  out += "<text class=\"title\" x=\"" + Number(kLeft) + "\" y=\"22\">" + Escaped(title_) + "</text>";
  out += Axes();
  // The marks go in as they were added, so the caller must escape any text inside them.
  out += marks_;
  double x = kLeft + kPlotWidth;
  // Laid out from the right edge leftward, so going through the entries backward leaves them
  // reading left to right in the order they were added.
  for (auto entry = legend_.rbegin(); entry != legend_.rend(); ++entry) {
    // Width is estimated at 7 pixels per byte of the name, plus 14 for the swatch and 12 as a gap:
    // "mean" takes 14 + 28 + 12 = 54.
    x -= 14 + 7.0 * static_cast<double>(entry->first.size()) + 12;
    // Under the title, so that a long title never runs into it.
    out += "<rect x=\"" + Number(x) + "\" y=\"30\" width=\"10\" height=\"10\" fill=\"" + entry->second + "\"/>";
    out += "<text class=\"legend\" x=\"" + Number(x + 14) + "\" y=\"39\">" + Escaped(entry->first) + "</text>";
  }
  return out + "</svg>";
}

}  // namespace dinolab
