# Build speed: a compiler cache and a fast linker when the machine has them.
# Nothing here changes what is built; without ccache or mold the build is the
# same, only slower.

# ccache, shared by every build folder and every clone on the machine: paths
# under the source tree are hashed relative to it and the compiler's working
# folder is left out, so a fresh clone elsewhere finds the objects an earlier
# clone compiled. The cache is ccache's default (~/.cache/ccache), sized for
# the four configurations the test command builds.
option(ZM_CCACHE "Compile through ccache when it is installed" ON)
find_program(ZM_CCACHE_PROGRAM ccache)
if(ZM_CCACHE AND ZM_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=16G
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${ZM_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  # Debug information names the source folder; mapping it away keeps the
  # objects of two clones identical.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# mold links the test executables, each carrying Qt or GoogleTest, in a
# fraction of GNU ld's time.
option(ZM_MOLD "Link with mold when it is installed" ON)
find_program(ZM_MOLD_PROGRAM mold)
if(ZM_MOLD AND ZM_MOLD_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()
