#pragma once
// One place texts and templates can come from: the built-in folder today, a resource pack later.
// Paths are relative and without extension; Resources checks them before a source sees them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextAsset {
  std::string name;  // file name without extension
  std::string text;
};

enum class SourceRead {
  kAbsent,  // this source does not hold it; the next source may
  kRead,
  kFailed,  // it is here but could not be read; error says why
};

class ResourceSource {
 public:
  virtual ~ResourceSource() = default;

  /// Reads the text asset at path into text.
  virtual SourceRead ReadText(std::string_view path, std::string& text, std::string& error) const = 0;
  /// Every text asset directly in folder, in name order; nothing when this source has no such folder.
  virtual std::optional<std::vector<TextAsset>> ReadAllTexts(std::string_view folder) const = 0;
  /// Reads the template file of path (path + ".json") into text.
  virtual SourceRead ReadTemplate(std::string_view path, std::string& text, std::string& error) const = 0;
  /// What error lines call the template at path when it comes from this source.
  virtual std::string TemplateLabel(std::string_view path) const = 0;
};

}  // namespace engine
