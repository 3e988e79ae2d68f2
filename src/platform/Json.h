#pragma once
// JSON text onto records (nlohmann-json). A missing key keeps the record's default, unknown
// keys are ignored; a wrong type or broken text is a reported failure naming the field path
// ("LevelsDiff[3].time: expected integer, got float"), never a crash and never a half-filled
// record reported as success: on failure the output record is left untouched.
//
//   struct Item { std::string name; int count = 1; std::vector<int> tags; };
//   SEEKWELL_JSON_FIELDS(Item, name, count, tags)   // at namespace scope, beside the record
//   auto r = platform::FromJson<Item>(text);         // r.ok, r.value, r.error
//   std::string saved = platform::ToJson(r.value);
//
// SEEKWELL_JSON_FIELDS_IN_CLASS(Item, ...) does the same from inside the class body (for
// private fields). Fields may be records, std::vector, std::map<std::string, ...>,
// std::optional, enums (as their integer), bool, any integer type, float, double, std::string
// and nlohmann::json itself (taken as it is).
//
// How values map:
// - integer fields take JSON integers only, within the field's range: 3.0 or 3.5 in an
//   integer field is a failure ("expected integer, got float"), 300 in an int8_t is
//   "out of range";
// - float and double fields take integers and floats; a value beyond a float's range fails;
// - bool fields take true and false only (not 0/1, not "true");
// - string fields take strings only;
// - null keeps the default, for a field as for an element of a list or map (the element is
//   then value-initialised); a std::optional field reads null as empty;
// - a record, list or map field needs an object, array or object respectively.
// ToJson writes every listed field; NaN and infinities are written as null, and text that is
// not valid UTF-8 has its bad bytes replaced, so saving never fails.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class T>
struct JsonResult {
  bool ok = false;
  T value{};
  std::string error;
};

// Removes every run of newline characters ('\n' and '\r') from a text. The game's table
// readers call it before mapping: the tables are written with line breaks the readers never
// needed.
std::string RemoveNewlineRuns(const std::string& text);

namespace json_detail {

using nlohmann::json;

// Detects records declared with SEEKWELL_JSON_FIELDS (found by argument-dependent lookup).
struct NoopVisitor {
  template <class F>
  void operator()(const char*, F&) {}
};
template <class T>
concept Record = requires(T& t, NoopVisitor& v) { SeekwellJsonVisit(t, v); };

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

const char* TypeName(const json& j);

// The failure being built: the path of the field that failed and what was wrong with it.
struct Failure {
  std::string path;
  std::string message;
};

// Path building is lazy: only a failure pays for the text.
struct PathNode {
  const PathNode* parent = nullptr;
  const char* key = nullptr;  // a field or map key, or
  size_t index = 0;           // an index when key is null
  bool isRoot = true;
};
std::string PathText(const PathNode& node);

inline bool Fail(const PathNode& at, Failure& f, std::string message) {
  f.path = PathText(at);
  f.message = std::move(message);
  return false;
}

inline bool Expected(const PathNode& at, Failure& f, const char* what, const json& got) {
  return Fail(at, f, std::string("expected ") + what + ", got " + TypeName(got));
}

template <class T>
bool Read(const json& j, T& out, const PathNode& at, Failure& f);

template <class T>
struct FieldReader {
  const json& obj;
  const PathNode& at;
  Failure& failure;
  bool ok = true;
  template <class F>
  void operator()(const char* name, F& field) {
    if (!ok) return;
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return;  // missing or null: the default stands
    const PathNode here{&at, name, 0, false};
    ok = Read(*it, field, here, failure);
  }
};

template <class T>
bool Read(const json& j, T& out, const PathNode& at, Failure& f) {
  if constexpr (std::is_same_v<T, json>) {
    out = j;
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type v{};
    if (!Read(j, v, at, f)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return Expected(at, f, "true or false", j);
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!Read(j, raw, at, f)) return false;
    out = static_cast<T>(raw);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return Fail(at, f, "integer out of range");
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_integer()) {
      const auto v = j.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0) return Fail(at, f, "integer out of range");
        if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          return Fail(at, f, "integer out of range");
      } else {
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return Fail(at, f, "integer out of range");
      }
      out = static_cast<T>(v);
      return true;
    }
    return Expected(at, f, "integer", j);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return Expected(at, f, "number", j);
    const double v = j.get<double>();
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
      return Fail(at, f, "number out of range");
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return Expected(at, f, "string", j);
    out = j.get_ref<const std::string&>();
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return Expected(at, f, "array", j);
    T items;
    items.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (j[i].is_null()) continue;
      const PathNode here{&at, nullptr, i, false};
      if (!Read(j[i], items[i], here, f)) return false;
    }
    out = std::move(items);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (!j.is_object()) return Expected(at, f, "object", j);
    T items;
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto& slot = items[it.key()];
      if (it->is_null()) continue;
      const PathNode here{&at, it.key().c_str(), 0, false};
      if (!Read(*it, slot, here, f)) return false;
    }
    out = std::move(items);
    return true;
  } else if constexpr (Record<T>) {
    if (!j.is_object()) return Expected(at, f, "object", j);
    FieldReader<T> reader{j, at, f};
    SeekwellJsonVisit(out, reader);
    return reader.ok;
  } else {
    static_assert(sizeof(T) == 0, "this field type has no JSON mapping; list its fields with SEEKWELL_JSON_FIELDS");
  }
}

template <class T>
json Write(const T& v);

struct FieldWriter {
  json& obj;
  template <class F>
  void operator()(const char* name, const F& field) {
    obj[name] = Write(field);
  }
};

template <class T>
json Write(const T& v) {
  if constexpr (std::is_same_v<T, json>) {
    return v;
  } else if constexpr (IsOptional<T>::value) {
    return v ? Write(*v) : json(nullptr);
  } else if constexpr (std::is_enum_v<T>) {
    return json(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return std::isfinite(v) ? json(static_cast<double>(v)) : json(nullptr);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return json(v);
  } else if constexpr (IsVector<T>::value) {
    json a = json::array();
    for (const auto& e : v) a.push_back(Write(e));
    return a;
  } else if constexpr (IsStringMap<T>::value) {
    json o = json::object();
    for (const auto& [k, e] : v) o[k] = Write(e);
    return o;
  } else if constexpr (Record<T>) {
    json o = json::object();
    FieldWriter w{o};
    SeekwellJsonVisit(v, w);
    return o;
  } else {
    static_assert(sizeof(T) == 0, "this field type has no JSON mapping; list its fields with SEEKWELL_JSON_FIELDS");
  }
}

// Parses text; on failure fills `error` with where and why.
bool Parse(const std::string& text, json& out, std::string& error);
std::string Dump(const json& j, int indent);
std::string FailureText(const Failure& f);

}  // namespace json_detail

// Maps an already parsed JSON value onto a fresh T.
template <class T>
JsonResult<T> FromJsonValue(const nlohmann::json& j) {
  JsonResult<T> r;
  json_detail::Failure f;
  const json_detail::PathNode root{};
  T value{};
  if (json_detail::Read(j, value, root, f)) {
    r.ok = true;
    r.value = std::move(value);
  } else {
    r.error = json_detail::FailureText(f);
  }
  return r;
}

// Maps JSON text onto a fresh T (defaults for what the text does not say).
template <class T>
JsonResult<T> FromJson(const std::string& text) {
  nlohmann::json j;
  JsonResult<T> r;
  if (!json_detail::Parse(text, j, r.error)) return r;
  return FromJsonValue<T>(j);
}

// Maps JSON text over an existing record: keys the text lacks keep the record's current
// values. On failure `out` is untouched and `error` (when given) says why.
template <class T>
bool FromJsonInto(const std::string& text, T& out, std::string* error = nullptr) {
  nlohmann::json j;
  std::string err;
  bool ok = json_detail::Parse(text, j, err);
  if (ok) {
    T copy = out;
    json_detail::Failure f;
    const json_detail::PathNode root{};
    ok = json_detail::Read(j, copy, root, f);
    if (ok) out = std::move(copy);
    else err = json_detail::FailureText(f);
  }
  if (!ok && error) *error = err;
  return ok;
}

// One entry of a table's list or map, mapped onto a T: its map key (empty for a list element)
// and its place in the table ("sounds[2]", "sprites.button") for log lines.
template <class T>
struct JsonEntry {
  std::string key;
  std::string place;
  T value;
};

// Maps each element of the list found under `name` in a table onto a T. An element that does
// not map is left out and `skip` is given the failure with its place ("sounds[2].file:
// expected string, got integer"); the others are kept, in order. Null elements map to T{}.
template <class T, class Skip>
std::vector<JsonEntry<T>> FromJsonEach(const std::vector<nlohmann::json>& list, const char* name, Skip&& skip) {
  std::vector<JsonEntry<T>> out;
  const json_detail::PathNode root{};
  const json_detail::PathNode field{&root, name, 0, false};
  for (size_t i = 0; i < list.size(); ++i) {
    const json_detail::PathNode at{&field, nullptr, i, false};
    json_detail::Failure f;
    T value{};
    if (list[i].is_null() || json_detail::Read(list[i], value, at, f))
      out.push_back({std::string(), json_detail::PathText(at), std::move(value)});
    else
      skip(json_detail::FailureText(f));
  }
  return out;
}

// The same for the values of a map found under `name` (places read "sprites.button").
template <class T, class Skip>
std::vector<JsonEntry<T>> FromJsonEach(const std::map<std::string, nlohmann::json>& map, const char* name,
                                       Skip&& skip) {
  std::vector<JsonEntry<T>> out;
  const json_detail::PathNode root{};
  const json_detail::PathNode field{&root, name, 0, false};
  for (const auto& [key, j] : map) {
    const json_detail::PathNode at{&field, key.c_str(), 0, false};
    json_detail::Failure f;
    T value{};
    if (j.is_null() || json_detail::Read(j, value, at, f))
      out.push_back({key, json_detail::PathText(at), std::move(value)});
    else
      skip(json_detail::FailureText(f));
  }
  return out;
}

template <class T>
nlohmann::json ToJsonValue(const T& v) {
  return json_detail::Write(v);
}

// JSON text of a record (compact, or pretty with indent >= 0).
template <class T>
std::string ToJson(const T& v, int indent = -1) {
  return json_detail::Dump(json_detail::Write(v), indent);
}

}  // namespace platform

#define SEEKWELL_JSON_VISIT_FIELD_(field) v(#field, o.field);

// Lists a record's fields for the JSON mapping. Use at namespace scope, in the record's own
// namespace, after its definition.
#define SEEKWELL_JSON_FIELDS(Type, ...)                                          \
  template <class V>                                                             \
  [[maybe_unused]] inline void SeekwellJsonVisit(Type& o, V& v) {                \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SEEKWELL_JSON_VISIT_FIELD_, __VA_ARGS__)) \
  }                                                                              \
  template <class V>                                                             \
  [[maybe_unused]] inline void SeekwellJsonVisit(const Type& o, V& v) {          \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SEEKWELL_JSON_VISIT_FIELD_, __VA_ARGS__)) \
  }

// The same, written inside the class body (reaches private fields).
#define SEEKWELL_JSON_FIELDS_IN_CLASS(Type, ...)                                 \
  template <class V>                                                             \
  friend void SeekwellJsonVisit(Type& o, V& v) {                                 \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SEEKWELL_JSON_VISIT_FIELD_, __VA_ARGS__)) \
  }                                                                              \
  template <class V>                                                             \
  friend void SeekwellJsonVisit(const Type& o, V& v) {                           \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(SEEKWELL_JSON_VISIT_FIELD_, __VA_ARGS__)) \
  }
