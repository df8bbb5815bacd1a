#pragma once

#include <stdexcept>

namespace tavro::host {

// A failure a command reports to the page as its one error text.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tavro::host
