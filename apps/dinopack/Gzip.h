#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dinopack {

/// The bytes as one gzip member with no name and no time stamp, so equal input gives equal output.
std::optional<std::string> GzipCompress(std::string_view bytes);

}  // namespace dinopack
