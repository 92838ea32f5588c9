add_library(wendrel_warnings INTERFACE)
target_compile_options(wendrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast)
# GCC 12 reports impossible overlaps inside libstdc++'s own string copies
# (char_traits.h) at -O2; the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(wendrel_warnings INTERFACE -Wno-restrict)
endif()
