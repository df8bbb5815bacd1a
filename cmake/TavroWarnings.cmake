# Warnings are errors for our own targets only; third-party headers come in as SYSTEM.
# gcc's null-dereference analysis reports paths through inlined std::shared_ptr code that cannot
# happen, and only in optimised builds, so it stays a warning rather than failing the build.
function(tavro_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror
    -Wno-error=null-dereference)
endfunction()
