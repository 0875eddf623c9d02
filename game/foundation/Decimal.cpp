/*
 * Reads plain decimal text into an integer mantissa and a power-of-ten scale, and splits such a
 * number again by dividing by ten to that scale. Everything stays in 128-bit integers, so no
 * binary rounding enters: "1.005" becomes mantissa 1005 with scale 3.
 */
#include "foundation/Decimal.h"

#include <algorithm>

Decimal::Decimal(int64_t mantissa, int scale) : mantissa_(mantissa), scale_(std::clamp(scale, 0, kMaxDigits)) {}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  Wide mantissa = 0;
  int digits = 0;
  int scale = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // Leading zeros do not use up the 28 digits: "0.005" counts one digit though its scale is 3.
    if (mantissa != 0 || c != '0') ++digits;
    if (digits > kMaxDigits) return std::nullopt;
    mantissa = mantissa * 10 + (c - '0');
    if (point) ++scale;
  }
  const bool anyDigit = text.size() > (point ? 1u : 0u);
  if (!anyDigit || scale > kMaxDigits) return std::nullopt;
  Decimal result(0);
  result.mantissa_ = negative ? -mantissa : mantissa;
  result.scale_ = scale;
  return result;
}

Decimal::Wide Decimal::PowerOfTen(int exponent) {
  Wide power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

Decimal::Wide Decimal::IntegerPart() const { return mantissa_ / PowerOfTen(scale_); }

bool Decimal::HasFraction() const { return mantissa_ % PowerOfTen(scale_) != 0; }

std::string Decimal::WideToString(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  while (value != 0) {
    // The remainder of a negative value is negative, so the sign is flipped digit by digit;
    // negating the whole value would overflow for the smallest Wide.
    const int digit = static_cast<int>(value % 10);
    digits += static_cast<char>('0' + (digit < 0 ? -digit : digit));
    value /= 10;
  }
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}
