#pragma once

#include <webkit2/webkit2.h>

#include "tavro/host/resource_store.hpp"

namespace tavro::host::shell {

// Serves `store` as tavro://app/... in `context`, as a secure, CORS-enabled
// scheme (the .wasm fetch and WebCrypto need both). `store` must outlive `context`.
void registerResourceScheme(WebKitWebContext* context, const ResourceStore& store);

}  // namespace tavro::host::shell
