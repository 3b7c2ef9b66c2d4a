# Warnings for our own targets; third-party headers come in as system includes.
# ZM_WERROR makes them errors; the test command builds with it.
option(ZM_WERROR "Treat warnings in the project's own targets as errors" OFF)
function(zm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Under the sanitizers GCC 12 reports maybe-uninitialized inside the
  # standard library's own <regex>: the instrumentation defeats its flow
  # analysis. The ordinary build keeps the warning, where it is reliable.
  if(ZM_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(ZM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
