#pragma once
// The contact pairs a step knows, by key: states side by side in one array and an open-addressed
// index of small slots, so a lookup reads a few neighbouring slots and keys instead of chasing a
// node per pair. Each key carries a small tag in the same entry: what a step marks on every pair
// it touches lives in the line the lookup has just read. Positions are stable until erase_at
// (which moves the last pair into the hole).
#include <cstdint>
#include <utility>
#include <vector>

namespace bc {

template <class Key, class Tag, class Value, class Hash>
class PairTable {
 public:
  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] const Key& key_at(size_t i) const { return entries_[i].key; }
  [[nodiscard]] Tag& tag_at(size_t i) { return entries_[i].tag; }
  [[nodiscard]] Value& at(size_t i) { return values_[i]; }

  /// The position of key's pair, made (tag and state default) when absent; second: whether it
  /// was made.
  std::pair<size_t, bool> try_emplace(const Key& key) {
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
    size_t s = home(key);
    for (; slots_[s] != 0; s = (s + 1) & mask_)
      if (entries_[slots_[s] - 1].key == key) return {slots_[s] - 1, false};
    entries_.push_back({key, Tag{}});
    values_.emplace_back();
    slots_[s] = static_cast<uint32_t>(entries_.size());
    return {entries_.size() - 1, true};
  }

  /// As try_emplace, first trying the position where the key was last seen: a right guess
  /// costs one key compare instead of a hash and a probe.
  std::pair<size_t, bool> try_emplace(const Key& key, size_t guess) {
    if (guess < entries_.size() && entries_[guess].key == key) return {guess, false};
    return try_emplace(key);
  }

  /// Removes the pair at i; the last one takes its place.
  void erase_at(size_t i) {
    free_slot(slot_of(i));
    const size_t last = entries_.size() - 1;
    if (i != last) {
      slots_[slot_of(last)] = static_cast<uint32_t>(i + 1);
      entries_[i] = std::move(entries_[last]);
      values_[i] = std::move(values_[last]);
    }
    entries_.pop_back();
    values_.pop_back();
  }

 private:
  struct Entry {
    Key key;
    Tag tag;
  };

  [[nodiscard]] size_t home(const Key& key) const { return Hash{}(key)&mask_; }

  [[nodiscard]] size_t slot_of(size_t i) const {
    size_t s = home(entries_[i].key);
    while (slots_[s] != i + 1) s = (s + 1) & mask_;
    return s;
  }

  /// Empties slot s and pulls later entries of the run back, so every key stays reachable from
  /// its home without tombstones.
  void free_slot(size_t s) {
    for (size_t next = (s + 1) & mask_; slots_[next] != 0; next = (next + 1) & mask_) {
      const size_t want = home(entries_[slots_[next] - 1].key);
      // The entry at next may move to s when its home is not in (s, next] (cyclically).
      const bool home_between = s <= next ? (want > s && want <= next) : (want > s || want <= next);
      if (home_between) continue;
      slots_[s] = slots_[next];
      s = next;
    }
    slots_[s] = 0;
  }

  void grow() {
    const size_t n = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(n, 0);
    mask_ = n - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
      size_t s = home(entries_[i].key);
      while (slots_[s] != 0) s = (s + 1) & mask_;
      slots_[s] = static_cast<uint32_t>(i + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<Value> values_;
  std::vector<uint32_t> slots_;  // position + 1 in entries_/values_, 0 when free
  size_t mask_ = 0;
};

}  // namespace bc
