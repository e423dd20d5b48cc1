#include "resources/AB.h"

#include <charconv>

#include "engine/log/Log.h"

namespace {

constexpr std::string_view kHotRes = "Assets/HotRes/";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// An unsigned 32-bit decimal as the manifest writers produce it; blanks around it, a plus sign and
// leading zeros are accepted, as older files carry them.
bool ParseU32(std::string_view text, uint32_t& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative && value != 0) return false;
  out = value;
  return true;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t eq = line.find('=', start);
    if (eq == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, eq - start));
    start = eq + 1;
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text.substr(0, 40)) + "\""; }

}  // namespace

std::shared_ptr<AB> AB::Parse(std::string_view line) {
  std::string error;
  return Parse(line, error);
}

std::shared_ptr<AB> AB::Parse(std::string_view line, std::string& error) {
  std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < 8) return nullptr;
  auto record = std::make_shared<AB>();
  if (!record->FromFields(fields, error)) return nullptr;
  return record;
}

bool AB::FromFields(const std::vector<std::string_view>& fields, std::string& error) {
  if (fields.size() < 8) {
    error = "a record needs eight fields";
    return false;
  }
  uint32_t newPriority = 0;
  uint32_t newSize = 0;
  if (!ParseU32(fields[2], newPriority)) {
    error = "priority " + Quoted(fields[2]) + " of bundle " + Quoted(fields[0]) + " is not an unsigned 32-bit number";
    return false;
  }
  if (!ParseU32(fields[5], newSize)) {
    error = "size " + Quoted(fields[5]) + " of bundle " + Quoted(fields[0]) + " is not an unsigned 32-bit number";
    return false;
  }
  bundle.assign(fields[0]);
  if (fields[1].substr(0, kHotRes.size()) == kHotRes) {
    prefix.emplace(fields[1]);
  } else {
    prefix.reset();
  }
  priority = newPriority;
  assets = SplitList(fields[3]);
  dependencies = SplitList(fields[4]);
  size = newSize;
  hash2.assign(fields[6]);
  if (fields[7].empty()) {
    postfix.reset();
  } else {
    postfix.emplace(fields[7]);
  }
  if (fields.size() >= 9) {
    hash.emplace(fields[8]);
  } else {
    hash.reset();
  }
  return true;
}

std::vector<std::string> AB::SplitList(std::string_view text) {
  std::vector<std::string> list;
  if (text.empty()) return list;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      list.emplace_back(text.substr(start));
      return list;
    }
    list.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

void AB::AppendList(std::string& out, const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    out += list[i];
  }
}

void AB::AppendTo(std::string& out) const {
  out += bundle;
  out += '=';
  if (prefix) out += *prefix;
  out += '=';
  out += std::to_string(priority);
  out += '=';
  AppendList(out, assets);
  out += '=';
  AppendList(out, dependencies);
  out += '=';
  out += std::to_string(size);
  out += '=';
  out += hash2;
  out += '=';
  if (postfix) out += *postfix;
  out += '=';
  if (hash) out += *hash;
}

std::string AB::ToString() const {
  std::string out;
  AppendTo(out);
  return out;
}

std::shared_ptr<AB> AB::Copy() const { return std::make_shared<AB>(*this); }

void AB::Simplify() {
  if (prefix && !prefix->empty()) {
    engine::Log::Error("The AB has already been simplified: " + bundle);
    return;
  }
  if (assets.empty()) return;
  // A postfix without prefix means the paths already lack their extension; splitting them again
  // would lose it.
  if (postfix && !postfix->empty()) return;

  std::string directory;
  std::vector<std::string> names;
  names.reserve(assets.size());
  for (const std::string& path : assets) {
    size_t slash = path.rfind('/');
    // No directory, or no file name: a lone empty name would be written as an empty list.
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    std::string_view dir(path.data(), slash + 1);
    if (names.empty()) {
      directory.assign(dir);
    } else if (dir != directory) {
      return;
    }
    names.emplace_back(path.substr(slash + 1));
  }
  // A prefix outside "Assets/HotRes/" is dropped when the record is read back, which would
  // separate the assets from their directory; such records stay as they are.
  if (directory.compare(0, kHotRes.size(), kHotRes) != 0) return;

  prefix = directory;
  postfix.reset();
  assets = std::move(names);

  std::string extension;
  for (size_t i = 0; i < assets.size(); ++i) {
    size_t dot = assets[i].rfind('.');
    if (dot == std::string::npos) return;
    std::string_view ext = std::string_view(assets[i]).substr(dot);
    if (i == 0) {
      extension.assign(ext);
    } else if (ext != extension) {
      return;
    }
  }
  // A lone asset that is all extension would be left as an empty name, which reads back as no asset.
  if (assets.size() == 1 && assets[0].size() == extension.size()) return;
  for (std::string& name : assets) name.resize(name.size() - extension.size());
  postfix = std::move(extension);
}
