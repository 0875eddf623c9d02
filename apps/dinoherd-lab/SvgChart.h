#pragma once
// A chart as inline SVG: a plot area with a value axis up the left, either categories or a number
// line along the bottom, a legend, and the marks the caller adds in plot coordinates. Every mark
// carries its numbers as data- attributes, so that a test can read what the chart shows.
#include <string>
#include <string_view>
#include <vector>

namespace dinolab {

/// Text safe inside HTML and SVG, attributes included.
std::string Escaped(const std::string& text);
/// A number as the page writes it: at most three decimals, no trailing zeros.
std::string Short(double value);

class SvgChart {
 public:
  static constexpr double kWidth = 640, kHeight = 300;

  /// id names the chart on the page; kind says which of the report's charts it is.
  SvgChart(std::string id, std::string kind, std::string title);

  /// The value axis from 0 (or low) to at least high, with round ticks.
  void SetValues(double low, double high, std::string label);
  /// Categories along the bottom, evenly spaced.
  void SetCategories(std::vector<std::string> names, std::string label);
  /// A number line along the bottom through these values, ticked at each.
  void SetNumberLine(std::vector<double> ticks, std::string label);
  void AddLegend(const std::string& name, const std::string& colour);

  /// Plot coordinates in pixels of the SVG.
  double Y(double value) const;
  double X(double value) const;
  /// The middle of category i and the width each category has.
  double CategoryMiddle(size_t i) const;
  double CategoryWidth() const;

  /// An SVG element in the plot, written as given.
  void Add(std::string_view element) { marks_ += element; }

  std::string Render() const;

 private:
  std::string Axes() const;

  std::string id_, kind_, title_;
  std::string valueLabel_, bottomLabel_;
  double low_ = 0, high_ = 1, step_ = 0.2;
  std::vector<std::string> categories_;
  std::vector<double> numberTicks_;
  std::vector<std::pair<std::string, std::string>> legend_;
  std::string marks_;
};

}  // namespace dinolab
