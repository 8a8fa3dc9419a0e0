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
  struct Step {
    std::string_view name;  // text kept by someone else, or (owned) the next of owned_
    size_t index;           // a list position, or kNoIndex
    bool owned;
  };

 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) { path_.reserve(16); }

  /// A list position, shown "[i]".
  struct Index {
    size_t at;
  };
  void push(std::string key) {
    owned_.push_back(std::move(key));
    path_.push_back({{}, kNoIndex, true});
  }
  /// A name whose text outlives the file's load, references resolved (a literal, a key of the
  /// data being read): the place kept for a reference holds it as a view.
  void push_view(std::string_view key) { path_.push_back({key, kNoIndex, false}); }
  void push(Index i) { path_.push_back({{}, i.at, false}); }
  void pop() {
    if (path_.back().owned) owned_.pop_back();
    path_.pop_back();
  }
  [[nodiscard]] std::string where() const;

  [[noreturn]] void fail(std::string_view expected) const;

  /// Resolves "#a/b" against the file's root objects; set by the loader.
  std::function<GameObject*(std::string_view)> resolve_path;
  /// Stores the object a reference names (or its component of the wanted type) at target;
  /// false when the object has no such component.
  using Bind = bool (*)(void* target, GameObject& object);
  /// A reference "#path" resolved by run_deferred, once the whole file is built; the place is
  /// kept now for its message. The path's text, like the place's, must outlive that.
  void defer_reference(std::string_view path, void* target, Bind bind);
  void run_deferred();
  [[nodiscard]] const std::string& file() const { return file_; }

  /// Finds the object a "#..." reference names, or fails with this place in the message.
  GameObject* object_at(const nlohmann::json& j);
  /// One step of the place; the text of a step is built only for a message.
  struct Scope {
    LoadContext& ctx;
    Scope(LoadContext& c, std::string&& key) : ctx(c) { ctx.push(std::move(key)); }
    Scope(LoadContext& c, const std::string& key) : ctx(c) { ctx.push_view(key); }
    Scope(LoadContext& c, const char* key) : ctx(c) { ctx.push_view(key); }
    Scope(LoadContext& c, Index i) : ctx(c) { ctx.push(i); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { ctx.pop(); }
  };

 private:
  static constexpr size_t kNoIndex = static_cast<size_t>(-1);
  std::string file_;
  std::vector<Step> path_;
  std::vector<std::string> owned_;  // the texts of the owned steps, in order
  struct Reference {
    std::string_view path;
    void* target;
    Bind bind;
    size_t first_step, steps, first_owned;  // its place, in kept_steps_ and kept_owned_
  };
  [[nodiscard]] std::string kept_place(const Reference& r) const;
  std::vector<Reference> references_;
  std::vector<Step> kept_steps_;
  std::vector<std::string> kept_owned_;
};

template <class T, class Enable = void>
struct FieldCodec;

}  // namespace bc
