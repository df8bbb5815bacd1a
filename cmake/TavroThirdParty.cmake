# Header-only Debian libraries (fmt, nlohmann-json, Boost) used by the engine.
# em++ does not search /usr/include, and adding it would pull in glibc headers,
# so the WebAssembly build sees a folder that links to just these headers.
set(TAVRO_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${TAVRO_HEADER_ONLY_DIR})
foreach(dir fmt nlohmann boost)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${TAVRO_HEADER_ONLY_DIR}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${TAVRO_HEADER_ONLY_DIR}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(tavro_third_party INTERFACE)
target_include_directories(tavro_third_party SYSTEM INTERFACE ${TAVRO_HEADER_ONLY_DIR})
# fmt is used header-only; the thousands-separator switch keeps std::locale out of every unit.
target_compile_definitions(tavro_third_party INTERFACE FMT_HEADER_ONLY=1 FMT_STATIC_THOUSANDS_SEPARATOR=1
  JSON_NOEXCEPTION=1)
