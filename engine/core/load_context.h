#pragma once
// What a field loader needs to name: the loading state of one file, its error, and the codec
// template. Headers that declare a codec of their own include this and not field_codec.h, so
// the JSON library is parsed only where fields are really read.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

class GameObject;
class Component;

/// A data file that breaks the format: the message names the file, the place and what was expected.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// State of one file being loaded: where we are (for messages) and the references to resolve.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}

  void push(std::string key) { path_.push_back(std::move(key)); }
  void pop() { path_.pop_back(); }
  [[nodiscard]] std::string where() const;
  [[noreturn]] void fail(std::string_view expected) const;

  /// Resolves "#a/b" against the file's root objects; set by the loader.
  std::function<GameObject*(std::string_view)> resolve_path;
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  void run_deferred();
  [[nodiscard]] const std::string& file() const { return file_; }

  /// Finds the object a "#..." reference names, or fails with this place in the message.
  GameObject* object_at(const nlohmann::json& j);
  /// For a deferred resolution: the place is captured now, used later.
  struct Scope {
    LoadContext& ctx;
    Scope(LoadContext& c, std::string key) : ctx(c) { ctx.push(std::move(key)); }
    ~Scope() { ctx.pop(); }
  };

 private:
  std::string file_;
  std::vector<std::string> path_;
  std::vector<std::function<void()>> deferred_;
};

template <class T, class Enable = void>
struct FieldCodec;

}  // namespace bc
