add_library(wendrel_warnings INTERFACE)
target_compile_options(wendrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast)
