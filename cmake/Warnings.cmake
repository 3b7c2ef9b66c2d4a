# Warnings for our own targets; third-party headers come in as system includes.
# ZM_WERROR makes them errors; the test command builds with it.
option(ZM_WERROR "Treat warnings in the project's own targets as errors" OFF)
function(zm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 under the address sanitizer reports maybe-uninitialized inside
    # the standard library's own <regex>; it stays a warning there.
    if(ZM_SANITIZE)
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()
