/*
 * Exposes the TAVRO_VERSION constant to callers as a string view.
 */
#include "tavro/version.hpp"

namespace tavro {

std::string_view version() { return TAVRO_VERSION; }

}  // namespace tavro
