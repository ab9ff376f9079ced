# Compiler settings shared by every target, and the helpers that keep one target per folder.

add_compile_options(-Wall -Wextra)
if(QM_WERROR)
  add_compile_options(-Werror)
  # GCC 12's -Wrestrict misreads string concatenation inlined at -O3 (the bench preset) as
  # overlapping copies; it stays a warning there rather than failing the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()

if(QM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QM_BUILD_FUZZ)
  # Everything the fuzz targets link is instrumented for coverage and checked by AddressSanitizer
  # and UndefinedBehaviorSanitizer; the first report of either ends the run, so that libFuzzer
  # keeps the input that caused it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# qm_glob_sources(VAR DIR): the .cpp files of one folder, re-globbed when files are added.
function(qm_glob_sources var dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()
