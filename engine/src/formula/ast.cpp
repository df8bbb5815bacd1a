#include "formula/ast.hpp"

namespace tavro {

Node::~Node() {
  std::vector<std::unique_ptr<Node>> work;
  for (auto& k : kids)
    if (k) work.push_back(std::move(k));
  while (!work.empty()) {
    std::unique_ptr<Node> n = std::move(work.back());
    work.pop_back();
    for (auto& k : n->kids)
      if (k) work.push_back(std::move(k));
  }
}

std::string_view opText(Op op) {
  switch (op) {
    case Op::Add:
      return "+";
    case Op::Sub:
      return "-";
    case Op::Mul:
      return "*";
    case Op::Div:
      return "/";
    case Op::Pow:
      return "^";
    case Op::Concat:
      return "&";
    case Op::Eq:
      return "=";
    case Op::Ne:
      return "<>";
    case Op::Lt:
      return "<";
    case Op::Gt:
      return ">";
    case Op::Le:
      return "<=";
    case Op::Ge:
      return ">=";
    case Op::Neg:
      return "-";
    case Op::Plus:
      return "+";
    case Op::Range:
      return ":";
    case Op::Intersect:
      return " ";
  }
  return "?";
}

}  // namespace tavro
