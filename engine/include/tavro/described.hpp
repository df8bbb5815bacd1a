// Plain records described field by field, so that one generic codec carries them across the
// boundary to the editor. A record is described once, next to its definition:
//
//   template <> struct Described<SortKey> {
//     static constexpr auto fields = std::make_tuple(field("col", &SortKey::col),
//                                                    field("descending", &SortKey::descending));
//   };
//
// and an enumeration by its names:
//
//   template <> struct EnumNames<Order> {
//     static constexpr std::array names{std::pair{Order::Up, "up"}, std::pair{Order::Down,
//     "down"}};
//   };
#pragma once

#include <string_view>
#include <tuple>

namespace tavro {

template <class T, class M>
struct FieldOf {
  std::string_view name;
  M T::*member;
};

template <class T, class M>
constexpr FieldOf<T, M> field(std::string_view name, M T::*member) {
  return FieldOf<T, M>{name, member};
}

template <class T>
struct Described;

template <class E>
struct EnumNames;

// The argument record of an operation that takes none.
struct NoArgs {};

template <>
struct Described<NoArgs> {
  static constexpr std::tuple<> fields{};
};

template <class T>
concept DescribedRecord = requires {
  Described<T>::fields;
};

template <class E>
concept NamedEnum = requires {
  EnumNames<E>::names;
};

}  // namespace tavro
