# Each library sees the headers of the libraries it links, and no others.
#
# zm_layer(target folder) gives `target` an include directory of its own in
# the build tree, holding one link named like the source folder
# (include/<folder>/<folder> -> src/<folder>), so `#include "<folder>/X.h"`
# keeps its spelling. The directory is PUBLIC (INTERFACE for header-only
# libraries): a target sees it only by linking `target`, directly or through
# a library that links it publicly. No target gets src/ as a whole.
function(zm_layer target folder)
  set(dir ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()
