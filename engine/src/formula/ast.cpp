#include "formula/ast.hpp"

namespace tavro {

Node::~Node() {
  // This node's own list is the work stack: a child's children move into it before the child
  // goes, so that long operator chains never recurse and no second list is allocated.
  while (!kids.empty()) {
    std::unique_ptr<Node> k = std::move(kids.back());
    kids.pop_back();
    if (k && !k->kids.empty()) {
      for (auto& g : k->kids) kids.push_back(std::move(g));
      k->kids.clear();
    }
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
