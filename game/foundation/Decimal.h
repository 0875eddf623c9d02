#pragma once
// An exact decimal number, mantissa × 10^-scale, for number texts that must round like decimals do
// (1.005 to two places is 1.01). Up to 28 digits and 28 places, as wide as the texts ever need.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Decimal {
 public:
  __extension__ using Wide = __int128;

  static constexpr int kMaxDigits = 28;

  // Implicit, so that any whole number can be passed where a decimal is asked for.
  Decimal(int64_t value) : mantissa_(value) {}
  /// mantissa × 10^-scale; scale from 0 to 28.
  Decimal(int64_t mantissa, int scale);
  /// Plain decimal text ("-12.50"); nothing for anything else or more than 28 digits.
  static std::optional<Decimal> Parse(std::string_view text);

  Wide Mantissa() const { return mantissa_; }
  int Scale() const { return scale_; }
  /// The value truncated toward zero.
  Wide IntegerPart() const;
  bool HasFraction() const;

  /// Decimal text of a wide integer.
  static std::string WideToString(Wide value);
  static Wide PowerOfTen(int exponent);

 private:
  Wide mantissa_ = 0;
  int scale_ = 0;
};
