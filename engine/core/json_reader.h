#pragma once
// A quick reader for the game's JSON files. nlohmann's own parser spends most of a scene load
// in its lexer; this one reads the common case - plain, well-formed JSON - straight into the
// same value, and declines everything else, so the caller can ask nlohmann for the verdict
// and the message of a broken file.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace bc::json_reader {

/// The value nlohmann::json::parse(text) gives (same types, same numbers, last of duplicate
/// keys), or nullopt when the text is not JSON - or is JSON this reader leaves to nlohmann
/// (a byte-order mark, nesting deeper than 512, a number beyond a double's range either way).
/// Never throws on bad input.
[[nodiscard]] std::optional<nlohmann::json> read(std::string_view text);

}  // namespace bc::json_reader
